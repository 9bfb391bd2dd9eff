#pragma once
#include <string>
#include <string_view>

namespace eng {

// Logs "[<what>] missing file: <file>" the first time a file is found missing,
// so a screen that keeps asking for it does not flood the log.
void logMissingOnce(std::string_view what, const std::string& file);
void forgetMissingFiles();

}  // namespace eng
