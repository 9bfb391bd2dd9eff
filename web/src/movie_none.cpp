// No movie player in the page: FFmpeg is not there. A movie asked for ends at
// once (the backend says why in the log) and the game goes on.
#include <memory>
#include <string>

#include "engine/backend/sdl/movie.h"

namespace eng::sdl {

struct Movie::Impl {
    std::string error;
};

std::unique_ptr<Movie> Movie::open(const std::string&, SDL_Renderer*, std::string& error) {
    error = "the browser build has no movie player";
    return nullptr;
}

Movie::Movie(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Movie::~Movie() = default;
bool Movie::update(uint64_t) { return false; }
void Movie::draw(SDL_Renderer*) const {}
int Movie::width() const { return 0; }
int Movie::height() const { return 0; }
uint32_t Movie::lengthMs() const { return 0; }
int64_t Movie::pictureMs() const { return -1; }
uint32_t Movie::soundMs() const { return 0; }
const std::string& Movie::error() const { return impl_->error; }
const std::string& Movie::soundError() const { return impl_->error; }

}  // namespace eng::sdl
