/*
 * Compares the running version of the game with the one the store reports and turns the result
 * into an alert or a delayed notification. check starts the request, onReply parses and compares
 * the answer, and majorUpgrade or minorUpgrade then registers listeners that outlive the lookup.
 * These callbacks share one State, in which an id of zero means that nothing is registered or
 * open. A notification that launched the game is offered to handleNotification first, and if it is
 * accepted no lookup is made.
 */
#include "services/VersionControl.h"

#include <cstdint>

#include "engine/system/files.h"
#include "engine/system/http.h"
#include "engine/system/lifecycle.h"
#include "engine/system/log.h"
#include "engine/system/paths.h"
#include "engine/system/platform.h"
#include "engine/system/settings.h"
#include "kernel/RuntimeEnvironment.h"
#include "services/plist_reader.h"
#include "services/record.h"
#include "services/version_reply.h"

namespace VersionControl {
namespace {

constexpr const char* kTag = "[VersionControl]: ";
constexpr const char* kTitle = "Upgrade";
constexpr const char* kMajorMessage = "There's a major upgrade, you must upgrade now!";
constexpr const char* kMinorMessage = "There's a minor upgrade, you can upgrade now!";
constexpr uint64_t kNotifyAfterMs = 1000;
// 1 << 20 is 1,048,576 bytes; readAppVersion treats a longer Info.plist as one without a version.
constexpr size_t kMaxPlistBytes = 1 << 20;

// The defaulted comparison lets atRest check every field against a fresh State, so a new field is
// covered without further work. A new listener or alert id still needs its own release in reset.
struct State {
    std::optional<std::string> appVersion;
    std::optional<std::string> storeVersion;
    std::string verdict;  // the log line's level and verdict, once there is one
    std::string storeLink;
    eng::ListenerId resumeListener = 0;        // major: for the rest of the process
    eng::ListenerId suspendListener = 0;       // minor: until the next suspend
    eng::ListenerId notificationListener = 0;  // until the notification is handled
    eng::ListenerId awayListener = 0;          // keeps `away` while the handler waits
    bool away = false;                         // the game is suspended
    eng::AlertId alert = 0;                    // the open upgrade alert
    services::CallRecord record;
    bool operator==(const State&) const = default;
};
State& state() {
    static State s;
    return s;
}
// Bumped by reset, so a lookup answered after it is dropped.
uint64_t& epoch() {
    static uint64_t e = 0;
    return e;
}

void log(const std::string& text) { eng::log(kTag + text); }

bool handleNotification(const eng::LocalNotification& n);

void showUpgradeAlert() {
    State& s = state();
    if (s.alert) return;  // never two at once
    s.record.add("alert");
    // Buttons count from 1, so 1 is OK. The id is cleared first, which lets the next resume show
    // the alert again; with an empty link, OK merely closes it.
    s.alert = eng::showAlert(kTitle, kMajorMessage, {"OK"}, [](int button) {
        state().alert = 0;
        if (button == 1 && !state().storeLink.empty()) eng::openURL(state().storeLink);
    });
}

void majorUpgrade() {
    State& s = state();
    // The guard keeps a second major verdict from adding a second listener.
    if (!s.resumeListener)
        s.resumeListener = eng::lifecycle().add([](eng::SystemEvent e) {
            if (e == eng::SystemEvent::Resume) showUpgradeAlert();
        });
    showUpgradeAlert();
}

// The flag must fall together with its listener: a leftover true would have nothing to clear it on
// resume, and handleNotification would go on refusing.
void stopWatchingAway() {
    State& s = state();
    if (s.awayListener) eng::lifecycle().remove(s.awayListener);
    s.awayListener = 0;
    s.away = false;
}

void onSuspendForMinor(eng::SystemEvent e) {
    if (e != eng::SystemEvent::Suspend) return;
    State& s = state();
    // The listener removes itself, so one minor verdict leads to one scheduled notification, not
    // one per suspend.
    eng::lifecycle().remove(s.suspendListener);
    s.suspendListener = 0;
    // A notification that comes due while the game is away waits for the
    // player to open it; it reaches the game only then.
    s.away = true;
    // Follows later changes only; the suspend being handled now is recorded by the assignment
    // above.
    s.awayListener = eng::lifecycle().add([](eng::SystemEvent ev) {
        if (ev == eng::SystemEvent::Resume) state().away = false;
        if (ev == eng::SystemEvent::Suspend) state().away = true;
    });
    if (!s.notificationListener) s.notificationListener = eng::addNotificationListener(handleNotification);
    // Must come before scheduling, or the new notification would be cancelled with the old ones.
    eng::cancelAllNotifications();
    eng::LocalNotification n;
    n.alert = kMinorMessage;
    n.badge = 1;
    // The link travels inside the notification because handleNotification reads it from there,
    // also at a launch from the notification, when State holds no link yet.
    n.custom = {{"url", s.storeLink}};
    eng::scheduleNotification(kNotifyAfterMs, std::move(n));
    s.record.add("notification scheduled");
}

void minorUpgrade() {
    State& s = state();
    if (!s.suspendListener) s.suspendListener = eng::lifecycle().add(onSuspendForMinor);
}

// Accepts a notification whose custom data holds a link the game may open.
bool handleNotification(const eng::LocalNotification& n) {
    // The result says whether the notification was taken. On false the listeners, the badge and
    // the pending notifications stay as they were, and check goes on to the lookup.
    State& s = state();
    if (!n.custom.is_object() || !n.custom.contains("url")) return false;
    const nlohmann::json& url = n.custom["url"];
    if (!url.is_string() || !isOpenableLink(url.get_ref<const std::string&>())) {
        log("a notification's url is not a link the game opens; it is left alone.");
        return false;
    }
    // The listener stays registered here, so the same notification can be accepted when it is
    // delivered after a resume has cleared the flag.
    if (s.away) {
        s.record.add("notification came due while away");
        log("the upgrade notification waits for the player to open it.");
        return false;
    }
    // An accepted notification ends the minor path. At a launch from a notification both ids are
    // still zero, so nothing is removed and only the badge and the notifications are cleared.
    if (s.notificationListener) eng::removeNotificationListener(s.notificationListener);
    s.notificationListener = 0;
    stopWatchingAway();
    eng::cancelAllNotifications();
    eng::setIconBadge(0);
    s.record.add("notification opened");
    eng::openURL(url.get<std::string>());
    return true;
}

// Each early return keeps what was learned so far: a status of 404 stores nothing, while a
// readable reply stores the store version even if no verdict follows.
void onReply(const eng::HttpResponse& r) {
    State& s = state();
    if (r.isError || r.status < 200 || r.status > 299) {
        log("the store lookup failed (" + (r.isError ? r.error : "status " + std::to_string(r.status)) + ").");
        return;
    }
    LookupReply reply = parseLookupReply(r.body);
    if (!reply.release) {
        log("no store version: " + reply.problem + ".");
        return;
    }
    const StoreRelease& release = *reply.release;
    s.storeVersion = release.version;
    if (!s.appVersion) return;
    Triple app = versionTriple(*s.appVersion), store = versionTriple(release.version);
    if (app.empty() || store.empty()) return;
    // The link in the reply wins over the configured page. Whichever is chosen must pass the link
    // check; otherwise it is emptied and the verdict is still worked out.
    s.storeLink = release.trackViewUrl ? *release.trackViewUrl : eng::setting("versionCheck.storePage");
    if (!isOpenableLink(s.storeLink)) {
        log("the fallback store page is not a link the game opens; the upgrade leads nowhere.");
        s.storeLink.clear();
    }
    auto verdict = compareVersions(app, store);
    if (!verdict) return;
    s.verdict = std::string(levelName(verdict->level)) + (verdict->upgrade ? " Upgrade!" : " Downgrade?");
    log("[" + *s.appVersion + "][" + release.version + "] " + s.verdict);
    // A downgrade is logged and shown by dump but registers nothing.
    if (!verdict->upgrade) return;
    if (verdict->level == Level::Major)
        majorUpgrade();
    else
        minorUpgrade();
}

}  // namespace

std::optional<std::string> readAppVersion() {
    const std::string& platformVersion = eng::platformInfo().appVersion;
    if (!platformVersion.empty()) return platformVersion;
    if (!RE.isIOS) return std::nullopt;
    auto path = eng::resourcePath("Info.plist");
    auto text = eng::fileExists(path) ? eng::readFile(path) : std::nullopt;
    if (!text || text->size() > kMaxPlistBytes) return std::nullopt;
    auto version = plist::topLevelText(*text, "CFBundleVersion");
    if (!version || version->empty()) return std::nullopt;
    return version;
}

void check(long long storeId, const eng::LaunchArgs& launchArgs) {
    if (!RE.isIOS) {
        eng::log("[VersionControl]: Just for iOS.");
        return;
    }
    if (launchArgs.hasNotification && handleNotification(launchArgs.notification)) return;
    State& s = state();
    s.appVersion = readAppVersion();
    if (!s.appVersion) {
        log("there is no app version; the store is not asked.");
        return;
    }
    const std::string base = eng::setting("versionCheck.lookupUrl");
    if (base.empty()) {
        log("no lookup address is set; the store is not asked.");
        return;
    }
    s.record.add("lookup");
    // A store id of 123 gives the path "/lookup?id=123" with an empty body. The epoch is captured
    // now and compared when the reply arrives: a lookup sent at epoch 0 is ignored once reset has
    // made it 1.
    eng::httpRequest({"POST", base + "/lookup?id=" + std::to_string(storeId), ""},
                     [at = epoch()](const eng::HttpResponse& r) {
                         if (at == epoch()) onReply(r);
                     });
}

nlohmann::json dump() {
    const State& s = state();
    auto opt = [](const std::optional<std::string>& v) { return v ? nlohmann::json(*v) : nlohmann::json(nullptr); };
    return {
        {"appVersion", opt(s.appVersion)},
        {"storeVersion", opt(s.storeVersion)},
        {"verdict", s.verdict.empty() ? nlohmann::json(nullptr) : nlohmann::json(s.verdict)},
        {"storeLink", s.storeLink.empty() ? nlohmann::json(nullptr) : nlohmann::json(s.storeLink)},
        {"alertOnResume", s.resumeListener != 0},
        {"notifyOnSuspend", s.suspendListener != 0},
        {"notificationHandler", s.notificationListener != 0},
        {"done", s.record.calls},
    };
}

void reset() {
    // The ids have to be released before State is overwritten, since they are kept nowhere else.
    State& s = state();
    if (s.alert) eng::cancelAlert(s.alert);
    if (s.resumeListener) eng::lifecycle().remove(s.resumeListener);
    if (s.suspendListener) eng::lifecycle().remove(s.suspendListener);
    if (s.awayListener) eng::lifecycle().remove(s.awayListener);
    if (s.notificationListener) eng::removeNotificationListener(s.notificationListener);
    s = State{};
    ++epoch();
}

// The epoch is left out on purpose of the comparison: it keeps its count after reset, and the
// module is at rest all the same.
bool atRest() { return state() == State{}; }

}  // namespace VersionControl
