#include "engine/backend/sdl/textures.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_set>
#include <utility>

#include "engine/backend/sdl/cpus.h"
#include "engine/backend/sdl/fonts.h"
#include "engine/display/content.h"
#include "engine/system/files.h"
#include "engine/system/log.h"
#include "engine/system/paths.h"

namespace eng::sdl {
namespace {
constexpr uint64_t kTextKeepFrames = 180;
constexpr uint64_t kResizedKeepFrames = 120;

// SDL_image only for pictures the PNG reader does not take (none of the
// game's own): started once, before its first load, since the lazy start
// inside IMG_Load is not thread-safe.
void ensureImageInit() {
    static std::once_flag once;
    std::call_once(once, [] {
        if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0)
            eng::logError(std::string("image: PNG support missing: ") + IMG_GetError());
    });
}

bool exists(const std::string& relative) {
    std::error_code ec;
    return std::filesystem::is_regular_file(eng::resourcePath(relative), ec);
}

// "assets/a@2x.png" -> "assets/a.png" when "@2x" is `suffix`; empty when it is not.
std::string withoutSuffix(const std::string& file, const std::string& suffix) {
    size_t dot = file.find_last_of('.');
    size_t slash = file.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = file.size();
    if (suffix.empty() || dot < suffix.size() || file.compare(dot - suffix.size(), suffix.size(), suffix) != 0)
        return {};
    return file.substr(0, dot - suffix.size()) + file.substr(dot);
}

std::string withSuffix(const std::string& file, const std::string& suffix) {
    size_t dot = file.find_last_of('.');
    size_t slash = file.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return file + suffix;
    return file.substr(0, dot) + suffix + file.substr(dot);
}

// How far apart two scales are, as a ratio: 1.44 lies nearer 1.5 than 1 or 2.
float apart(float a, float b) { return std::fabs(std::log(a / b)); }

// The scale of the variants (1 for the plain file) nearest `target`, among
// those `usable` takes; the larger of two as near.
template <typename Usable>
float nearestScale(float target, Usable usable) {
    float best = 0;
    auto consider = [&](float scale) {
        if (scale <= 0 || !usable(scale)) return;
        if (best == 0 || apart(scale, target) < apart(best, target) - 1e-4f ||
            (apart(scale, target) < apart(best, target) + 1e-4f && scale > best))
            best = scale;
    };
    consider(1);
    for (const eng::ImageVariant& v : eng::display().config().variants) consider(v.minPixelsPerUnit);
    return best;
}

bool lists(const SDL_RendererInfo& info, Uint32 format) {
    const Uint32* end = info.texture_formats + info.num_texture_formats;
    return std::find(info.texture_formats, end, format) != end;
}

const char* extensionOf(const std::string& file) {
    size_t dot = file.find_last_of('.');
    return dot == std::string::npos ? nullptr : file.c_str() + dot + 1;
}

SDL_Texture* newTexture(SDL_Renderer* r, Uint32 format, int w, int h,
                        SDL_TextureAccess access = SDL_TEXTUREACCESS_STATIC) {
    SDL_Texture* t = SDL_CreateTexture(r, format, access, w, h);
    if (t) {
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    }
    return t;
}

Texture fromSurface(SDL_Renderer* r, SDL_Surface* s) {
    Texture t;
    if (!s) return t;
    t.tex = SDL_CreateTextureFromSurface(r, s);
    if (t.tex) {
        t.w = s->w;
        t.h = s->h;
        SDL_SetTextureBlendMode(t.tex, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t.tex, SDL_ScaleModeLinear);
    }
    return t;
}

// Threads for a picture the frame waits for: its bands are inflated side by
// side. More only queue for the address space lock as they fault in fresh memory.
int urgentThreads() { return std::min(usableCpus(), 4); }

bool matches(SDL_Texture* t, Uint32 format, int w, int h) {
    Uint32 f = 0;
    int tw = 0, th = 0;
    return SDL_QueryTexture(t, &f, nullptr, &tw, &th) == 0 && f == format && tw == w && th == h;
}
}  // namespace

