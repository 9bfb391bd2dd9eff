/*
 * Points the process's stderr descriptor at a temporary file and gives the engine's log its own
 * stream on the real one, until take() undoes both and reads the file back.
 */
#include "engine/backend/sdl/quiet_stderr.h"

#include <unistd.h>

#include "engine/system/log.h"

namespace eng::sdl {

QuietStderr::QuietStderr() {
    std::fflush(stderr);
    scratch_ = std::tmpfile();
    saved_ = scratch_ ? dup(STDERR_FILENO) : -1;
    if (saved_ < 0) return;
    // The stream gets a duplicate of its own: fclose() closes its descriptor, while saved_ is
    // closed separately.
    real_ = fdopen(dup(saved_), "w");
    if (!real_ || dup2(fileno(scratch_), STDERR_FILENO) < 0) {
        if (real_) std::fclose(real_);
        real_ = nullptr;
        close(saved_);
        saved_ = -1;
        return;
    }
    eng::setLogStream(real_);
}

QuietStderr::~QuietStderr() { take(); }

std::string QuietStderr::take() {
    std::string text;
    if (saved_ >= 0) {
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        saved_ = -1;
        // The log must let go of real_ before it is closed.
        eng::setLogStream(nullptr);
        std::fclose(real_);
        real_ = nullptr;
    }
    if (scratch_) {
        std::rewind(scratch_);
        char buf[4096];
        size_t n = 0;
        while ((n = std::fread(buf, 1, sizeof buf, scratch_)) > 0 && text.size() < (1 << 16)) text.append(buf, n);
        std::fclose(scratch_);
        scratch_ = nullptr;
    }
    return text;
}

}  // namespace eng::sdl
