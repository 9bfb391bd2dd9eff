/*
 * Opens fonts on demand and measures and wraps text with them. Wrapping measures each candidate
 * line, measuring asks for a font at the right pixel size, and that lookup starts the font engine
 * and opens the file on first use. Opened fonts stay cached by weight and pixel size until
 * closeAll. When no font can be had, measuring falls back to an estimate, so layout still works.
 */
#include "engine/backend/sdl/fonts.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/backend/sdl/lazy_libs.h"
#include "engine/system/log.h"

namespace eng::sdl {
namespace {
constexpr const char* kRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Size 13.5 at 2 pixels per unit opens a 27-pixel font.
int pixelSizeFor(float size, float ppu) { return std::clamp(static_cast<int>(std::lround(size * ppu)), 1, 512); }
}  // namespace

Fonts& Fonts::get() {
    static Fonts fonts;
    return fonts;
}

Fonts::~Fonts() { closeAll(); }

// Must run before TTF_Quit, since the fonts belong to that library. Clearing the list makes a
// second call, such as the destructor's, harmless.
void Fonts::closeAll() {
    for (auto& e : fonts_) TTF_CloseFont(e.font);
    fonts_.clear();
}

bool Fonts::canDraw() const { return !held_ || lazy::settled(lazy::Lib::Ttf); }

// Tries once and remembers the outcome, so a failure is logged a single time.
bool Fonts::ensureInit() {
    if (!triedInit_) {
        triedInit_ = true;
        ok_ = TTF_WasInit() > 0 || TTF_Init() == 0;
        if (!ok_) eng::logError(std::string("text: cannot start the font engine: ") + TTF_GetError());
    }
    return ok_;
}

TTF_Font* Fonts::font(bool bold, int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, 512);
    for (auto& e : fonts_)
        if (e.bold == bold && e.px == pixelSize) return e.font;
    // One failed open stops further opens for both weights and all sizes; fonts already cached are
    // still returned above.
    if (!ensureInit() || loggedMissing_) return nullptr;
    TTF_Font* f = TTF_OpenFont(bold ? kBold : kRegular, pixelSize);
    if (!f) {
        if (!loggedMissing_) {
            loggedMissing_ = true;
            eng::logError(std::string("text: cannot open DejaVu Sans (install fonts-dejavu-core): ") + TTF_GetError());
        }
        return nullptr;
    }
    fonts_.push_back({bold, pixelSize, f});
    return f;
}

TextSize Fonts::measure(std::string_view text, bool bold, float size, float ppu) {
    if (ppu <= 0) ppu = 1;
    TTF_Font* f = font(bold, pixelSizeFor(size, ppu));
    size_t lines = 1 + std::count(text.begin(), text.end(), '\n');
    // Estimated from the byte count, newlines included: five bytes at size 10 give 30 by 12.
    if (!f) return {0.6f * size * static_cast<float>(text.size()), 1.2f * size * static_cast<float>(lines)};
    int widest = 0;
    std::string line;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        line.assign(text.substr(start, end - start));
        int w = 0, h = 0;
        if (!line.empty() && TTF_SizeUTF8(f, line.c_str(), &w, &h) == 0) widest = std::max(widest, w);
        start = end + 1;
    }
    // Line skip separates successive lines, while the last one adds only its own height.
    float height =
        static_cast<float>(TTF_FontLineSkip(f)) * static_cast<float>(lines - 1) + static_cast<float>(TTF_FontHeight(f));
    return {static_cast<float>(widest) / ppu, height / ppu};
}

std::vector<std::string> Fonts::wrap(std::string_view text, bool bold, float size, float maxWidth, float ppu) {
    std::vector<std::string> out;
    size_t start = 0;
    // The <= lets empty text or a trailing newline yield a final empty line.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view para = text.substr(start, end - start);
        std::string line;
        size_t pos = 0;
        while (pos < para.size()) {
            size_t sp = para.find(' ', pos);
            if (sp == std::string_view::npos) sp = para.size();
            std::string_view word = para.substr(pos, sp - pos);
            std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
            // A word too wide on its own is kept whole and overflows, because an empty line
            // accepts whatever comes first.
            if (!line.empty() && measure(candidate, bold, size, ppu).width > maxWidth) {
                out.push_back(line);
                line = std::string(word);
            } else {
                line = std::move(candidate);
            }
            pos = sp + 1;
        }
        out.push_back(line);
        start = end + 1;
    }
    return out;
}

}  // namespace eng::sdl
