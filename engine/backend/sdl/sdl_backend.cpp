/*
 * Runs the game in an SDL window: it opens the window and renderer, draws and shows frames, and
 * turns SDL events into engine touches, wheel turns, keys and text edits. pumpEvents() drains the
 * event queue and then advances the movie and the mixer, while draw() and show() put out a frame.
 * Mouse and first finger share one path, in which a movie takes a press first, then an open alert,
 * a text field and finally the game; further fingers have their own entries in fingers_. Anything
 * modal that appears in mid-touch cancels that touch, so the game is not left with a finger down.
 */
#include "engine/backend/sdl/sdl_backend.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "engine/backend/sdl/alert_box.h"
#include "engine/backend/sdl/cpus.h"
#include "engine/backend/sdl/fonts.h"
#include "engine/backend/sdl/movie.h"
#include "engine/backend/sdl/png_reader.h"
#include "engine/backend/sdl/scene_renderer.h"
#include "engine/display/content.h"
#include "engine/display/scene.h"
#include "engine/input/touch_router.h"
#include "engine/native/native.h"
#include "engine/native/text_field.h"
#include "engine/system/files.h"
#include "engine/system/input_journal.h"
#include "engine/system/lifecycle.h"
#include "engine/system/log.h"
#include "engine/system/paths.h"

namespace eng::sdl {
namespace {
constexpr int kCpusForGlOnCpu = 5;  // with fewer, GL on the CPU gives way to the software renderer

// GL drivers that draw on the CPU (Mesa's llvmpipe spreads a frame over
// every core it may use).
bool isEmulatedGl(SDL_Renderer* r) {
    SDL_RendererInfo info{};
    // The name test covers SDL's OpenGL and OpenGL ES renderers; for others there is no GL context
    // to question.
    if (SDL_GetRendererInfo(r, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned int);
    // Looked up at run time, so this code needs no link to a GL library. It relies on the context
    // that creating the renderer made current.
    auto glGetString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!glGetString) return false;
    const unsigned char* name = glGetString(0x1F01);  // GL_RENDERER
    if (!name) return false;
    const char* n = reinterpret_cast<const char*>(name);
    for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
        if (std::strstr(n, soft)) return true;
    return false;
}

// Tries an accelerated renderer first and falls back to SDL's software one when there is no real
// display, when the environment asks for it, when creation fails, or when GL would run on too few
// cores.
SDL_Renderer* createRenderer(SDL_Window* w) {
    const char* driver = SDL_GetCurrentVideoDriver();
    bool windowless = driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
    // Only the exact value 1 forces the software renderer; unset or anything else leaves the
    // choice open.
    const char* force = SDL_getenv("ZZ_SOFTWARE_RENDERER");
    if (!windowless && !(force && std::strcmp(force, "1") == 0)) {
        SDL_Renderer* r = SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        // Without a GPU, GL on the CPU draws the game's frames faster than
        // SDL's single-threaded software renderer from five cores on (at
        // full HD 0.8 of its time on five, 0.5 on fifteen); on four they are
        // even, on three and two it is slower (1.5) (bench/frame_bench.cpp).
        if (r && isEmulatedGl(r) && usableCpus() < kCpusForGlOnCpu) {
            eng::log("video: the GL driver renders on the CPU and this process may use " +
                     std::to_string(usableCpus()) + (usableCpus() == 1 ? " core" : " cores") +
                     "; the software renderer is faster here");
            // A window can have one renderer at a time, so this one must go before the software
            // renderer is created below.
            SDL_DestroyRenderer(r);
            r = nullptr;
        } else if (r && isEmulatedGl(r)) {
            eng::log("video: the GL driver renders on the CPU; on " + std::to_string(usableCpus()) +
                     " cores it is still faster than the software renderer");
        }
        if (r) return r;
    }
    // Keeps SDL from passing the window surface through an accelerated renderer, which could bring
    // back the GL driver just turned down.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
}

// The visible text field under a content point, topmost first.
TextField* fieldAt(const Group& g, float x, float y) {
    // Runs from the last child to the first because later children are drawn on top. Hidden groups
    // are skipped with all they contain.
    for (size_t i = g.numChildren(); i-- > 0;) {
        DisplayObject* o = g.child(i);
        if (!o->isVisible) continue;
        if (o->kind() == ObjectKind::Group) {
            if (TextField* f = fieldAt(static_cast<const Group&>(*o), x, y)) return f;
        } else if (o->kind() == ObjectKind::TextField && o->contentBounds().contains(x, y)) {
            return static_cast<TextField*>(o);
        }
    }
    return nullptr;
}

// What the player does, as opposed to what the window's own keys and the system do.
bool isPlayerInput(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEWHEEL:
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
        case SDL_TEXTINPUT:
        case SDL_TEXTEDITING:
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERFOREGROUND: return true;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // The screenshot and fullscreen keys stay out, on press and on release, so they work
            // even while player input is refused.
            SDL_Keycode k = e.key.keysym.sym;
            bool altEnter = (k == SDLK_RETURN || k == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT);
            return k != SDLK_F11 && k != SDLK_F12 && !altEnter;
        }
        // Of the window events just those count that handle() turns into suspend and resume;
        // moving, uncovering or closing the window does not.
        case SDL_WINDOWEVENT:
            return e.window.event == SDL_WINDOWEVENT_MINIMIZED || e.window.event == SDL_WINDOWEVENT_RESTORED ||
                   e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
        default: return false;
    }
}

