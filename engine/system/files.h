#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

// Whole-file read; nullopt when missing or unreadable. Never throws.
std::optional<std::string> readFile(const std::filesystem::path& path);

// Replaces the file atomically: a temporary in the same folder, fsync,
// rename over the old one, fsync of the folder. False on any failure
// (the old file is then untouched). Never throws.
bool writeFileAtomic(const std::filesystem::path& path, std::string_view data);

bool fileExists(const std::filesystem::path& path);
// True when the file was removed; `error` gets the reason otherwise.
bool removeFile(const std::filesystem::path& path, std::string* error = nullptr);

}  // namespace eng