// A picture decoded off the event thread: rows from the PNG reader, or an
// SDL_image surface already in the alpha format.
struct TextureCache::Decoded {
    PixelRows rows;
    Uint32 rowsFormat = SDL_PIXELFORMAT_UNKNOWN;
    bool opaque = false;
    bool direct = false;  // the pixels went straight into the rows `into` gave
    int w = 0, h = 0;     // when direct
    Occupancy shows;
    SDL_Surface* surface = nullptr;
    std::string error;
    Decoded() = default;
    Decoded(Decoded&& o) noexcept
        : rows(std::move(o.rows)),
          rowsFormat(o.rowsFormat),
          opaque(o.opaque),
          direct(o.direct),
          w(o.w),
          h(o.h),
          shows(std::move(o.shows)),
          surface(std::exchange(o.surface, nullptr)),
          error(std::move(o.error)) {}
    Decoded& operator=(Decoded&&) = delete;
    ~Decoded() {
        if (surface) SDL_FreeSurface(surface);
    }
};

// One thread that decodes pictures later frames may show.
struct TextureCache::Background {
    std::mutex mu;
    std::condition_variable cv;  // work for the thread, or a picture done
    std::deque<std::string> todo;
    std::vector<std::pair<std::string, Decoded>> done;
    std::unordered_set<std::string> pending;  // queued, decoding, or done and not collected
    bool stop = false;
    std::thread thread;
};

TextureCache::TextureCache(SDL_Renderer* renderer) : renderer_(renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) == 0) {
        // The format SDL_CreateTextureFromSurface picks for pictures with alpha.
        for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
            Uint32 f = info.texture_formats[i];
            if (!SDL_ISPIXELFORMAT_FOURCC(f) && SDL_ISPIXELFORMAT_ALPHA(f)) {
                format_ = f;
                break;
            }
        }
        // Pictures without alpha get the layout window surfaces have: the
        // software renderer then copies them without a blending pass.
        if (format_ == SDL_PIXELFORMAT_ARGB8888) {
            fastPng_ = true;
            // A software texture's pixels are plain memory: pictures are decoded straight into them.
            directInto_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
            opaqueFormat_ = lists(info, SDL_PIXELFORMAT_RGB888) ? Uint32(SDL_PIXELFORMAT_RGB888) : format_;
        }
    }
}

TextureCache::~TextureCache() {
    if (background_) {
        {
            std::lock_guard<std::mutex> lock(background_->mu);
            background_->stop = true;
            background_->todo.clear();
        }
        background_->cv.notify_all();
        if (background_->thread.joinable()) background_->thread.join();
    }
    for (auto& [file, t] : images_) t.destroy();
    for (auto& [key, e] : texts_) e.t.destroy();
}

void Texture::destroy() {
    if (tex) SDL_DestroyTexture(tex);
    tex = nullptr;
    for (const Resized& r : resized)
        if (r.tex) SDL_DestroyTexture(r.tex);
    resized.clear();
}

uint32_t TextureCache::formatFor(const PngInfo& info) const {
    return fastPng_ && info.plain && !info.alpha ? opaqueFormat_ : format_;
}

// Any thread. `onSize` hears the size of a PNG before its pixels are decoded.
TextureCache::Decoded TextureCache::decode(const std::string& resolvedFile,
                                           const std::function<void(const PngInfo&)>& onSize, int threads,
                                           const Into& into) const {
    Decoded d;
    auto bytes = eng::readFile(eng::resourcePath(sourceFor(resolvedFile)));
    if (!bytes || bytes->size() > INT32_MAX) {
        d.error = "cannot read the file";
        return d;
    }
    const auto* data = reinterpret_cast<const uint8_t*>(bytes->data());
    PngInfo png;
    bool known = readPngInfo(data, bytes->size(), png);
    if (known && onSize) onSize(png);
    if (known && fastPng_ && png.plain && into) {
        auto [dst, pitch] = into(png);
        if (dst && readPngInto(data, bytes->size(), dst, pitch, threads, &d.shows)) {
            d.direct = true;
            d.opaque = !png.alpha;
            d.w = png.w;
            d.h = png.h;
            return d;
        }
    }
    if (known && fastPng_ && png.plain && readPng(data, bytes->size(), d.rows, threads, &d.shows)) {
        d.rowsFormat = formatFor(png);
        d.opaque = !png.alpha;
        return d;
    }
    ensureImageInit();
    SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
    SDL_Surface* s = rw ? IMG_LoadTyped_RW(rw, 1, extensionOf(resolvedFile)) : nullptr;
    if (s && format_ != SDL_PIXELFORMAT_UNKNOWN && s->format->format != format_) {
        SDL_Surface* c = SDL_ConvertSurfaceFormat(s, format_, 0);
        if (c) {
            SDL_FreeSurface(s);
            s = c;
        }
    }
    if (!s) d.error = IMG_GetError();
    d.surface = s;
    return d;
}

