#include "engine/system/log.h"

#include <cstdio>
#include <filesystem>

#include "engine/system/system_state.h"

namespace eng {
namespace {
// Where lines go is chosen by whoever hosts the engine (the program, the
// harness, a test fixture) and outlives resetEngine(); the recorded lines
// themselves are engine state.
struct LogRouting {
    bool toStderr = true;
    bool recording = false;
    LogLevel threshold = LogLevel::Info;
    std::FILE* stream = nullptr;  // nullptr: stderr
    std::FILE* file = nullptr;
};
LogRouting& routing() {
    static LogRouting r;
    return r;
}

void writeLine(std::FILE* f, std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), f);
    std::fputc('\n', f);
}
}  // namespace

void log(std::string_view line, LogLevel level) {
    const LogRouting& r = routing();
    if (r.toStderr && level >= r.threshold) writeLine(r.stream ? r.stream : stderr, line);
    if (r.file) {
        writeLine(r.file, line);
        std::fflush(r.file);  // the file is read after a crash too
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
void setLogThreshold(LogLevel level) { routing().threshold = level; }
LogLevel logThreshold() { return routing().threshold; }
void setLogStream(std::FILE* stream) { routing().stream = stream; }

bool setLogFile(const std::filesystem::path& path) {
    LogRouting& r = routing();
    if (r.file) std::fclose(r.file);
    r.file = nullptr;
    if (path.empty()) return true;
    // A new file in place of the last session's: emptying the old one in
    // place makes some file systems write it out first (ext4 does, on the
    // start-up path).
    std::error_code ec;
    std::filesystem::remove(path, ec);
    r.file = std::fopen(path.c_str(), "w");
    return r.file != nullptr;
}

}  // namespace eng
