/*
 * Reads and replaces whole files through the os layer and reports failure by return value; new
 * content reaches the target's name only after a complete temporary has been written.
 */
#include "engine/system/files.h"

#include <system_error>

#include "engine/system/platform_os.h"

namespace eng {

std::optional<std::string> readFile(const std::filesystem::path& path) {
    std::string out;
    if (!os::readRegularFile(path, out)) return std::nullopt;
    return out;
}

bool writeFileAtomic(const std::filesystem::path& path, std::string_view data) {
    if (path.filename().empty()) return false;
    std::filesystem::path dir = path.parent_path();
    // A bare name such as "save.json" has an empty parent path, which means the current folder.
    if (dir.empty()) dir = ".";
    std::filesystem::path temp = os::writeDurableTemp(dir, path.filename().string(), data);
    if (temp.empty()) return false;
    if (!os::replaceFile(temp, path)) {
        os::removeFile(temp, nullptr);
        return false;
    }
    os::syncFolder(dir);
    return true;
}

bool fileExists(const std::filesystem::path& path) {
    std::error_code ec;
    // The error_code overload makes a failed lookup count as absent instead of throwing.
    return std::filesystem::exists(path, ec);
}

bool removeFile(const std::filesystem::path& path, std::string* error) { return os::removeFile(path, error); }

}  // namespace eng