// Event thread. `made`, when given, is an empty texture made for this picture.
Texture TextureCache::upload(const std::string& resolvedFile, const Decoded& d, SDL_Texture* made) {
    if (d.direct && made) return Texture{made, d.w, d.h, d.opaque, d.shows, {}, {}};
    const bool rows = !d.rows.empty();
    if (!rows && !d.surface) {
        eng::logWarning("image: cannot load " + resolvedFile + ": " + d.error);
        if (made) SDL_DestroyTexture(made);
        return {};
    }
    Uint32 format = rows ? d.rowsFormat : d.surface->format->format;
    int w = rows ? d.rows.w() : d.surface->w, h = rows ? d.rows.h() : d.surface->h;
    if (made && !matches(made, format, w, h)) {
        SDL_DestroyTexture(made);
        made = nullptr;
    }
    if (!made && !rows) return fromSurface(renderer_, d.surface);
    if (!made) made = newTexture(renderer_, format, w, h);
    if (!made) return {};
    SDL_UpdateTexture(made, nullptr, rows ? d.rows.data() : d.surface->pixels,
                      rows ? d.rows.pitch() : d.surface->pitch);
    Texture t;
    t.tex = made;
    t.w = w;
    t.h = h;
    t.opaque = rows && d.opaque;
    if (rows) t.shows = d.shows;
    return t;
}

bool Texture::showing(SDL_Rect& src) const {
    if (shows.empty()) return true;
    auto same = [](const SDL_Rect& a, const SDL_Rect& b) {
        return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
    };
    for (const auto& [from, to] : trimmed)
        if (same(from, src)) {
            src = to;
            return src.w > 0;
        }
    // Two pixels more on each side keep what linear filtering reads at the edges.
    SDL_Rect part = src;
    if (!shows.trim(part.x, part.y, part.w, part.h, 2)) part.w = part.h = 0;
    if (trimmed.size() < 64) trimmed.emplace_back(src, part);
    src = part;
    return src.w > 0;
}

const Texture& TextureCache::image(const std::string& resolvedFile) {
    auto it = images_.find(resolvedFile);
    if (it != images_.end()) return it->second;
    if (scale_.load(std::memory_order_relaxed) <= 0) followScale();
    if (background_) {
        // Wanted before the background got to it: take it back, or wait for it.
        std::unique_lock<std::mutex> lock(background_->mu);
        Background& b = *background_;
        if (b.pending.count(resolvedFile)) {
            auto queued = std::find(b.todo.begin(), b.todo.end(), resolvedFile);
            if (queued != b.todo.end()) {
                b.todo.erase(queued);
                b.pending.erase(resolvedFile);
            } else {
                b.cv.wait(lock, [&] {
                    return std::any_of(b.done.begin(), b.done.end(),
                                       [&](const auto& d) { return d.first == resolvedFile; });
                });
                lock.unlock();
                collect();
                return images_.find(resolvedFile)->second;
            }
        }
    }
    Decoded d = decode(resolvedFile, nullptr, urgentThreads());
    return images_.emplace(resolvedFile, upload(resolvedFile, d, nullptr)).first->second;
}

void TextureCache::prefetch(const std::vector<std::string>& files) {
    if (files.empty()) return;
#ifdef __EMSCRIPTEN__
    // No threads in the browser: collect() decodes the queue a little each frame.
    if (!background_) background_ = std::make_unique<Background>();
#else
    if (!background_) {
        background_ = std::make_unique<Background>();
        background_->thread = std::thread([this, &b = *background_] {
            std::unique_lock<std::mutex> lock(b.mu);
            for (;;) {
                b.cv.wait(lock, [&] { return b.stop || !b.todo.empty(); });
                if (b.stop) break;
                std::string file = std::move(b.todo.front());
                b.todo.pop_front();
                lock.unlock();
                Decoded d = decode(file, nullptr);
                lock.lock();
                b.done.emplace_back(std::move(file), std::move(d));
                b.cv.notify_all();
            }
            lock.unlock();
            SDL_TLSCleanup();
        });
    }
#endif
    {
        std::lock_guard<std::mutex> lock(background_->mu);
        for (const auto& f : files)
            if (!images_.count(f) && background_->pending.insert(f).second) background_->todo.push_back(f);
    }
    background_->cv.notify_all();
}

float TextureCache::outputScale() const {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return 0;
    const Viewport vp = eng::display().viewport(w, h);
    return std::min(vp.scaleX, vp.scaleY);
}

