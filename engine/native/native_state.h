#pragma once
#include <functional>
#include <vector>

#include "engine/native/native.h"
#include "engine/system/callback_list.h"
#include "engine/system/handle.h"

namespace eng {

// What the native stand-ins hold between calls. The one instance lives in the
// engine object, so resetEngine() puts it back; only engine files include this.
struct NativeState {
    std::vector<Alert> alerts;
    std::vector<std::function<void(int)>> alertCallbacks;  // beside `alerts`
    AlertId nextAlert = 1;
    bool idleTimer = true;
    bool statusBarHidden = false;
    int badge = 0;
    std::vector<LocalNotification> scheduled;
    CallbackList<bool(const LocalNotification&)> notificationListeners;
    uint64_t nextNotification = 1;
    LaunchArgs launch;
    bool exitRequested = false;
    Handle focusedTextField;
};

NativeState& nativeState();

}  // namespace eng
