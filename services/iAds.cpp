/*
 * Turns a placement name or a direct call on a section into calls on the advert clients, if the
 * switches allow. One State holds the switches, the started flags and two lists: requests for what
 * was asked and actions for what was carried out. InterstitialAds::show picks the network by store
 * and placement and leaves the CacheNet cases to that section, which makes its own checks.
 * CacheNet::init has to come before its show and moregames, and WallNet::init before the app wall,
 * or they are refused.
 */
#include "services/iAds.h"

#include "engine/system/log.h"
#include "engine/system/settings.h"
#include "kernel/RuntimeEnvironment.h"
#include "services/NativePlugins.h"
#include "services/adClients.h"
#include "services/record.h"

namespace iAds {
namespace {

// Sections begin switched on but not started. CacheNet and BannerAds have no format switch, so
// theirs stays true and dump() leaves it out.
struct Section {
    bool isInit = false;
    bool isActive = true;
    bool isActiveFormat = true;  // WallNet's isActiveAppWall, OfferNet's isActiveOfferWall
    bool operator==(const Section&) const = default;
};

struct State {
    bool active = true;
    // Three states: empty until isTest is given a boolean, then true or false.
    std::optional<bool> test;
    bool cacheNetClient = false;  // the handle CacheNet's init loads
    Section cacheNet, bannerAds, wallNet, offerNet;
    // The two lists differ when a placement is refused or has no advert: it is in requests but
    // adds nothing to actions.
    services::CallRecord requests, actions;
    bool operator==(const State&) const = default;
};
State& state() {
    static State s;
    return s;
}

void log(const std::string& level, const std::string& label, const std::string& text) {
    eng::log("[AD][" + level + "][" + label + "]" + text);
}

// The shared contract of every switch: a boolean prints the line (when there
// is a label) and sets it; the switch is returned either way.
bool toggle(bool& on, const services::Flag& flag, const char* label) {
    // An empty flag leaves the switch alone, which makes a call without an argument a plain read.
    // With false and the label "WallNet" the log gets "[AD][WARNING][WallNet] Is not active." and
    // the switch goes off; the line is printed even when the value does not change.
    if (flag.value) {
        if (label) log("WARNING", label, *flag.value ? " Is active." : " Is not active.");
        on = *flag.value;
    }
    return on;
}

void did(std::string action) { state().actions.add(std::move(action)); }

void printEvent(const adClients::Event& event) {
    for (const auto& [key, value] : event) eng::log(key + ":" + value);
}

}  // namespace

void isTest(services::Flag flag) { state().test = flag.value; }
std::optional<bool> testFlag() { return state().test; }

bool activate(services::Flag flag) { return toggle(state().active, flag, "AD"); }

namespace CacheNet {

bool init(const Ids& ids) {
    adClients::cacheNet::load();
    state().cacheNetClient = true;
    adClients::cacheNet::setAutoCache(true);
    // Only iOS takes the first pair; every other platform, the desktop included, starts with the
    // Android ids.
    const Pair& pair = RE.isIOS ? ids.ios : ids.android;
    adClients::cacheNet::start(pair.appId, pair.appSignature, printEvent);
    adClients::cacheNet::startSession(pair.appId, pair.appSignature);
    return true;
}

bool show() {
    State& s = state();
    // The switches are tested before the client, so a section that is switched off refuses without
    // an error line, while a missing client is logged.
    if (!s.cacheNet.isActive || !s.active) return false;
    if (!s.cacheNetClient) {
        log("ERROR", "CacheNet", " The client is not loaded: no interstitial.");
        return false;
    }
    eng::log(adClients::cacheNet::hasCachedInterstitial() ? "CacheNet: Loading Interstitial From Cache"
                                                          : "CacheNet: Loading Interstitial From Server");
    adClients::cacheNet::show("interstitial");
    did("CacheNet.show");
    return true;
}

// Looks at neither switch: after iAds::activate(false) this page still opens, while show() returns
// false. Only the client must be loaded.
bool moregames() {
    if (!state().cacheNetClient) {
        log("ERROR", "CacheNet", " The client is not loaded: no more-apps page.");
        return false;
    }
    eng::log(adClients::cacheNet::hasCachedMoreApps() ? "CacheNet: Loading MoreApps From Cache"
                                                      : "CacheNet: Loading MoreApps From Server");
    adClients::cacheNet::show("moreApps");
    did("CacheNet.moregames");
    return true;
}

bool activate(services::Flag flag) { return toggle(state().cacheNet.isActive, flag, nullptr); }

}  // namespace CacheNet

namespace BannerAds {

void init() {
    nps::PushNet::init();
    state().bannerAds.isInit = true;
    nps::PushNet::cacheAds();
    did("BannerAds.init");
}

bool isInited() { return state().bannerAds.isInit; }

}  // namespace BannerAds

namespace WallNet {

bool init() {
    adClients::wallNet::load();
    adClients::wallNet::start(eng::setting("ads.wallNet.apiKey"));
    adClients::wallNet::prepareAppWall();
    adClients::wallNet::prepareInterstitial();
    // AppWall::show refuses until this is set, after the client has its key and both formats are
    // being prepared.
    state().wallNet.isInit = true;
    did("WallNet.init");
    return true;
}

bool activate(services::Flag flag) { return toggle(state().wallNet.isActive, flag, "WallNet"); }
bool isInited() { return state().wallNet.isInit; }

namespace AppWall {
void show() {
    State& s = state();
    // Recorded before the checks, so a refused wall still counts as a request.
    s.requests.add("WallNet.AppWall");
    if (!s.wallNet.isActive || !s.wallNet.isActiveFormat || !s.wallNet.isInit) return;
    adClients::wallNet::showAppWall();
    did("WallNet.AppWall.show");
}
bool activate(services::Flag flag) { return toggle(state().wallNet.isActiveFormat, flag, "WallNet AppWall"); }
}  // namespace AppWall

}  // namespace WallNet

namespace OfferNet {

bool activate(services::Flag flag) { return toggle(state().offerNet.isActive, flag, "OfferNet"); }

namespace OfferWall {
void show() {
    const Section& s = state().offerNet;
    if (!s.isActive || !s.isActiveFormat || !s.isInit) return;
    did("OfferNet.OfferWall.show");  // unreachable while nothing starts the section
}
bool activate(services::Flag flag) { return toggle(state().offerNet.isActiveFormat, flag, "OfferNet OfferWall"); }
}  // namespace OfferWall

}  // namespace OfferNet

namespace InterstitialAds {

void show(const std::string& placement) {
    State& s = state();
    s.requests.add(placement);
    // This store never reaches the PushNet branches below. Launch and more games go to CacheNet,
    // and other placements are only logged. The global switch still holds for launch, because
    // CacheNet::show tests it.
    if (RE.isAmazon) {
        eng::log(placement);
        if (placement == "game_launch")
            CacheNet::show();
        else if (placement == "click_more_games")
            CacheNet::moregames();
        return;
    }
    // Has to stay above the test of the global switch: the more-apps page opens even with adverts
    // switched off.
    if (placement == "click_more_games") {
        CacheNet::moregames();
        return;
    }
    // From here the global switch decides. With it off, "game_exit" is in requests and nothing is
    // shown. With it on, names without a branch, such as "click_settings", are likewise only
    // recorded.
    if (!s.active) return;
    if (placement == "game_launch") {
        nps::PushNet::showBanner360();
        did("PushNet.showBanner360");
    } else if (placement == "game_result" || placement == "game_exit") {
        nps::PushNet::showSmartWall();
        did("PushNet.showSmartWall");
    } else if (placement == "pause_screen") {
        CacheNet::show();
    }
}

}  // namespace InterstitialAds

const std::vector<std::string>& requests() { return state().requests.calls; }
const std::vector<std::string>& actions() { return state().actions.calls; }

nlohmann::json dump() {
    const State& s = state();
    auto section = [](const Section& sec, const char* format) {
        nlohmann::json j = {{"isInit", sec.isInit}, {"isActive", sec.isActive}};
        // The format key appears only for sections that have such a switch, under that network's
        // own name for it.
        if (format) j[format] = sec.isActiveFormat;
        return j;
    };
    return {
        {"active", s.active},
        {"test", s.test ? nlohmann::json(*s.test) : nlohmann::json(nullptr)},
        {"requests", s.requests.calls},
        {"done", s.actions.calls},
        {"sections",
         {{"CacheNet", section(s.cacheNet, nullptr)},
          {"BannerAds", section(s.bannerAds, nullptr)},
          {"WallNet", section(s.wallNet, "isActiveAppWall")},
          {"OfferNet", section(s.offerNet, "isActiveOfferWall")}}},
        {"clients", adClients::calls()},
    };
}

void reset() {
    state() = State{};
    // The clients keep a call record of their own, which atRest() also tests, so both have to be
    // cleared.
    adClients::reset();
}

// The comparison covers the test flag too: after isTest(false) the module is not at rest, since
// false differs from unset.
bool atRest() { return state() == State{} && adClients::atRest(); }

}  // namespace iAds
