#pragma once
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/backend/headless/app_hooks.h"
#include "engine/backend/headless/headless_backend.h"

namespace eng::headless {

// The automation protocol: one command line in, exactly one JSON answer out
// ({"ok":true,...} or {"ok":false,"error":"..."}). Nothing a script sends can
// end the process: bad commands answer ok:false and the session goes on.
//
// Time is virtual and moves only here: tick k runs at floor(k * 1000 / 60) ms.
// Input commands (touches, keys, system notifications, alert answers, typing)
// are queued on the backend and delivered by one tick.
class AutomationSession {
public:
    explicit AutomationSession(HeadlessBackend& backend, AppHooks hooks = {});

    nlohmann::ordered_json run(std::string_view line);
    // run() as one line of JSON (no newline).
    std::string answer(std::string_view line);
    // Answers every command of the stream, one line each, until it ends or
    // the session finishes. Blank lines and lines starting with '#' are skipped.
    // At the end of the stream the exit notification is sent.
    void runStream(std::istream& in, std::ostream& out);

    // Advances virtual time by ms, running every tick that falls due.
    void advance(uint64_t ms);
    void tick();  // the next tick, whatever the time
    uint64_t nowMs() const { return elapsedMs_; }
    uint64_t frames() const { return frame_; }

    // The start-up: display set-up, the game's start (which seeds), the start notification.
    void startGame();
    bool started() const { return started_; }
    // The exit notification (once); the session then takes no more commands.
    void finish();
    bool finished() const { return finished_; }

    // The player bot runs after every tick.
    void setAutoplay(bool on) { autoplay_ = on; }

    HeadlessBackend& backend() { return backend_; }
    const AppHooks& hooks() const { return hooks_; }

    static constexpr uint64_t kMaxWaitMs = 3600000;

private:
    struct Args;
    using Handler = nlohmann::ordered_json (AutomationSession::*)(Args&);
    struct Command {
        const char* name;
        const char* usage;
        Handler handler;
    };
    static const Command kCommands[];

    void runTick();
    // Queues an input event and runs the tick that delivers it.
    void deliver(std::function<void()> event);

    nlohmann::ordered_json cmdSeed(Args&);
    nlohmann::ordered_json cmdDevice(Args&);
    nlohmann::ordered_json cmdSet(Args&);
    nlohmann::ordered_json cmdDatadir(Args&);
    nlohmann::ordered_json cmdHttpReply(Args&);
    nlohmann::ordered_json cmdHttpFail(Args&);
    nlohmann::ordered_json cmdLaunchNotification(Args&);
    nlohmann::ordered_json cmdStart(Args&);
    nlohmann::ordered_json cmdWait(Args&);
    nlohmann::ordered_json cmdDown(Args&);
    nlohmann::ordered_json cmdMove(Args&);
    nlohmann::ordered_json cmdUp(Args&);
    nlohmann::ordered_json cmdCancel(Args&);
    nlohmann::ordered_json cmdTap(Args&);
    nlohmann::ordered_json cmdTapImage(Args&);
    nlohmann::ordered_json cmdTapText(Args&);
    nlohmann::ordered_json cmdKey(Args&);
    nlohmann::ordered_json cmdWheel(Args&);
    nlohmann::ordered_json cmdSuspend(Args&);
    nlohmann::ordered_json cmdResume(Args&);
    nlohmann::ordered_json cmdExit(Args&);
    nlohmann::ordered_json cmdLowMemory(Args&);
    nlohmann::ordered_json cmdNotify(Args&);
    nlohmann::ordered_json cmdAlert(Args&);
    nlohmann::ordered_json cmdType(Args&);
    nlohmann::ordered_json cmdSubmit(Args&);
    nlohmann::ordered_json cmdDump(Args&);
    nlohmann::ordered_json cmdScreenshot(Args&);
    nlohmann::ordered_json cmdQuit(Args&);
    nlohmann::ordered_json cmdHelp(Args&);

    nlohmann::ordered_json touchPhase(Args&, int phase);
    nlohmann::ordered_json system(Args&, int event);
    nlohmann::ordered_json tapAt(float x, float y);

    HeadlessBackend& backend_;
    AppHooks hooks_;
    uint64_t frame_ = 0;
    uint64_t elapsedMs_ = 0;
    bool started_ = false;
    bool finished_ = false;
    bool exitSent_ = false;  // the exit notification went out
    bool autoplay_ = false;
};

}  // namespace eng::headless