// Steps back over UTF-8 continuation bytes so a whole character goes. In an "a" followed by a
// two-byte letter, i moves from 2 to 1 and the erase leaves the "a".
void eraseLastChar(std::string& s) {
    if (s.empty()) return;
    size_t i = s.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
    s.erase(i);
}

// A single-line field takes pasted lines joined by single spaces; other
// control characters are left out.
std::string oneLine(const char* text) {
    std::string out;
    // A break is remembered and written just before the next kept character. Runs of breaks
    // therefore become one space, and breaks at the start or end vanish: "a\r\n\tb" becomes "a b".
    bool gap = false;
    for (const char* p = text; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '\n' || c == '\r' || c == '\t') {
            gap = true;
            continue;
        }
        // Bytes from 0x80 up pass, so UTF-8 letters survive.
        if (c < 0x20 || c == 0x7F) continue;
        if (gap && !out.empty()) out += ' ';
        gap = false;
        out += static_cast<char>(c);
    }
    return out;
}

void pasteInto(TextField& f) {
    if (!SDL_HasClipboardText()) return;
    char* clip = SDL_GetClipboardText();
    std::string text = oneLine(clip ? clip : "");
    // SDL allocated the text, so it has to be released with SDL_free().
    SDL_free(clip);
    // Appended, since the caret stands at the end of the text. A clipboard with nothing usable
    // causes no edit at all.
    if (!text.empty()) f.edit(f.text + text);
}

bool isWebLink(const std::string& url) {
    std::string head = url.substr(0, 8);
    std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
    return head.rfind("http://", 0) == 0 || head.rfind("https://", 0) == 0;
}
}  // namespace

SdlBackend::SdlBackend(const BackendOptions& o) {
    openWindow(SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, o.hidden ? SDL_WINDOW_HIDDEN : 0);
}

SdlBackend::SdlBackend(const DesktopWindow& w) : mixer_(MixerDevice::Start::Later) {
    const DesktopSettings::Place& p = w.place;
    // Taken over at once, because noteWindowedPlace() records nothing while the window is hidden
    // or fullscreen. A window that starts fullscreen thus still has a place to report.
    windowed_ = p;
    openWindow(p.x, p.y, p.width, p.height, SDL_WINDOW_HIDDEN | (w.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
}

// On failure this logs and returns with window_, or renderer_ and scene_, still null. Drawing and
// the window calls test for that.
void SdlBackend::openWindow(int x, int y, int width, int height, uint32_t flags) {
    flags |= SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    window_ = SDL_CreateWindow("Zub Zubs", x, y, width, height, flags);
    if (!window_) {
        eng::logError(std::string("video: cannot open a window: ") + SDL_GetError());
        return;
    }
    renderer_ = createRenderer(window_);
    if (!renderer_) {
        eng::logError(std::string("video: cannot create a renderer: ") + SDL_GetError());
        return;
    }
    scene_ = std::make_unique<SceneRenderer>(renderer_);
    // Text input is on by default on desktops; only a focused field wants it.
    SDL_StopTextInput();
}

SdlBackend::~SdlBackend() {
    movie_.player.reset();  // its texture and sound go before the renderer and the mixer
    // The scene's textures belong to the renderer, and the renderer to the window, so they go in
    // that order.
    scene_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
}

// ---- Window

namespace {
// Whether the middle of a remembered place lies on one of today's displays.
bool onSomeDisplay(const DesktopSettings::Place& p) {
    // Goes by the middle so that a window hanging partly over an edge still counts. A place at x
    // 1800 with width 400 has its middle at 2000, which is off a lone display 1920 wide.
    SDL_Point middle{p.x + p.width / 2, p.y + p.height / 2};
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect b{};
        if (SDL_GetDisplayBounds(i, &b) == 0 && SDL_PointInRect(&middle, &b)) return true;
    }
    return false;
}
}  // namespace

// Works out the place before a window exists. A remembered place wins if it is still on a display;
// otherwise the window is fitted to the first display in the shape of the device's screen.
DesktopWindow desktopWindow(int pixelW, int pixelH, bool fullscreen,
                            const std::optional<DesktopSettings::Place>& remembered) {
    DesktopWindow o;
    o.fullscreen = fullscreen;
    // What remains if the display cannot be queried.
    o.place = {SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 360, 540};
    if (remembered && onSomeDisplay(*remembered)) {
        o.place = *remembered;
        return o;
    }
    SDL_DisplayMode mode{};
    SDL_Rect bounds{0, 0, 0, 0}, usable{0, 0, 0, 0};
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0 || mode.h <= 0 || SDL_GetDisplayBounds(0, &bounds) != 0) return o;
    // The result may be ignored: on failure usable.h stays 0 and the check below skips it.
    SDL_GetDisplayUsableBounds(0, &usable);
    // For a desktop of 1920 by 1080 and a device of 640 by 960, the height is 972 and the width
    // 648, which leaves x at 636 on a display that starts at 0.
    float h = 0.9f * static_cast<float>(mode.h);
    if (usable.h > 0) h = std::min(h, static_cast<float>(usable.h) * 0.97f);
    // The window takes the shape of the device's screen, bars and all.
    const float aspect = static_cast<float>(std::max(1, pixelW)) / static_cast<float>(std::max(1, pixelH));
    float w = h * aspect;
    // A wide device can overrun the display, so the width is capped and the height follows from it
    // to keep the shape.
    if (w > 0.95f * static_cast<float>(mode.w)) {
        w = 0.95f * static_cast<float>(mode.w);
        h = w / aspect;
    }
    DesktopSettings::Place& p = o.place;
    p.width = static_cast<int>(std::lround(w));
    p.height = static_cast<int>(std::lround(h));
    // Starts from the display's own origin, which need not be 0 when there are several.
    p.x = bounds.x + (bounds.w - p.width) / 2;
    p.y = bounds.y + (bounds.h - p.height) / 2;
    return o;
}

