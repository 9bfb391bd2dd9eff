#pragma once
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/system/handle.h"

namespace eng {

// ---- Alerts: a title, a message and buttons, answered asynchronously.
struct Alert {
    AlertId id = 0;
    std::string title, message;
    std::vector<std::string> buttons;
};
// onClose gets the 1-based index of the pressed button, or 0 when the alert
// was closed some other way (cancelAlert).
AlertId showAlert(std::string title, std::string message, std::vector<std::string> buttons,
                  std::function<void(int buttonIndex)> onClose = {});
void cancelAlert(AlertId id);
// Presses button `index` (1-based) of an open alert; the backend's click and
// the automation's `alert N` both come here. False when no such alert/button.
bool answerAlert(AlertId id, int index);
const std::vector<Alert>& openAlerts();  // oldest first; the last is on top

// ---- Links. http and https go to the desktop browser (no shell involved);
// other schemes are logged only. The backend hears of every link asked for
// (the headless one records them). Returns true when handed on.
bool openURL(const std::string& url);

// ---- Full-screen video; onEnd runs when it finishes or is skipped.
void playVideo(const std::string& file, bool showControls, std::function<void()> onEnd = {});

// ---- Recorded stand-ins for phone services.
void setIdleTimer(bool enabled);
bool idleTimerEnabled();
void setStatusBarHidden(bool hidden);
bool statusBarHidden();
void setIconBadge(int number);
int iconBadge();

struct LocalNotification {
    std::string alert;
    int badge = 0;
    nlohmann::json custom;  // the custom data
    uint64_t fireAtMs = 0;
};
// Schedules a notification `delayMs` from now; on the desktop it is
// delivered to the notification listeners when it comes due.
uint64_t scheduleNotification(uint64_t delayMs, LocalNotification n);
void cancelAllNotifications();
const std::vector<LocalNotification>& scheduledNotifications();
ListenerId addNotificationListener(std::function<bool(const LocalNotification&)> fn);
void removeNotificationListener(ListenerId id);
void deliverNotification(const LocalNotification& n);

// The launch arguments: a notification the app was opened from, if any.
struct LaunchArgs {
    bool hasNotification = false;
    LocalNotification notification;
};
const LaunchArgs& launchArgs();
void setLaunchArgs(const LaunchArgs& args);

// ---- Ends the app: the main loop leaves after the exit notification.
void requestExit();
bool exitRequested();

// Per-frame upkeep (due notifications); the engine calls it.
void updateNative(uint64_t nowMs);
// Puts alerts, stand-ins, notifications, the launch arguments and the text
// field focus back as at process start (resetEngine() does it too).
void resetNative();

}  // namespace eng
