#include "engine/system/log.h"

#include <cstdio>

namespace eng {
namespace {
struct LogState {
    bool toStderr = true;
    bool recording = false;
    std::vector<std::string> lines;
};
LogState& state() {
    static LogState s;
    return s;
}
}  // namespace

void log(std::string_view line) {
    LogState& s = state();
    if (s.toStderr) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputc('\n', stderr);
    }
    if (s.recording) s.lines.emplace_back(line);
}

std::vector<std::string> takeLogLines() {
    std::vector<std::string> out;
    out.swap(state().lines);
    return out;
}

void setLogRecording(bool on) { state().recording = on; }
void setLogToStderr(bool on) { state().toStderr = on; }

}  // namespace eng