void SdlBackend::showWindow() {
    if (!window_) return;
    SDL_ShowWindow(window_);
    // Noted after showing, since a hidden window's place is not recorded.
    noteWindowedPlace();
}

// Does for an open window what desktopWindow() does before there is one, on the display the window
// is on, and then shows it.
void SdlBackend::fitWindowToContent(bool fullscreen, const std::optional<DesktopSettings::Place>& remembered) {
    if (!window_) return;
    if (remembered && onSomeDisplay(*remembered)) {
        SDL_SetWindowSize(window_, remembered->width, remembered->height);
        SDL_SetWindowPosition(window_, remembered->x, remembered->y);
        SDL_ShowWindow(window_);
        // Recorded before the switch to fullscreen, after which noteWindowedPlace() would take
        // nothing.
        noteWindowedPlace();
        if (fullscreen) setFullscreen(true);
        return;
    }
    // SDL reports an error as a negative index; the first display then stands in.
    int index = std::max(0, SDL_GetWindowDisplayIndex(window_));
    SDL_DisplayMode mode{};
    SDL_Rect usable{0, 0, 0, 0};
    // If the mode cannot be read the window keeps its size and is merely shown.
    if (SDL_GetDesktopDisplayMode(index, &mode) == 0 && mode.h > 0) {
        SDL_GetDisplayUsableBounds(index, &usable);
        const Display& d = eng::display();
        float h = 0.9f * static_cast<float>(mode.h);
        if (usable.h > 0) h = std::min(h, static_cast<float>(usable.h) * 0.97f);
        // The window takes the shape of the device's screen, bars and all.
        const float aspect = static_cast<float>(d.pixelWidth()) / static_cast<float>(d.pixelHeight());
        float w = h * aspect;
        if (w > 0.95f * static_cast<float>(mode.w)) {
            w = 0.95f * static_cast<float>(mode.w);
            h = w / aspect;
        }
        SDL_SetWindowSize(window_, static_cast<int>(std::lround(w)), static_cast<int>(std::lround(h)));
        SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED_DISPLAY(index), SDL_WINDOWPOS_CENTERED_DISPLAY(index));
    }
    SDL_ShowWindow(window_);
    noteWindowedPlace();
    if (fullscreen) setFullscreen(true);
}

bool SdlBackend::isFullscreen() const {
    return window_ && (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP));
}

void SdlBackend::noteWindowedPlace() {
    // In these states the size and position are not those of a plain window. Skipping them leaves
    // windowed_ at the last plain place, which is the one worth returning to.
    const Uint32 notPlain = SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED |
                            SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN;
    if (!window_ || (SDL_GetWindowFlags(window_) & notPlain)) return;
    DesktopSettings::Place p;
    SDL_GetWindowPosition(window_, &p.x, &p.y);
    SDL_GetWindowSize(window_, &p.width, &p.height);
    windowed_ = p;
}

