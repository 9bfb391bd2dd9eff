#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// Every log line of the game goes through here. The desktop build prints to
// stderr; the headless build also records the lines for `dump log`.
void log(std::string_view line);

// Recorded lines since the last take (headless and tests).
std::vector<std::string> takeLogLines();
void setLogRecording(bool on);
void setLogToStderr(bool on);

}  // namespace eng
