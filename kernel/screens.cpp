/*
 * Keeps a map from module names to entry functions, the name of the screen in front and an
 * optional overlay name, all in one static State. `open` only looks up and calls an entry; the
 * name in front changes through `setScreen`, which also clears the overlay, so an overlay has to
 * be set after its screen.
 */
#include "kernel/screens.h"

#include <map>

#include "engine/system/log.h"

namespace screens {
namespace {
struct State {
    std::map<std::string, Entry, std::less<>> entries;
    std::string screen;
    std::optional<std::string> overlay;
};
State& state() {
    static State s;
    return s;
}
}  // namespace

// A second registration under the same name replaces the first.
void add(const std::string& moduleName, Entry entry) { state().entries[moduleName] = std::move(entry); }

bool has(const std::string& moduleName) { return state().entries.count(moduleName) > 0; }

bool open(const std::string& moduleName, const Args& args) {
    auto it = state().entries.find(moduleName);
    // An entry registered as an empty function counts as missing, since calling it would throw.
    if (it == state().entries.end() || !it->second) {
        eng::log("[screens] no screen named " + moduleName);
        return false;
    }
    // A copy: the screen being built may register or replace entries.
    Entry entry = it->second;
    entry(args);
    return true;
}

void setScreen(std::string moduleName) {
    state().screen = std::move(moduleName);
    state().overlay.reset();  // an overlay never outlives the screen it lies on
}
const std::string& currentScreen() { return state().screen; }
void setOverlay(std::optional<std::string> moduleName) { state().overlay = std::move(moduleName); }
const std::optional<std::string>& currentOverlay() { return state().overlay; }

void reset() { state() = State{}; }
bool atRest() {
    const State& s = state();
    return s.entries.empty() && s.screen.empty() && !s.overlay;
}

}  // namespace screens
