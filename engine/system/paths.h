#pragma once
#include <filesystem>
#include <functional>
#include <string_view>

namespace eng {

// The per-user base folders by the XDG base-directory rules: a variable
// counts only when it holds an absolute path; otherwise the folder lies
// under the home folder, which is HOME when that is absolute, else the
// account's home from the system's user database.
struct UserDirs {
    std::filesystem::path home;  // empty: no usable home folder
    bool homeFromEnvironment = false;
    std::filesystem::path data, config, state;  // empty when neither a variable nor a home gives one
};
UserDirs userDirs(const std::function<const char*(const char*)>& getenv, const std::filesystem::path& accountHome);
UserDirs userDirs();  // this process's environment and account

// The writable per-user folder that persists across launches: what
// setDocumentsDir gave, else <data>/zubzubs of userDirs(), else a fresh
// private temporary folder (nothing then outlives the process's use of it).
std::filesystem::path documentsDir();
void setDocumentsDir(const std::filesystem::path& dir);
// <data>/zubzubs of userDirs(); empty when there is no such folder.
std::filesystem::path defaultDocumentsDir();

// The read-only folder that holds assets/ and music/.
std::filesystem::path resourceDir();
void setResourceDir(const std::filesystem::path& dir);

// "assets/main_play.png" -> <resourceDir>/assets/main_play.png
std::filesystem::path resourcePath(std::string_view relative);

}  // namespace eng