void SdlBackend::setIcon() {
    if (!window_) return;
    std::string icon = eng::resourcePath("assets/icon.png").string();
    // The PNG reader takes the game's own icon; SDL_image only any other.
    PngInfo info;
    PixelRows rows;
    auto bytes = eng::readFile(icon);
    const auto* data = bytes ? reinterpret_cast<const uint8_t*>(bytes->data()) : nullptr;
    // Each condition guards the next: the bytes must be there, the header readable and of the kind
    // the reader takes, and the decoding must succeed. Otherwise SDL_image tries the file.
    if (data && readPngInfo(data, bytes->size(), info) && info.plain && readPng(data, bytes->size(), rows)) {
        // The surface borrows the pixels in rows, so rows has to outlive it. SDL keeps its own
        // copy of the icon, so both can go afterwards.
        if (SDL_Surface* s =
                SDL_CreateRGBSurfaceWithFormatFrom(rows.data(), rows.w(), rows.h(), 32, rows.pitch(),
                                                   info.alpha ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGB888)) {
            SDL_SetWindowIcon(window_, s);
            SDL_FreeSurface(s);
        }
        return;
    }
    if (SDL_Surface* s = IMG_Load(icon.c_str())) {
        SDL_SetWindowIcon(window_, s);
        SDL_FreeSurface(s);
    }
}

void SdlBackend::setFullscreen(bool on) {
    // A refused switch is only logged; the window stays as it was.
    if (window_ && SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        eng::logWarning(std::string("video: cannot switch fullscreen: ") + SDL_GetError());
}

void SdlBackend::toggleFullscreen() {
    if (window_) setFullscreen((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == 0);
}

bool SdlBackend::isMinimized() const { return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED); }

// ---- Frames

void SdlBackend::draw() {
    if (!scene_) return;
    FrameState st;
    const auto& alerts = eng::openAlerts();
    // The button looks pressed just while the pointer is over it and its alert is still the top
    // one, which are also the terms on which a release answers it.
    if (alertPressed_ && alertHover_ && !alerts.empty() && alerts.back().id == alertPressed_)
        st.pressedAlertButton = alertButton_;
    // Half a cycle is 530 milliseconds: the caret shows from 0 to 529, is hidden from 530 to 1059,
    // and so on.
    st.caretVisible = (SDL_GetTicks64() / 530) % 2 == 0;
    st.composition = composition_;
    scene_->drawFrame(st);
    // After the scene, so that the movie covers it.
    if (movie_.player) movie_.player->draw(renderer_);
}

void SdlBackend::show() {
    if (scene_)
        scene_->present(movie_.player != nullptr);  // a movie fills the whole window
    else if (renderer_)
        SDL_RenderPresent(renderer_);
}

// Draws and shows in one go; the two are separate so that a caller can act in between, as
// savePng() needs.
void SdlBackend::present() {
    draw();
    show();
}

// Reads back what the renderer holds, so it belongs after draw() and before show(): SDL does not
// keep the back buffer's contents once it is presented.
bool SdlBackend::savePng(const std::string& path) {
    if (!renderer_) return false;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) == 0 &&
              IMG_SavePNG(s, path.c_str()) == 0;
    if (!ok) eng::logError("screenshot: cannot write " + path + ": " + SDL_GetError());
    SDL_FreeSurface(s);
    return ok;
}

// ---- Events

