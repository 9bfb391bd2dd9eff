#include "engine/system/log.h"

#include <cstdio>

#include "engine/system/system_state.h"

namespace eng {
namespace {
// Where lines go is chosen by whoever hosts the engine (the program, the
// harness, a test fixture) and outlives resetEngine(); the recorded lines
// themselves are engine state.
struct LogRouting {
    bool toStderr = true;
    bool recording = false;
};
LogRouting& routing() {
    static LogRouting r;
    return r;
}
}  // namespace

void log(std::string_view line) {
    const LogRouting& r = routing();
    if (r.toStderr) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputc('\n', stderr);
    }
    if (r.recording) systemState().logLines.emplace_back(line);
}

std::vector<std::string> takeLogLines() {
    std::vector<std::string> out;
    out.swap(systemState().logLines);
    return out;
}

void setLogRecording(bool on) { routing().recording = on; }
void setLogToStderr(bool on) { routing().toStderr = on; }

}  // namespace eng
