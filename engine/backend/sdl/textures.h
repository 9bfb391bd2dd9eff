#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/backend/sdl/png_reader.h"

#include <SDL_rect.h>

struct SDL_Renderer;
struct SDL_Texture;

namespace eng::sdl {

struct Texture {
    SDL_Texture* tex = nullptr;  // nullptr: the file could not be loaded
    int w = 0, h = 0;            // real pixels (a variant may be @2x or @0.5x)
    bool opaque = false;         // no alpha channel: drawn without blending when not faded
    Occupancy shows;             // where a picture with alpha shows (empty: not known, draw it whole)
    // The part of a source rect that shows (its w 0: nothing does), for the
    // few rects a picture is drawn by: its sheet's frames, or itself.
    bool showing(SDL_Rect& src) const;
    mutable std::vector<std::pair<SDL_Rect, SDL_Rect>> trimmed;  // showing()'s answers so far
    // Parts of the picture scaled once to the size frames draw them at, so
    // that the software renderer copies them as they are instead of scaling
    // them again into a fresh buffer at every draw. `tex` is null until a
    // part has been drawn at that size in a number of frames.
    struct Resized {
        SDL_Rect src;
        int w, h;
        SDL_Texture* tex;
        uint64_t lastFrame;
        int frames;  // drawn at this size in that many frames
    };
    mutable std::vector<Resized> resized;
    void destroy();  // the texture and its resized parts
};

// The textures of one renderer: images keyed by their resolved file (never
// evicted; a screen's art comes back), and rendered texts keyed by the
// object that shows them (dropped when unused for a while). On an output of
// another size than the device's screen (a desktop window), an image is
// decoded from its variant (or plain file) nearest the output's pixels per
// content unit, whichever the display chose for the device: a window at 1.44
// takes "@1.5x", a full HD screen "@2x". When the window's size calls for
// other variants, the images are decoded again.
class TextureCache {
public:
    explicit TextureCache(SDL_Renderer* renderer);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The image for a file relative to the resource dir; loaded on first use.
    const Texture& image(const std::string& resolvedFile);
    // nullptr when not loaded yet.
    const Texture* find(const std::string& resolvedFile) const {
        auto it = images_.find(resolvedFile);
        return it == images_.end() ? nullptr : &it->second;
    }
    // Decodes the files in parallel on worker threads while this thread makes their textures.
    void preload(const std::vector<std::string>& resolvedFiles);
    // Decodes the files on a background thread, for later frames: their
    // textures are made by collect(), or at once when one is wanted before.
    void prefetch(const std::vector<std::string>& resolvedFiles);
    // Makes the textures of what the background has decoded, and follows the
    // output's size; once a frame, before drawing.
    void collect();

    // White text of a font and pixel size, cached under `key` (one per object).
    const Texture& text(uint64_t key, const std::string& text, bool bold, int pixelSize);

    // Called once per drawn frame: drops texts and resized parts unused for a few seconds.
    void endFrame();
    uint64_t frame() const { return frame_; }  // frames drawn so far
    size_t imageCount() const { return images_.size(); }
    size_t textCount() const { return texts_.size(); }
    // Pixel memory held (4 bytes a pixel), images and texts.
    size_t bytes() const;

private:
    struct Decoded;
    struct Background;
    // Rows a plain picture of this size may be decoded straight into: the
    // first pixel and the pitch, or nullptr for rows of its own.
    using Into = std::function<std::pair<uint8_t*, size_t>(const PngInfo&)>;
    // `threads` may share a picture's bands (png_reader.h).
    Decoded decode(const std::string& resolvedFile, const std::function<void(const PngInfo&)>& onSize, int threads = 1,
                   const Into& into = {}) const;
    // The file whose pixels an image gets (any thread).
    std::string sourceFor(const std::string& resolvedFile) const;
    float outputScale() const;
    static bool ownChoice(float scale);
    void followScale();
    Texture upload(const std::string& resolvedFile, const Decoded& d, SDL_Texture* made);
    uint32_t formatFor(const PngInfo& info) const;

    struct TextEntry {
        std::string text;
        bool bold = false;
        int px = 0;
        Texture t;
        uint64_t lastFrame = 0;
    };
    SDL_Renderer* renderer_;
    uint32_t format_ = 0;        // of pictures with alpha; decoded ones are converted to it off the event thread
    uint32_t opaqueFormat_ = 0;  // of plain pictures without alpha
    bool fastPng_ = false;       // plain PNGs skip SDL_image
    bool directInto_ = false;    // and, on the software renderer, go straight into their textures
    std::unordered_map<std::string, Texture> images_;
    std::unordered_map<uint64_t, TextEntry> texts_;
    uint64_t frame_ = 0;
    std::atomic<float> scale_{0};             // the output's pixels per content unit; 0 before the first frame
    std::unique_ptr<Background> background_;  // started by the first prefetch
};

}  // namespace eng::sdl
