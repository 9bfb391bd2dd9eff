#include "engine/system/missing_files.h"

#include <set>

#include "engine/system/log.h"

namespace eng {
namespace {
std::set<std::string, std::less<>>& reported() {
    static std::set<std::string, std::less<>> s;
    return s;
}
}  // namespace

void logMissingOnce(std::string_view what, const std::string& file) {
    std::string key = std::string(what) + '\n' + file;
    if (!reported().insert(key).second) return;
    log("[" + std::string(what) + "] missing file: " + file);
}

void forgetMissingFiles() { reported().clear(); }

}  // namespace eng