void SdlBackend::pumpEvents() {
    if (pumpHook_) pumpHook_();
    TextField* focused = eng::focusedTextField();
    bool wantText = focused != nullptr;
    Handle wantFor = focused ? focused->handle() : Handle{};
    // Compares handles rather than whether there is focus, so a move straight from one field to
    // another is noticed too.
    if (!(wantFor == textInputFor_)) {
        composition_.clear();  // a composition belongs to the field it began in
        textInputFor_ = wantFor;
        if (focused) placeTextInput(*focused);
    }
    // Starts or stops text input just when the need changes. A field focused by an event further
    // down gets its text input at the next pump.
    if (wantText != textInputOn_) {
        textInputOn_ = wantText;
        wantText ? SDL_StartTextInput() : SDL_StopTextInput();
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
    // After the events, so a movie skipped by one of them is already over here.
    updateMovie();
    mixer_.update();
}

// Tells the input method where the field is, so its own windows can appear beside it.
void SdlBackend::placeTextInput(const TextField& field) {
    if (!window_ || !renderer_) return;
    int ww = 1, wh = 1, ow = 1, oh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    const Viewport vp = eng::display().viewport(ow, oh);
    const Bounds b = field.contentBounds();
    // Content units to output pixels to window points.
    const float sx = static_cast<float>(ww) / static_cast<float>(std::max(ow, 1));
    const float sy = static_cast<float>(wh) / static_cast<float>(std::max(oh, 1));
    // With an offset of 40, scale 2 and xMin 100 the field starts at pixel 240; if the window has
    // half as many points as pixels, that is point 120.
    SDL_Rect r{static_cast<int>(std::lround((vp.offsetX + b.xMin * vp.scaleX) * sx)),
               static_cast<int>(std::lround((vp.offsetY + b.yMin * vp.scaleY) * sy)),
               static_cast<int>(std::lround(b.width() * vp.scaleX * sx)),
               static_cast<int>(std::lround(b.height() * vp.scaleY * sy))};
    SDL_SetTextInputRect(&r);
}

// Returns the button number in the newest alert, or 0 for none. The id is filled in even when the
// point misses the buttons and is 0 when no alert is open, so callers can tell whether the alert
// has changed since the press.
int SdlBackend::topAlertButtonAt(float cx, float cy, AlertId* id) const {
    const auto& alerts = eng::openAlerts();
    *id = 0;
    if (alerts.empty()) return 0;
    *id = alerts.back().id;
    const Display& d = eng::display();
    return alertButtonAt(layoutAlert(alerts.back(), d.contentWidth(), d.contentHeight(), d.pixelsPerUnit()), cx, cy);
}

bool SdlBackend::toContent(float wx, float wy, float& cx, float& cy) const {
    int ww = 1, wh = 1, ow = 1, oh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    // Mouse positions are in window points; the output may have more pixels.
    float px = wx * static_cast<float>(ow) / static_cast<float>(std::max(ww, 1));
    float py = wy * static_cast<float>(oh) / static_cast<float>(std::max(wh, 1));
    Viewport vp = eng::display().viewport(ow, oh);
    bool inside = eng::display().pixelToContent(vp, px, py, cx, cy);
    // Worked out again here so the coordinates hold outside the content area as well, where a drag
    // may lead: pixel 20 with an offset of 40 and scale 2 gives -10. The return value alone tells
    // whether the point is inside.
    cx = (px - vp.offsetX) / vp.scaleX;
    cy = (py - vp.offsetY) / vp.scaleY;
    return inside;
}

void SdlBackend::handle(const SDL_Event& e) {
    // The callback can refuse what the player does; the event is then dropped before it changes
    // any state here.
    if (playerInput_ && isPlayerInput(e) && !playerInput_()) return;
    switch (e.type) {
        // Closing is only noted as a flag; nothing is torn down while events are being handled.
        case SDL_QUIT: closeRequested_ = true; break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED:
                // Minimizing can bring a focus loss as well; setSuspended() ignores the second of
                // the two.
                case SDL_WINDOWEVENT_FOCUS_LOST: setSuspended(true); break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_FOCUS_GAINED: setSuspended(false); break;
                case SDL_WINDOWEVENT_CLOSE: closeRequested_ = true; break;
                case SDL_WINDOWEVENT_MOVED:
                case SDL_WINDOWEVENT_SIZE_CHANGED: noteWindowedPlace(); break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SHOWN:
                    if (scene_) scene_->showWholeNext();  // uncovered: the bars are gone from the screen
                    break;
                default: break;
            }
            break;
        case SDL_APP_WILLENTERBACKGROUND: setSuspended(true); break;
        case SDL_APP_DIDENTERFOREGROUND: setSuspended(false); break;
        case SDL_APP_LOWMEMORY: eng::lifecycle().notify(SystemEvent::LowMemory); break;
        case SDL_APP_TERMINATING: closeRequested_ = true; break;
        // The mouse is one finger. A touch screen's fingers come as finger
        // events; the mouse events a system makes of them are dropped, so no
        // touch is handled twice.
        case SDL_MOUSEBUTTONDOWN:
            // While a first finger is down the mouse is ignored, because both would work on the
            // same press state.
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID && !primaryFinger())
                onMouseDown(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID && !primaryFinger())
                onMouseMove(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID && !primaryFinger())
                onMouseUp(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: onFinger(e.tfinger); break;
        case SDL_MOUSEWHEEL: onWheel(e); break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: onKey(e); break;
        case SDL_TEXTINPUT:
            // The committed text takes the place of what was being composed.
            composition_.clear();
            // An open alert is modal: the field beneath it takes nothing.
            if (TextField* f = eng::focusedTextField(); f && eng::openAlerts().empty()) f->edit(f->text + e.text.text);
            break;
        // Kept just for the field that pumpEvents() last set text input up for, so text begun in
        // one field does not appear in another.
        case SDL_TEXTEDITING:
            // Shown in the field until the input method commits it as SDL_TEXTINPUT.
            if (TextField* f = eng::focusedTextField(); f && f->handle() == textInputFor_) composition_ = e.edit.text;
            break;
        default: break;
    }
}

