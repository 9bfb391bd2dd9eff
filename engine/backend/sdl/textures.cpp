#include "engine/backend/sdl/textures.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "engine/backend/sdl/fonts.h"
#include "engine/system/log.h"
#include "engine/system/paths.h"

namespace eng::sdl {
namespace {
constexpr uint64_t kTextKeepFrames = 180;

void ensureImageInit() {
    static bool done = false;
    if (!done) {
        done = true;
        // Done once on the event thread: the lazy start inside IMG_Load is not thread-safe.
        if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) eng::log(std::string("image: PNG support missing: ") + IMG_GetError());
    }
}

// Decodes a PNG and, when `format` is given, converts it to that pixel
// format, so making the texture on the event thread is a plain copy.
SDL_Surface* decode(const std::string& resolvedFile, Uint32 format) {
    std::string path = eng::resourcePath(resolvedFile).string();
    SDL_Surface* s = IMG_Load(path.c_str());
    if (s && format != SDL_PIXELFORMAT_UNKNOWN && s->format->format != format) {
        SDL_Surface* c = SDL_ConvertSurfaceFormat(s, format, 0);
        if (c) {
            SDL_FreeSurface(s);
            s = c;
        }
    }
    return s;
}

// The texture format SDL_CreateTextureFromSurface picks for pictures with alpha.
Uint32 alphaFormatOf(SDL_Renderer* r) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(r, &info) != 0) return SDL_PIXELFORMAT_UNKNOWN;
    for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
        Uint32 f = info.texture_formats[i];
        if (!SDL_ISPIXELFORMAT_FOURCC(f) && SDL_ISPIXELFORMAT_ALPHA(f)) return f;
    }
    return SDL_PIXELFORMAT_UNKNOWN;
}

Texture toTexture(SDL_Renderer* r, SDL_Surface* s) {
    Texture t;
    if (!s) return t;
    t.tex = SDL_CreateTextureFromSurface(r, s);
    if (t.tex) {
        t.w = s->w;
        t.h = s->h;
        SDL_SetTextureBlendMode(t.tex, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t.tex, SDL_ScaleModeLinear);
    }
    SDL_FreeSurface(s);
    return t;
}
}  // namespace

TextureCache::TextureCache(SDL_Renderer* renderer) : renderer_(renderer), format_(alphaFormatOf(renderer)) {
    ensureImageInit();
}

TextureCache::~TextureCache() {
    for (auto& [file, t] : images_)
        if (t.tex) SDL_DestroyTexture(t.tex);
    for (auto& [key, e] : texts_)
        if (e.t.tex) SDL_DestroyTexture(e.t.tex);
}

const Texture& TextureCache::image(const std::string& resolvedFile) {
    auto it = images_.find(resolvedFile);
    if (it != images_.end()) return it->second;
    SDL_Surface* s = decode(resolvedFile, format_);
    if (!s) eng::log("image: cannot load " + resolvedFile + ": " + IMG_GetError());
    return images_.emplace(resolvedFile, toTexture(renderer_, s)).first->second;
}

void TextureCache::preload(const std::vector<std::string>& files) {
    std::vector<std::string> todo;
    for (const auto& f : files)
        if (!images_.count(f) && std::find(todo.begin(), todo.end(), f) == todo.end()) todo.push_back(f);
    if (todo.empty()) return;
    // Largest first: the longest decode starts at once and the rest fit around it.
    std::vector<std::pair<uintmax_t, std::string>> bySize;
    for (auto& f : todo) {
        std::error_code ec;
        uintmax_t n = std::filesystem::file_size(eng::resourcePath(f), ec);
        bySize.emplace_back(ec ? 0 : n, std::move(f));
    }
    std::sort(bySize.begin(), bySize.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // Workers decode; this thread makes each texture as soon as its picture is ready.
    std::mutex mu;
    std::condition_variable cv;
    std::vector<std::pair<size_t, SDL_Surface*>> done;
    std::atomic<size_t> next{0};
    auto worker = [&] {
        for (size_t i; (i = next.fetch_add(1)) < bySize.size();) {
            SDL_Surface* s = decode(bySize[i].second, format_);
            std::lock_guard<std::mutex> lock(mu);
            done.emplace_back(i, s);
            cv.notify_one();
        }
    };
    size_t threads = std::min<size_t>({bySize.size(), std::max(1u, std::thread::hardware_concurrency()), 8});
    std::vector<std::thread> pool;
    for (size_t i = 0; i < threads; ++i) pool.emplace_back(worker);
    for (size_t made = 0; made < bySize.size();) {
        std::vector<std::pair<size_t, SDL_Surface*>> batch;
        {
            std::unique_lock<std::mutex> lock(mu);
            cv.wait(lock, [&] { return !done.empty(); });
            batch.swap(done);
        }
        for (auto& [i, surface] : batch) {
            if (!surface) eng::log("image: cannot load " + bySize[i].second);
            images_.emplace(bySize[i].second, toTexture(renderer_, surface));
            ++made;
        }
    }
    for (auto& t : pool) t.join();
}

const Texture& TextureCache::text(uint64_t key, const std::string& text, bool bold, int px) {
    TextEntry& e = texts_[key];
    e.lastFrame = frame_;
    if (e.px == px && e.bold == bold && e.text == text) return e.t;  // px 0 marks a new entry
    if (e.t.tex) SDL_DestroyTexture(e.t.tex);
    e.t = {};
    e.text = text;
    e.bold = bold;
    e.px = px;
    if (text.empty()) return e.t;
    TTF_Font* f = Fonts::get().font(bold, px);
    if (!f) return e.t;
    SDL_Color white{255, 255, 255, 255};
    SDL_Surface* s = text.find('\n') == std::string::npos ? TTF_RenderUTF8_Blended(f, text.c_str(), white)
                                                           : TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), white, 0);
    e.t = toTexture(renderer_, s);
    return e.t;
}

size_t TextureCache::bytes() const {
    size_t n = 0;
    for (const auto& [file, t] : images_) n += static_cast<size_t>(t.w) * static_cast<size_t>(t.h) * 4;
    for (const auto& [key, e] : texts_) n += static_cast<size_t>(e.t.w) * static_cast<size_t>(e.t.h) * 4;
    return n;
}

void TextureCache::endFrame() {
    ++frame_;
    if (frame_ % 60 != 0) return;
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (frame_ - it->second.lastFrame > kTextKeepFrames) {
            if (it->second.t.tex) SDL_DestroyTexture(it->second.t.tex);
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace eng::sdl
