/*
 * Creates uniquely named temporary directories through the platform layer and deletes them
 * recursively, ignoring deletion errors and an empty path.
 */
#include "engine/backend/headless/temp_dir.h"

#include "engine/system/platform_os.h"

namespace eng::headless {

std::filesystem::path makeTempDir(const std::string& prefix) { return os::makeUniqueTempDir(prefix); }

void removeTempDir(const std::filesystem::path& dir) {
    if (dir.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace eng::headless