// The order of the tests decides who gets the press: movie, alert, bars, text field, game. The
// state set here tells onMouseMove() and onMouseUp() where the rest of the press belongs.
void SdlBackend::onMouseDown(float wx, float wy) {
    if (movie_.active) {
        endMovie();  // a click skips the movie
        return;
    }
    float cx = 0, cy = 0;
    bool inside = toContent(wx, wy, cx, cy);
    const auto& alerts = eng::openAlerts();
    if (!alerts.empty()) {
        // Modal: the press goes to the alert box alone.
        alertButton_ = topAlertButtonAt(cx, cy, &alertPressed_);
        // A press beside the buttons is swallowed, and with the id cleared its move and release do
        // nothing.
        if (!alertButton_) alertPressed_ = 0;
        alertHover_ = alertButton_ != 0;
        return;
    }
    if (!inside) {
        // Remembered so that the release of a press that began on the bars is swallowed too.
        pressIgnored_ = true;
        return;
    }
    if (TextField* f = fieldAt(eng::scene().stage(), cx, cy)) {
        // This press does not go to the touch router, so the journal gets it as a focus at a
        // content point.
        if (eng::inputJournalOn()) eng::journalInput("focus " + eng::journalNumber(cx) + " " + eng::journalNumber(cy));
        f->focus();
        return;
    }
    touchDown_ = true;
    // Kept because a cancelled touch has to report a position and has no event to take it from.
    lastX_ = cx;
    lastY_ = cy;
    // Touch id 1 belongs to the mouse or the first finger; further fingers count from 2.
    eng::input().touch(TouchPhase::Began, cx, cy, 1);
}

void SdlBackend::onMouseMove(float wx, float wy) {
    float cx = 0, cy = 0;
    toContent(wx, wy, cx, cy);
    if (alertPressed_) {
        AlertId top = 0;
        int button = topAlertButtonAt(cx, cy, &top);
        // Updated on each move, so the button lights up again when the pointer comes back to it.
        alertHover_ = top == alertPressed_ && button == alertButton_;
        return;
    }
    if (!touchDown_) return;
    // An alert that opened during the drag takes over, and the game is told its touch is
    // cancelled.
    if (!eng::openAlerts().empty()) {
        cancelTouch();
        return;
    }
    lastX_ = cx;
    lastY_ = cy;
    eng::input().touch(TouchPhase::Moved, cx, cy, 1);
}

void SdlBackend::onMouseUp(float wx, float wy) {
    float cx = 0, cy = 0;
    toContent(wx, wy, cx, cy);
    if (alertPressed_) {
        // Copied and cleared before the alert is answered, so that whatever the answer sets off
        // finds no press in progress.
        AlertId id = alertPressed_;
        int button = alertButton_;
        alertPressed_ = 0;
        alertButton_ = 0;
        AlertId top = 0;
        // Counts only when the release is on the same button of the same alert, which must still
        // be the top one. Sliding off before letting go therefore cancels.
        if (topAlertButtonAt(cx, cy, &top) == button && top == id) eng::answerAlert(id, button);
        return;
    }
    if (pressIgnored_) {
        pressIgnored_ = false;
        return;
    }
    if (!touchDown_) return;
    if (!eng::openAlerts().empty()) {
        cancelTouch();
        return;
    }
    touchDown_ = false;
    eng::input().touch(TouchPhase::Ended, cx, cy, 1);
}

void SdlBackend::onWheel(const SDL_Event& e) {
    // The movie and an open alert are modal; a wheel over the bars turns nothing.
    if (movie_.active || !eng::openAlerts().empty()) return;
#if SDL_VERSION_ATLEAST(2, 26, 0)
    // The position stored with the event, where SDL offers it; older versions can only report
    // where the mouse is now.
    const int mx = e.wheel.mouseX, my = e.wheel.mouseY;
#else
    int mx = 0, my = 0;
    SDL_GetMouseState(&mx, &my);
#endif
    WheelEvent w;
    if (!toContent(static_cast<float>(mx), static_cast<float>(my), w.x, w.y)) return;
    // Undoes the system's reversed scrolling. One notch that arrives as preciseY -1 normally, or
    // as 1 when flipped, gives dy 1 in both cases.
    const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
    w.dx = e.wheel.preciseX * flip;
    w.dy = -e.wheel.preciseY * flip;  // SDL counts a turn away from the player as up
    eng::input().wheel(w);
}