// An output of the device's own pixels (a screenshot) keeps the display's choice.
bool TextureCache::ownChoice(float scale) {
    return scale <= 0 || std::fabs(scale - eng::display().pixelsPerUnit()) < 1e-3f;
}

std::string TextureCache::sourceFor(const std::string& resolvedFile) const {
    const float target = scale_.load(std::memory_order_relaxed);
    if (ownChoice(target)) return resolvedFile;
    // The plain file's name, and which variant this one is.
    std::string plain = resolvedFile;
    for (const ImageVariant& v : eng::display().config().variants)
        if (std::string p = withoutSuffix(resolvedFile, v.suffix); !p.empty()) plain = std::move(p);
    auto fileAt = [&](float scale) {
        if (scale == 1) return plain;
        for (const ImageVariant& v : eng::display().config().variants)
            if (v.minPixelsPerUnit == scale) return withSuffix(plain, v.suffix);
        return std::string();
    };
    const float best = nearestScale(target, [&](float scale) {
        std::string f = fileAt(scale);
        return !f.empty() && (f == resolvedFile || exists(f));
    });
    return best > 0 ? fileAt(best) : resolvedFile;
}

void TextureCache::followScale() {
    const float now = outputScale();
    const float was = scale_.load(std::memory_order_relaxed);
    if (now <= 0 || now == was) return;
    scale_.store(now, std::memory_order_relaxed);
    auto any = [](float) { return true; };
    auto choice = [&](float scale) { return ownChoice(scale) ? 0 : nearestScale(scale, any); };
    if (was <= 0 || choice(now) == choice(was)) return;
    // Another variant suits the window now: the pictures come again in it.
    for (auto& [file, t] : images_) t.destroy();
    images_.clear();
}

void TextureCache::collect() {
    followScale();
    if (!background_) return;
#ifdef __EMSCRIPTEN__
    // The work of the thread the browser does not have, a few milliseconds a frame.
    for (const uint64_t start = SDL_GetTicks64(); !background_->todo.empty() && SDL_GetTicks64() - start < 4;) {
        std::string file = std::move(background_->todo.front());
        background_->todo.pop_front();
        Decoded d = decode(file, nullptr);
        background_->done.emplace_back(std::move(file), std::move(d));
    }
#endif
    std::vector<std::pair<std::string, Decoded>> done;
    {
        std::lock_guard<std::mutex> lock(background_->mu);
        if (background_->done.empty()) return;
        done.swap(background_->done);
        for (const auto& [file, d] : done) background_->pending.erase(file);
    }
    for (const auto& [file, d] : done)
        if (!images_.count(file)) images_.emplace(file, upload(file, d, nullptr));
}

