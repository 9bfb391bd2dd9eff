#include "engine/system/paths.h"

#include <cstdlib>

namespace eng {
namespace {
// Process configuration, not engine state: the program sets these from its
// command line and its own location before start, and a reset of the engine
// (a test starting the game afresh) must not lose them.
struct Paths {
    std::filesystem::path documents;
    std::filesystem::path resources;
};
Paths& paths() {
    static Paths p;
    return p;
}

std::filesystem::path defaultDocumentsDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "zubzubs";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "zubzubs";
    return std::filesystem::current_path() / "zubzubs-data";
}
}  // namespace

std::filesystem::path documentsDir() {
    Paths& p = paths();
    if (p.documents.empty()) p.documents = defaultDocumentsDir();
    return p.documents;
}

void setDocumentsDir(const std::filesystem::path& dir) { paths().documents = dir; }

std::filesystem::path resourceDir() {
    Paths& p = paths();
#ifdef ZZ_DEFAULT_RESOURCE_DIR
    if (p.resources.empty()) p.resources = ZZ_DEFAULT_RESOURCE_DIR;
#endif
    return p.resources;
}

void setResourceDir(const std::filesystem::path& dir) { paths().resources = dir; }

std::filesystem::path resourcePath(std::string_view relative) { return resourceDir() / std::filesystem::path(relative); }

}  // namespace eng
