#pragma once
#include <filesystem>
#include <string_view>

namespace eng {

// The writable per-user folder that persists across launches
// ($XDG_DATA_HOME/zubzubs, else ~/.local/share/zubzubs, or --data-dir).
std::filesystem::path documentsDir();
void setDocumentsDir(const std::filesystem::path& dir);

// The read-only folder that holds assets/ and music/.
std::filesystem::path resourceDir();
void setResourceDir(const std::filesystem::path& dir);

// "assets/main_play.png" -> <resourceDir>/assets/main_play.png
std::filesystem::path resourcePath(std::string_view relative);

}  // namespace eng