void TextureCache::preload(const std::vector<std::string>& files) {
    std::vector<std::string> todo;
    for (const auto& f : files)
        if (!images_.count(f) && std::find(todo.begin(), todo.end(), f) == todo.end()) todo.push_back(f);
    if (background_) {
        // Ones the background has not started are decoded here; the rest it finishes.
        std::lock_guard<std::mutex> lock(background_->mu);
        Background& b = *background_;
        todo.erase(std::remove_if(todo.begin(), todo.end(),
                                  [&](const std::string& f) {
                                      if (!b.pending.count(f)) return false;
                                      auto queued = std::find(b.todo.begin(), b.todo.end(), f);
                                      if (queued == b.todo.end()) return true;
                                      b.todo.erase(queued);
                                      b.pending.erase(f);
                                      return false;
                                  }),
                   todo.end());
    }
    if (todo.empty()) return;
    // Largest first: the longest decode starts at once and the rest fit around it.
    std::vector<std::pair<uintmax_t, std::string>> bySize;
    for (auto& f : todo) {
        std::error_code ec;
        uintmax_t n = std::filesystem::file_size(eng::resourcePath(sourceFor(f)), ec);
        bySize.emplace_back(ec ? 0 : n, std::move(f));
    }
    std::sort(bySize.begin(), bySize.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // Workers decode. A picture's size comes first, so this thread makes its
    // texture while the pixels are still on their way, then copies them in.
    // On the software renderer the worker then waits for the texture's rows
    // and decodes into them: no second copy of the picture, and no copying.
    using Rows = std::pair<uint8_t*, size_t>;
    struct Message {
        size_t i;
        PngInfo size;                      // when `pixels` is empty
        std::promise<Rows>* to = nullptr;  // with the size: where the pixels should go
        std::optional<Decoded> pixels;
    };
    std::mutex mu;
    std::condition_variable cv;
    std::vector<Message> inbox;
    auto post = [&](Message m) {
        std::lock_guard<std::mutex> lock(mu);
        inbox.push_back(std::move(m));
        cv.notify_one();
    };
    std::atomic<size_t> next{0};
    auto worker = [&] {
        for (size_t i; (i = next.fetch_add(1)) < bySize.size();) {
            std::promise<Rows> rows;
            auto into = [&](const PngInfo& s) {
                post({i, s, &rows, std::nullopt});
                return rows.get_future().get();
            };
            auto onSize = [&](const PngInfo& s) { post({i, s, nullptr, std::nullopt}); };
            Decoded d = directInto_ ? decode(bySize[i].second, nullptr, urgentThreads(), into)
                                    : decode(bySize[i].second, onSize, urgentThreads());
            post({i, {}, nullptr, std::move(d)});
        }
        SDL_TLSCleanup();  // SDL's error text of this thread, which SDL did not start
    };
    std::vector<std::thread> pool;
#ifdef __EMSCRIPTEN__
    // No threads in the browser: this thread decodes them all, then makes their textures.
    (void)worker;
    for (size_t i = 0; i < bySize.size(); ++i) post({i, {}, nullptr, decode(bySize[i].second, nullptr)});
#else
    size_t threads = std::min<size_t>(bySize.size(), static_cast<size_t>(urgentThreads()));
    for (size_t i = 0; i < threads; ++i) pool.emplace_back(worker);
#endif
    std::vector<SDL_Texture*> made(bySize.size(), nullptr);
    std::vector<bool> locked(bySize.size(), false);
    for (size_t done = 0; done < bySize.size();) {
        std::vector<Message> batch;
        {
            std::unique_lock<std::mutex> lock(mu);
            cv.wait(lock, [&] { return !inbox.empty(); });
            batch.swap(inbox);
        }
        for (auto& m : batch) {
            if (!m.pixels) {
                Uint32 f = formatFor(m.size);
                const auto access = m.to ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC;
                if (f != SDL_PIXELFORMAT_UNKNOWN) made[m.i] = newTexture(renderer_, f, m.size.w, m.size.h, access);
                void* px = nullptr;
                int pitch = 0;
                locked[m.i] = m.to && made[m.i] && SDL_LockTexture(made[m.i], nullptr, &px, &pitch) == 0;
                if (m.to) m.to->set_value(locked[m.i] ? Rows{static_cast<uint8_t*>(px), size_t(pitch)} : Rows{});
                continue;
            }
            if (locked[m.i]) SDL_UnlockTexture(made[m.i]);
            images_.emplace(bySize[m.i].second, upload(bySize[m.i].second, *m.pixels, made[m.i]));
            ++done;
        }
    }
    for (auto& t : pool) t.join();
}

const Texture& TextureCache::text(uint64_t key, const std::string& text, bool bold, int px) {
    TextEntry& e = texts_[key];
    e.lastFrame = frame_;
    if (e.px == px && e.bold == bold && e.text == text) return e.t;  // px 0 marks a new entry
    if (!Fonts::get().canDraw()) return e.t;                         // asked again next frame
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
    e.t = fromSurface(renderer_, s);
    SDL_FreeSurface(s);
    return e.t;
}

size_t TextureCache::bytes() const {
    size_t n = 0;
    for (const auto& [file, t] : images_) {
        n += static_cast<size_t>(t.w) * static_cast<size_t>(t.h) * 4;
        for (const Texture::Resized& r : t.resized)
            if (r.tex) n += static_cast<size_t>(r.w) * static_cast<size_t>(r.h) * 4;
    }
    for (const auto& [key, e] : texts_) n += static_cast<size_t>(e.t.w) * static_cast<size_t>(e.t.h) * 4;
    return n;
}

void TextureCache::endFrame() {
    ++frame_;
    if (frame_ % 60 != 0) return;
    // Resized parts last while they are drawn: a screen left, or a size no
    // longer drawn at, gives its memory back after a few seconds.
    for (auto& [file, t] : images_) {
        auto stale = [&](const Texture::Resized& r) {
            if (frame_ - r.lastFrame <= kResizedKeepFrames) return false;
            if (r.tex) SDL_DestroyTexture(r.tex);
            return true;
        };
        t.resized.erase(std::remove_if(t.resized.begin(), t.resized.end(), stale), t.resized.end());
    }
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