// Ends the touches the game knows about, at their last known positions. Needed before anything
// that takes input away, such as a movie or a suspend.
void SdlBackend::cancelTouch() {
    // Further fingers end with the first: nothing is left down behind a pause.
    for (const Finger& f : fingers_)
        if (!f.primary) eng::input().touch(TouchPhase::Cancelled, f.lastX, f.lastY, f.id);
    // Clears the first finger too. Later events from these fingers find no entry and are ignored
    // until they go down anew.
    fingers_.clear();
    if (!touchDown_) return;
    touchDown_ = false;
    eng::input().touch(TouchPhase::Cancelled, lastX_, lastY_, 1);
}

bool SdlBackend::primaryFinger() const {
    return std::any_of(fingers_.begin(), fingers_.end(), [](const Finger& f) { return f.primary; });
}

// The first finger is passed on as the mouse; the others go to the touch router directly under ids
// of their own.
void SdlBackend::onFinger(const SDL_TouchFingerEvent& e) {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    // Finger positions are fractions of the window.
    const float wx = e.x * static_cast<float>(ww), wy = e.y * static_cast<float>(wh);
    // Finger ids are told apart per touch device, so both have to match.
    auto it = std::find_if(fingers_.begin(), fingers_.end(),
                           [&](const Finger& f) { return f.touch == e.touchId && f.finger == e.fingerId; });
    if (e.type == SDL_FINGERDOWN) {
        if (it != fingers_.end()) return;
        // The first finger down does all the mouse does: alerts, text fields, the movie, the bars.
        if (!touchDown_ && !pressIgnored_ && !alertPressed_ && !primaryFinger()) {
            // Entered before onMouseDown() runs, so that a cancelTouch() it leads to clears this
            // finger as well.
            fingers_.push_back({e.touchId, e.fingerId, 1, true});
            onMouseDown(wx, wy);
            return;
        }
        float cx = 0, cy = 0;
        // A further finger that starts under something modal or on the bars gets no entry, so its
        // later events are ignored.
        if (movie_.active || !eng::openAlerts().empty() || !toContent(wx, wy, cx, cy)) return;
        // Takes the lowest free id: with 2 and 3 down and 2 lifted, the next finger is 2 again.
        int id = 2;
        while (std::any_of(fingers_.begin(), fingers_.end(), [id](const Finger& f) { return f.id == id; })) ++id;
        fingers_.push_back({e.touchId, e.fingerId, id, false, cx, cy});
        eng::input().touch(TouchPhase::Began, cx, cy, id);
        return;
    }
    if (it == fingers_.end()) return;  // began on the bars, or under something modal
    // A copy, because the entry may be erased below while its values are still needed.
    const Finger f = *it;
    const bool up = e.type == SDL_FINGERUP;
    float cx = 0, cy = 0;
    if (!f.primary) toContent(wx, wy, cx, cy);
    const bool modal = !f.primary && !eng::openAlerts().empty();  // an alert opened while it was down
    if (up || modal) {
        // Removed before the touch is reported, so code run by that report no longer finds this
        // finger.
        fingers_.erase(it);
    } else {
        // For the first finger these are zeros that nothing reads; its position is in lastX_ and
        // lastY_.
        it->lastX = cx;
        it->lastY = cy;
    }
    if (f.primary) {
        up ? onMouseUp(wx, wy) : onMouseMove(wx, wy);
        return;
    }
    if (modal) {
        // Cancelled at the last position the game was told, not at the new one.
        eng::input().touch(TouchPhase::Cancelled, f.lastX, f.lastY, f.id);
        return;
    }
    eng::input().touch(up ? TouchPhase::Ended : TouchPhase::Moved, cx, cy, f.id);
}

