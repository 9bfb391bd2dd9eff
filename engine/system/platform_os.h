#pragma once
#include <filesystem>
#include <string>
#include <string_view>

// The engine's one door to the operating system: every POSIX header and call
// of the engine core lies behind these plain functions. None of them throws.
namespace eng::os {

// The whole of a regular file; false when it is missing, not a regular file
// or unreadable.
bool readRegularFile(const std::filesystem::path& path, std::string& out);

// Writes data to a new file of its own in dir, named after `name`, and flushes
// it to the disk. Its path, or empty on failure (nothing is then left behind).
std::filesystem::path writeDurableTemp(const std::filesystem::path& dir, const std::string& name,
                                       std::string_view data);

// Renames from over to in one step: readers see the old file or the new one.
bool replaceFile(const std::filesystem::path& from, const std::filesystem::path& to);

// Flushes the folder's entries to the disk: a rename is durable only then.
void syncFolder(const std::filesystem::path& dir);

// Removes a file (never a folder); `error` gets the reason when it cannot.
bool removeFile(const std::filesystem::path& path, std::string* error);

// A new, empty folder of its own in the system's temporary folder, its name
// starting with prefix; empty on failure.
std::filesystem::path makeUniqueTempDir(const std::string& prefix);

}  // namespace eng::os

namespace eng {

// The folder that holds the running program; empty when unknown.
std::filesystem::path executableDir();

// The running user's home folder from the system's user database (not from
// HOME); empty when there is no entry or it is not an absolute path.
std::filesystem::path accountHomeDir();

}  // namespace eng
