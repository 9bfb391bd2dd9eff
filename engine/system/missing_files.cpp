/*
 * Remembers each reported pair in the system state's set and logs only when the insertion is new,
 * until forgetMissingFiles empties it.
 */
#include "engine/system/missing_files.h"

#include "engine/system/log.h"
#include "engine/system/system_state.h"

namespace eng {
namespace {
std::set<std::string, std::less<>>& reported() { return systemState().missingFiles; }
}  // namespace

void logMissingOnce(std::string_view what, const std::string& file) {
    // The newline keeps the pairs "ab", "c" and "a", "bc" from sharing a key.
    std::string key = std::string(what) + '\n' + file;
    if (!reported().insert(key).second) return;
    log("[" + std::string(what) + "] missing file: " + file);
}

void forgetMissingFiles() { reported().clear(); }

}  // namespace eng