void SdlBackend::onKey(const SDL_Event& e) {
    bool down = e.type == SDL_KEYDOWN;
    SDL_Keycode k = e.key.keysym.sym;
    // Both press and release end here, so the key does not reach the game; the press just leaves a
    // request flag.
    if (k == SDLK_F12) {
        if (down && !e.key.repeat) shotRequested_ = true;
        return;
    }
    if (down && (k == SDLK_F11 || ((k == SDLK_RETURN || k == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT)))) {
        // Holding the keys down must not switch back and forth.
        if (!e.key.repeat) toggleFullscreen();
        return;
    }
    if (k == SDLK_ESCAPE) {
        if (e.key.repeat) return;
        // During a movie Escape belongs to the movie: the press skips it and is not passed on.
        if (movie_.active) {
            if (down) {
                endMovie();
                escapeSkippedMovie_ = true;  // its release is not the game's either
            }
            return;
        }
        // The release arrives after the movie has ended, so the flag is what keeps it from the
        // game.
        if (!down && escapeSkippedMovie_) {
            escapeSkippedMovie_ = false;
            return;
        }
        // Outside a movie, Escape reaches the game as the "back" key, with press and release.
        eng::input().key({"back", down});
        return;
    }
    TextField* f = eng::focusedTextField();
    // From here on keys only edit the focused field, and just on the press. A movie or an alert on
    // top blocks them.
    if (!down || !f || movie_.active || !eng::openAlerts().empty()) return;
    // While an input method composes, the keys are its own.
    if (!composition_.empty()) return;
    const Uint16 mod = e.key.keysym.mod;
    if ((k == SDLK_v && (mod & (KMOD_CTRL | KMOD_GUI))) || (k == SDLK_INSERT && (mod & KMOD_SHIFT))) {
        pasteInto(*f);
        return;
    }
    if (k == SDLK_BACKSPACE) {
        // Changed in a copy and handed to edit(), so the field makes the change itself. On an
        // empty field nothing differs and edit() is not called; repeats are allowed, so holding
        // the key goes on erasing.
        std::string t = f->text;
        eraseLastChar(t);
        if (t != f->text) f->edit(std::move(t));
    } else if ((k == SDLK_RETURN || k == SDLK_KP_ENTER) && !e.key.repeat) {
        // Reached on the first press alone, so a held Enter submits once.
        f->submit();
    }
}

void SdlBackend::setSuspended(bool s) {
    // Several events can announce the same change; the engine is told once.
    if (s == suspended_) return;
    suspended_ = s;
    // Comes before the notice, so the game sees its touches end before it is suspended.
    if (s) cancelTouch();
    eng::lifecycle().notify(s ? SystemEvent::Suspend : SystemEvent::Resume);
}

// ---- Platform services

TextSize SdlBackend::measureText(const std::string& text, bool bold, float size) {
    return Fonts::get().measure(text, bold, size, eng::display().pixelsPerUnit());
}

bool SdlBackend::openURL(const std::string& url) {
    // Anything but http and https is refused, so a link cannot open a local file or start some
    // other handler.
    if (!isWebLink(url)) {
        eng::log("openURL: not an http(s) link, not opened: " + url);
        return false;
    }
    // SDL runs xdg-open with an argument vector: no shell sees the link.
    if (SDL_OpenURL(url.c_str()) != 0) {
        eng::logWarning("openURL: cannot open " + url + ": " + SDL_GetError());
        return false;
    }
    return true;
}

void SdlBackend::startHttp(const HttpRequest& request, std::function<void(HttpResponse)> deliver) {
    http_.start(request, std::move(deliver));
}

// Shown without controls whatever is asked: a click or Escape skips it.
void SdlBackend::playVideo(const std::string& path, bool, std::function<void()> onEnd) {
    // Ends the running movie first, which calls its onEnd before the new one is set up.
    if (movie_.active) endMovie();
    cancelTouch();  // the finger on the game lets go: the movie takes the window
    std::string error;
    movie_.player = Movie::open(path, renderer_, error);
    const std::string name = std::filesystem::path(path).filename().string();
    if (!movie_.player) {
        eng::logWarning("video: cannot play " + name + ": " + error);
    } else if (!movie_.player->soundError().empty()) {
        eng::logWarning("video: " + name + " plays without its sound: " + movie_.player->soundError());
    }
    // Set even when the movie could not be opened. The next updateMovie() then finds no player and
    // ends it, so onEnd still runs, and not from inside this call.
    movie_.active = true;
    movie_.startedAt = SDL_GetTicks64();
    movie_.onEnd = std::move(onEnd);
}

void SdlBackend::updateMovie() {
    if (!movie_.active) return;
    Movie* m = movie_.player.get();
    // A true result means the movie goes on. A missing player, a finished movie and a decoding
    // error all lead to endMovie().
    if (m && m->update(SDL_GetTicks64() - movie_.startedAt)) return;
    if (m && !m->error().empty()) eng::logWarning("video: the movie stopped decoding: " + m->error());
    endMovie();
}

void SdlBackend::endMovie() {
    movie_.active = false;
    movie_.player.reset();
    // Taken out and the state cleared before the call, because the callback may start another
    // movie, whose state must not be overwritten afterwards.
    auto fn = std::move(movie_.onEnd);
    movie_.onEnd = nullptr;
    if (fn) fn();
}

int64_t SdlBackend::wallSeconds() {
    // Follows the system clock, so it can jump or go back when that clock is set; it does not suit
    // measuring durations.
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace eng::sdl
