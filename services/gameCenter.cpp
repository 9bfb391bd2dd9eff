/*
 * Signs the player in to the score service of the current platform and forwards scores,
 * achievements and views to it. load opens the preferences and belongs before init, which stores
 * the two flags and starts the sign-in; its completion sets isLoggedToGC, which request and show
 * test before they pass anything on. On iOS and Google the sign-in goes through gcPlatform and
 * completes in a callback, while the desktop counts as signed in at once and keeps its scores in
 * localBoard.
 */
#include "services/gameCenter.h"

#include <cstdio>

#include "engine/native/native.h"
#include "engine/system/log.h"
#include "engine/system/platform.h"
#include "engine/system/settings.h"
#include "kernel/RuntimeEnvironment.h"
#include "progress/SafeData.h"
#include "services/gcPlatform.h"
#include "services/localBoard.h"
#include "services/record.h"

namespace gameCenter {
namespace {

using gcPlatform::Service;

enum class Platform { None, Ios, Google, Desktop };

constexpr const char* kQuestion =
    "Do you want to login to the Google Play Game Services for leaderboards and achievements?";

struct State {
    bool iosFlag = false, googleFlag = false;
    bool isLoggedToGC = false;
    bool signingIn = false;  // a sign-in waits for its completion
    eng::AlertId question = 0;
    // Two fields are used: "isInited" is set by the first Google init, "GGC" when the player
    // answers Yes to the question.
    std::optional<SafeData::Instance> prefs;  // nothing: the in-memory record below
    bool memoryIsInited = false, memoryGGC = false;
    bool loaded = false;
    services::CallRecord calls;
};
State& state() {
    static State s;
    return s;
}

Platform platform() {
    // The order decides if several conditions hold: iOS, then Google, then the desktop store. The
    // result is worked out anew at each call.
    if (RE.isIOS) return Platform::Ios;
    if (RE.isGoogle) return Platform::Google;
    if (eng::platformInfo().store == "desktop") return Platform::Desktop;
    return Platform::None;
}

bool pref(const char* field) {
    State& s = state();
    // In memory every name other than "isInited" reads the GGC flag. In the saved record a missing
    // field or one that is not a boolean counts as false.
    if (!s.prefs) return std::string(field) == "isInited" ? s.memoryIsInited : s.memoryGGC;
    const SafeData::Record& r = s.prefs->data();
    auto it = r.find(SafeData::Key(field));
    return it != r.end() && it->second.isBool() && it->second.boolean();
}

// Sets the field to true and saves; the in-memory record is never saved.
void setPref(const char* field) {
    State& s = state();
    if (!s.prefs) {
        (std::string(field) == "isInited" ? s.memoryIsInited : s.memoryGGC) = true;
        return;
    }
    s.prefs->data()[SafeData::Key(field)] = true;
    s.prefs->save();
}

std::string numberText(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.14g", v);
    return buf;
}

void printAnswer(const services::EventTable& event) {
    eng::log("requestCallback(event)");
    eng::log(services::dumpEvent(event));
}

void iosSignIn() {
    State& s = state();
    // While one sign-in is pending, a further init or show starts no second one. The callback
    // clears the flag on failure as well, so a later call can try again.
    if (s.signingIn) return;
    s.signingIn = true;
    gcPlatform::init(Service::GameCenter, [](bool ok, const std::string&) {
        state().signingIn = false;
        if (ok)
            state().isLoggedToGC = true;
        else
            eng::showAlert("Error", "Fail to login to Game Center.", {"OK"});
    });
}

void googleSignIn() {
    State& s = state();
    if (s.signingIn) return;
    s.signingIn = true;
    gcPlatform::init(Service::GooglePlay, [](bool ok, const std::string&) {
        state().signingIn = false;
        if (!ok) {
            eng::showAlert("Error", "Fail to login to Google Play game services.", {"OK"});
            return;
        }
        // Set before the login below has answered, so requests are let through without waiting for
        // it.
        state().isLoggedToGC = true;
        eng::log("[gameCenter] signed in to Google Play game services; logging in");
        gcPlatform::login(true, printAnswer);
    });
}

void googleSignInWithQuestion() {
    State& s = state();
    // An earlier Yes skips the question and signs in directly.
    if (pref("GGC")) {
        googleSignIn();
        return;
    }
    if (s.question) return;  // asked already; the answer is on its way
    s.question = eng::showAlert("", kQuestion, {"Yes", "No"}, [](int button) {
        state().question = 0;
        // After No, GGC stays false. As "isInited" is already set, later calls of init stay
        // silent, but show asks again.
        if (button != 1) return;
        setPref("GGC");
        googleSignIn();
    });
}

// Index 1 holds the iOS id and index 2 the Google id; index 0 is not read. The desktop prefers
// index 2: {"x", "a", ""} gives "a" on iOS and on the desktop, and nothing on Google.
std::optional<std::string> identifier(Platform p, const std::vector<std::string>& ids) {
    auto at = [&](size_t i) {
        return i < ids.size() && !ids[i].empty() ? std::optional<std::string>(ids[i]) : std::nullopt;
    };
    switch (p) {
        case Platform::Ios: return at(1);
        case Platform::Google: return at(2);
        case Platform::Desktop: return at(2) ? at(2) : at(1);
        case Platform::None: return std::nullopt;
    }
    return std::nullopt;
}

bool flagFor(Platform p) {
    const State& s = state();
    switch (p) {
        case Platform::Ios: return s.iosFlag;
        case Platform::Google: return s.googleFlag;
        case Platform::Desktop: return s.iosFlag || s.googleFlag;
        case Platform::None: return false;
    }
    return false;
}

Service serviceOf(Platform p) {
    return p == Platform::Ios ? Service::GameCenter : p == Platform::Google ? Service::GooglePlay : Service::Local;
}

nlohmann::ordered_json payloadOf(Platform p, const std::string& kind, const std::string& id,
                                 std::optional<double> value) {
    nlohmann::ordered_json inner;
    // A score of 5 for "a" becomes localPlayerScore with category "a" and value 5. An achievement
    // carries its value only on iOS, as percentComplete; elsewhere the value is dropped.
    if (kind == "setHighScore") {
        inner["category"] = id;
        if (value) inner["value"] = *value;
        return {{"localPlayerScore", inner}};
    }
    inner["identifier"] = id;
    if (p == Platform::Ios) {
        if (value) inner["percentComplete"] = *value;
        inner["showsCompletionBanner"] = true;
    }
    return {{"achievement", inner}};
}

}  // namespace

void load() {
    State& s = state();
    // Set before the file is opened, so dump reports the in-memory record also when opening fails.
    s.loaded = true;
    const std::string id = eng::setting("gameCenter.prefsId");
    try {
        SafeData::Loaded loaded = SafeData::create(id);
        if (loaded.valid) {
            s.prefs = loaded.instance;
            return;
        }
        eng::log("[gameCenter] the preferences file failed its check; going on without it");
        // With both flags true, a Google init signs in without asking. After the exception below
        // they stay false, so the question does come up.
        s.memoryIsInited = s.memoryGGC = true;
    } catch (const SafeData::ContractError& e) {
        // A bad id in the settings: remember nothing, as on a first launch.
        eng::log(std::string("[gameCenter] cannot open the preferences file: ") + e.what());
    }
}

void init(services::Flag iosFlag, services::Flag googleFlag) {
    State& s = state();
    s.iosFlag = iosFlag.isTrue();
    s.googleFlag = googleFlag.isTrue();
    s.calls.add(std::string("init ios=") + (s.iosFlag ? "true" : "false") +
                " google=" + (s.googleFlag ? "true" : "false"));
    switch (platform()) {
        case Platform::Ios:
            if (s.iosFlag) iosSignIn();
            break;
        case Platform::Google:
            if (!s.googleFlag) break;
            if (!pref("isInited")) {
                // Stored before the question is answered, so a player who quits while it is open
                // is not asked by init at the next start if the preferences are saved.
                setPref("isInited");
                googleSignInWithQuestion();
            } else if (pref("GGC")) {
                googleSignInWithQuestion();
            }
            break;
        case Platform::Desktop:
            if (!s.iosFlag && !s.googleFlag) break;
            // No callback is involved here, so request and show work as soon as init returns.
            s.isLoggedToGC = true;
            eng::log("[gameCenter] the desktop keeps its scores on this machine: signed in to the local board");
            break;
        case Platform::None: break;
    }
}

void request(const std::string& kind, const std::vector<std::string>& ids, std::optional<double> value,
             Listener listener) {
    State& s = state();
    const Platform p = platform();
    auto id = identifier(p, ids);
    // A request without an id, flag or sign-in is dropped silently and its listener is not called,
    // so a caller must not wait for an answer. Since init does not clear isLoggedToGC, the flag
    // test is what stops requests after an init with false flags.
    if (!id || !flagFor(p) || !s.isLoggedToGC) return;
    eng::log("[gameCenter] request " + kind + " " + *id + " " + (value ? numberText(*value) : std::string("nil")));
    if (kind != "setHighScore" && kind != "unlockAchievement") return;
    s.calls.add("request " + kind + " " + *id);
    // A desktop score without a value is not put on the board, yet the request below is still
    // sent.
    if (p == Platform::Desktop && kind == "setHighScore" && value) localBoard::submit(*id, *value);
    gcPlatform::request(serviceOf(p), kind, payloadOf(p, kind, *id, value),
                        [kind, listener = std::move(listener)](const services::EventTable& answer) {
                            eng::log("----- " + kind + " -----");
                            printAnswer(answer);
                            eng::log("----- " + kind + " -----");
                            if (listener) listener(answer);
                        });
}

void show(const std::string& view) {
    State& s = state();
    if (view != "leaderboards" && view != "achievements" && view != "friendRequest") {
        eng::log("error, unknown game center request.");
        return;
    }
    const Platform p = platform();
    // Without a sign-in the call only starts one where the flag allows it. The view is not
    // remembered, so show has to be called again afterwards.
    if (!s.isLoggedToGC) {
        if (p == Platform::Ios && s.iosFlag)
            iosSignIn();
        else if (p == Platform::Google && s.googleFlag)
            googleSignInWithQuestion();
        return;
    }
    s.calls.add("show " + view);
    if (p != Platform::Desktop) {
        gcPlatform::show(serviceOf(p), view);
    } else if (view == "leaderboards") {
        localBoard::open();
    } else {
        eng::log("[gameCenter] the desktop has no " + view + " view");
    }
}

bool isLoggedToGC() { return state().isLoggedToGC; }

nlohmann::json dump() {
    const State& s = state();
    nlohmann::json board = nlohmann::json::array();
    for (const localBoard::Score& sc : localBoard::scores())
        board.push_back({{"board", sc.board}, {"value", sc.value}, {"at", sc.at}});
    // The inMemory entry is false before load and turns true when load ends without a preferences
    // instance.
    return {
        {"flags", {{"ios", s.iosFlag}, {"google", s.googleFlag}}},
        {"isLoggedToGC", s.isLoggedToGC},
        {"preferences", {{"isInited", pref("isInited")}, {"GGC", pref("GGC")}, {"inMemory", s.loaded && !s.prefs}}},
        {"calls", s.calls.calls},
        {"platform", gcPlatform::dump()},
        {"board", {{"open", localBoard::isOpen()}, {"scores", board}}},
    };
}

void reset() {
    State& s = state();
    // The question has to be cancelled while its id is still known. The preferences instance is
    // then dropped without a save.
    if (s.question) eng::cancelAlert(s.question);
    s = State{};
    gcPlatform::reset();
    localBoard::reset();
}

// Covers the two modules that reset also resets. The fields are listed by hand, so a new one in
// State needs a test here.
bool atRest() {
    const State& s = state();
    return !s.iosFlag && !s.googleFlag && !s.isLoggedToGC && !s.signingIn && !s.question && !s.prefs &&
           !s.memoryIsInited && !s.memoryGGC && !s.loaded && s.calls.calls.empty() && gcPlatform::atRest() &&
           localBoard::atRest();
}

}  // namespace gameCenter
