#pragma once
#include <filesystem>
#include <string>

namespace eng::headless {

// A fresh, empty, private directory under the system's temporary folder
// ("<prefix>-XXXXXX"); empty path when none could be made.
std::filesystem::path makeTempDir(const std::string& prefix);

// Removes a directory made above with all it holds; never throws.
void removeTempDir(const std::filesystem::path& dir);

}  // namespace eng::headless
