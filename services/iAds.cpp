#include "services/iAds.h"

#include "engine/system/log.h"
#include "services/record.h"

namespace iAds {
namespace {

struct State {
    bool active = true;
    services::CallRecord record;
    bool operator==(const State&) const = default;
};
State& state() {
    static State s;
    return s;
}

void log(const std::string& level, const std::string& label, const std::string& text) {
    eng::log("[AD][" + level + "][" + label + "]" + text);
}

}  // namespace

namespace InterstitialAds {
void show(const std::string& placement) {
    log("INFO", "InterstitialAds", " show " + placement);
    state().record.add(placement);
}
}  // namespace InterstitialAds

namespace WallNet::AppWall {
void show() {
    log("INFO", "WallNet AppWall", " show");
    state().record.add("WallNet.AppWall");
}
}  // namespace WallNet::AppWall

bool activate(bool on) {
    log("WARNING", "AD", on ? " Is active." : " Is not active.");
    state().active = on;
    return on;
}

const std::vector<std::string>& requests() { return state().record.calls; }
void reset() { state() = State{}; }

bool atRest() { return state() == State{}; }

}  // namespace iAds
