#pragma once
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// Info: what the game and its services say as they go. Warning: something
// the player may want to know (a missing file, progress that is not kept).
// Error: something did not work at all.
enum class LogLevel { Info, Warning, Error };

// Every log line of the game goes through here. Lines at or above the
// threshold are printed to stderr; the headless build also records every
// line for `dump log`, whatever its level.
void log(std::string_view line, LogLevel level = LogLevel::Info);
inline void logWarning(std::string_view line) { log(line, LogLevel::Warning); }
inline void logError(std::string_view line) { log(line, LogLevel::Error); }

// Recorded lines since the last take (headless and tests).
std::vector<std::string> takeLogLines();
void setLogRecording(bool on);
void setLogToStderr(bool on);
// The lowest level printed to stderr (default: Info, every line).
void setLogThreshold(LogLevel level);
LogLevel logThreshold();
// Where printed lines go instead of stderr (nullptr: stderr again); for a
// host that points the process's stderr elsewhere for a while. Not owned.
void setLogStream(std::FILE* stream);
// Every line, whatever its level, is also appended to this file (truncated
// when set); an empty path stops it. False when the file cannot be opened.
bool setLogFile(const std::filesystem::path& path);

}  // namespace eng
