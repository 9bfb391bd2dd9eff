// Small helpers shared by the SDL backend's tests: a fresh resource folder,
// PNG files drawn from boxes of colour, and reading pixels back.
#pragma once
#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace sdltest {

// SDL's windowless drivers, also when a test binary is run by hand.
inline void useDummyDrivers() {
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 0);
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
}

struct TempDir {
    std::filesystem::path path;
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "zz_sdl_XXXXXX").string();
        path = mkdtemp(tmpl.data());
        std::filesystem::create_directories(path / "assets");
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

struct Box {
    int x, y, w, h;
    SDL_Color c;
};

// A w x h PNG filled with `base`, then the boxes on top.
inline void writePng(const std::filesystem::path& file, int w, int h, SDL_Color base,
                     const std::vector<Box>& boxes = {}) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, base.r, base.g, base.b, base.a));
    for (const Box& b : boxes) {
        SDL_Rect r{b.x, b.y, b.w, b.h};
        SDL_FillRect(s, &r, SDL_MapRGBA(s->format, b.c.r, b.c.g, b.c.b, b.c.a));
    }
    IMG_SavePNG(s, file.string().c_str());
    SDL_FreeSurface(s);
}

// A PNG read back as RGBA pixels.
struct Picture {
    int w = 0, h = 0;
    std::vector<SDL_Color> px;
    explicit Picture(const std::string& file) {
        SDL_Surface* raw = IMG_Load(file.c_str());
        if (!raw) return;
        SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(raw);
        w = s->w;
        h = s->h;
        for (int y = 0; y < h; ++y) {
            const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
            for (int x = 0; x < w; ++x) px.push_back({row[4 * x], row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]});
        }
        SDL_FreeSurface(s);
    }
    SDL_Color at(int x, int y) const { return px[static_cast<size_t>(y * w + x)]; }
};

inline bool near(SDL_Color a, SDL_Color b, int tol = 12) {
    auto d = [](int p, int q) { return std::abs(p - q); };
    return d(a.r, b.r) <= tol && d(a.g, b.g) <= tol && d(a.b, b.b) <= tol;
}

}  // namespace sdltest
