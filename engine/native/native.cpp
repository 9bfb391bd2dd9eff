/*
 * Stands in for the platform's services: alerts, links, video, notifications and a few recorded
 * settings. Almost everything is kept in the single NativeState, while links and video go to the
 * backend if there is one. Showing an alert only records it; answerAlert() or cancelAlert() later
 * removes it and runs its callback. Scheduled notifications wait in a list until updateNative() is
 * called with a time at or past their due time, then go to the listeners.
 */
#include "engine/native/native.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "engine/backend/backend.h"
#include "engine/native/native_state.h"
#include "engine/system/clock.h"
#include "engine/system/event_thread.h"
#include "engine/system/input_journal.h"
#include "engine/system/log.h"
#include "engine/system/paths.h"
#include "engine/system/url.h"

namespace eng {
namespace {

NativeState& state() { return nativeState(); }

// Closes the alert and then reports `index` to its callback.
bool closeAlert(AlertId id, int index) {
    NativeState& s = state();
    auto it = std::find_if(s.alerts.begin(), s.alerts.end(), [id](const Alert& a) { return a.id == id; });
    if (it == s.alerts.end()) return false;
    size_t i = size_t(it - s.alerts.begin());
    // alertCallbacks runs parallel to alerts, so both lose the same index. This happens before the
    // call, so the callback may show or close alerts itself, and closing this id again just
    // returns false.
    std::function<void(int)> fn = std::move(s.alertCallbacks[i]);
    s.alerts.erase(it);
    s.alertCallbacks.erase(s.alertCallbacks.begin() + ptrdiff_t(i));
    if (fn) fn(index);
    return true;
}

// Gives the lower-cased text before the first colon, or an empty string if there is no colon or
// that text is not a valid scheme: "HTTPS:x" gives "https", "1x:y" gives nothing because a scheme
// starts with a letter.
std::string schemeOf(const std::string& url) {
    size_t colon = url.find(':');
    if (colon == std::string::npos) return {};
    std::string scheme = url.substr(0, colon);
    bool ok = !scheme.empty() && std::isalpha(static_cast<unsigned char>(scheme[0]));
    for (unsigned char c : scheme) ok = ok && (std::isalnum(c) || c == '+' || c == '-' || c == '.');
    if (!ok) return {};
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return scheme;
}

}  // namespace

AlertId showAlert(std::string title, std::string message, std::vector<std::string> buttons,
                  std::function<void(int buttonIndex)> onClose) {
    NativeState& s = state();
    // Without a button the alert could not be answered, since answerAlert() accepts only indexes
    // from 1 to the button count.
    if (buttons.empty()) buttons.push_back("OK");
    Alert a{s.nextAlert++, std::move(title), std::move(message), std::move(buttons)};
    s.alerts.push_back(std::move(a));
    s.alertCallbacks.push_back(std::move(onClose));
    return s.alerts.back().id;
}

void cancelAlert(AlertId id) { closeAlert(id, 0); }

bool answerAlert(AlertId id, int index) {
    NativeState& s = state();
    auto it = std::find_if(s.alerts.begin(), s.alerts.end(), [id](const Alert& a) { return a.id == id; });
    // Index 0 is refused here because callbacks take it to mean that the alert was cancelled.
    if (it == s.alerts.end() || index < 1 || size_t(index) > it->buttons.size()) return false;
    // Players and scripts answer the alert on top, which is what "alert N" replays.
    if (inputJournalOn() && id == s.alerts.back().id) journalInput("alert " + std::to_string(index));
    // Closing comes last: the test above needs the alert still in the list, and the callback may
    // journal input of its own, which belongs after this answer.
    return closeAlert(id, index);
}

const std::vector<Alert>& openAlerts() { return state().alerts; }

bool openURL(const std::string& url) {
    Backend* b = backend();
    // Told before the checks, so the backend also hears of links that are then refused.
    if (b) b->urlRequested(url);
    std::string scheme = schemeOf(url);
    if (scheme != "http" && scheme != "https") {
        log("[native] not opening " + (scheme.empty() ? std::string("unknown") : scheme) + " link");
        return false;
    }
    // The browser reads the link again: one that parsers could read two ways stays closed.
    std::optional<UrlParts> parts = parseUrl(url);
    if (!parts || parts->hasUserInfo) {
        log("[native] not opening a malformed " + scheme + " link");
        return false;
    }
    if (!b) {
        log("[native] no browser to open " + url);
        return false;
    }
    return b->openURL(url);
}

void playVideo(const std::string& file, bool showControls, std::function<void()> onEnd) {
    if (Backend* b = backend()) {
        b->playVideo(resourcePath(file).string(), showControls, std::move(onEnd));
        return;
    }
    log("[native] no video player for " + file);
    // The end is reported even though nothing played, so a caller that waits for onEnd can go on.
    if (onEnd) postToEventThread(std::move(onEnd));
}

void setIdleTimer(bool enabled) { state().idleTimer = enabled; }
bool idleTimerEnabled() { return state().idleTimer; }
void setStatusBarHidden(bool hidden) { state().statusBarHidden = hidden; }
bool statusBarHidden() { return state().statusBarHidden; }
void setIconBadge(int number) { state().badge = number; }
int iconBadge() { return state().badge; }

uint64_t scheduleNotification(uint64_t delayMs, LocalNotification n) {
    // Replaces any fireAtMs the caller filled in: at clock time 5000, a delay of 2000 comes due at
    // 7000.
    n.fireAtMs = nowMs() + delayMs;
    state().scheduled.push_back(std::move(n));
    return state().nextNotification++;
}

void cancelAllNotifications() { state().scheduled.clear(); }

const std::vector<LocalNotification>& scheduledNotifications() { return state().scheduled; }

ListenerId addNotificationListener(std::function<bool(const LocalNotification&)> fn) {
    return state().notificationListeners.add(std::move(fn));
}

void removeNotificationListener(ListenerId id) { state().notificationListeners.remove(id); }

// Listeners in order until one handles it.
void deliverNotification(const LocalNotification& n) { state().notificationListeners.run(n); }

const LaunchArgs& launchArgs() { return state().launch; }
void setLaunchArgs(const LaunchArgs& args) { state().launch = args; }

void requestExit() { state().exitRequested = true; }
bool exitRequested() { return state().exitRequested; }

void updateNative(uint64_t nowMs) {
    NativeState& s = state();
    if (s.scheduled.empty()) return;
    // Due ones leave the list before delivery: a listener may schedule more.
    std::vector<LocalNotification> due;
    // The index stays put after an erase because the next entry has moved into its place.
    // Notifications due in the same call are delivered in the order they were scheduled, not by
    // due time.
    for (size_t i = 0; i < s.scheduled.size();) {
        if (s.scheduled[i].fireAtMs <= nowMs) {
            due.push_back(std::move(s.scheduled[i]));
            s.scheduled.erase(s.scheduled.begin() + ptrdiff_t(i));
        } else {
            ++i;
        }
    }
    for (const LocalNotification& n : due) {
        // Set before delivery, so listeners see the new badge and may change it. A badge of 0
        // leaves the current number alone and does not clear it.
        if (n.badge != 0) s.badge = n.badge;
        deliverNotification(n);
    }
}

// Callbacks of alerts still open are dropped without being called. Ids start from 1 again, so an
// alert id kept from before may match a new alert.
void resetNative() { state() = NativeState{}; }

}  // namespace eng
