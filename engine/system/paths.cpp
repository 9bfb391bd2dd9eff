#include "engine/system/paths.h"

#include <cstdlib>

#include "engine/system/platform_os.h"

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

std::filesystem::path absoluteOrEmpty(const char* value) {
    if (!value || !*value) return {};
    std::filesystem::path p(value);
    return p.is_absolute() ? p.lexically_normal() : std::filesystem::path();
}
}  // namespace

UserDirs userDirs(const std::function<const char*(const char*)>& getenv, const std::filesystem::path& accountHome) {
    UserDirs d;
    d.home = absoluteOrEmpty(getenv("HOME"));
    d.homeFromEnvironment = !d.home.empty();
    if (d.home.empty() && accountHome.is_absolute()) d.home = accountHome.lexically_normal();
    struct Base {
        const char* variable;
        const char* underHome;
        std::filesystem::path UserDirs::*dir;
    };
    for (const Base& b :
         {Base{"XDG_DATA_HOME", ".local/share", &UserDirs::data}, Base{"XDG_CONFIG_HOME", ".config", &UserDirs::config},
          Base{"XDG_STATE_HOME", ".local/state", &UserDirs::state}}) {
        std::filesystem::path dir = absoluteOrEmpty(getenv(b.variable));
        if (dir.empty() && !d.home.empty()) dir = d.home / b.underHome;
        d.*b.dir = dir;
    }
    return d;
}

UserDirs userDirs() {
    // The account's entry only when HOME does not say: looking it up loads
    // the system's name services, a noticeable part of the start-up.
    auto getenv = [](const char* name) { return std::getenv(name); };
    const bool homeSet = !absoluteOrEmpty(getenv("HOME")).empty();
    return userDirs(getenv, homeSet ? std::filesystem::path() : accountHomeDir());
}

std::filesystem::path defaultDocumentsDir() {
    std::filesystem::path data = userDirs().data;
    return data.empty() ? data : data / "zubzubs";
}

std::filesystem::path documentsDir() {
    Paths& p = paths();
    if (p.documents.empty()) p.documents = defaultDocumentsDir();
    if (p.documents.empty()) p.documents = os::makeUniqueTempDir("zubzubs-data");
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

std::filesystem::path resourcePath(std::string_view relative) {
    return resourceDir() / std::filesystem::path(relative);
}

}  // namespace eng
