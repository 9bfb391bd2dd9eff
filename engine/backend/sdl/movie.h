#pragma once
#include <cstdint>
#include <memory>
#include <string>

struct SDL_Renderer;

namespace eng::sdl {

// A movie played full screen with FFmpeg (libavformat, libavcodec, libswscale,
// libswresample), which is opened at the first movie rather than linked, so
// start-up does not pay for it. The picture keeps the movie's own frame rate
// and is fitted to the window with black around it; the sound, if the movie
// has any, plays through SDL_mixer's music hook while the mixer's channels
// are paused, at the loudest volume the game's channels have.
class Movie {
public:
    // The movie ready at its first picture, or nullptr with the reason in
    // `error` (FFmpeg missing, a file that cannot be opened or decoded).
    static std::unique_ptr<Movie> open(const std::string& path, SDL_Renderer* renderer, std::string& error);
    ~Movie();
    Movie(const Movie&) = delete;
    Movie& operator=(const Movie&) = delete;

    // Shows the picture due `elapsedMs` after the start. False once the movie
    // is over, or when its picture stops decoding (the reason in error()).
    bool update(uint64_t elapsedMs);
    // The current picture fitted to the renderer's output, black around it.
    void draw(SDL_Renderer* renderer) const;

    int width() const;
    int height() const;
    uint32_t lengthMs() const;
    // When the picture on screen is due, in ms from the start; -1 before the first.
    int64_t pictureMs() const;
    // The sound decoded for the mixer, in ms; 0 without sound (or without a mixer).
    uint32_t soundMs() const;
    const std::string& error() const;
    // Why a movie with a sound track plays without it; empty when it does not.
    const std::string& soundError() const;

private:
    struct Impl;
    explicit Movie(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng::sdl
