#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/scene.h"
#include "engine/system/handle.h"
#include "game/field.h"
#include "game/fieldObjects.h"
#include "game/kinds.h"
#include "game/movieclip.h"
#include "ui/ui.h"

// The state of the one run of the game screen, shared by the game's modules.
namespace gameView {

inline constexpr float kBaseDistance = 150;
inline constexpr float kReach = kBaseDistance + 30;      // at full ring size
inline constexpr float kChainStep = kBaseDistance - 30;  // the starting chain
inline constexpr int kTimerSlots = 10;
// Positions are sums of floats: a node scrolled onto the centre line may sit
// a hair above it, and must still count as on it.
inline constexpr float kCentreSlack = 0.01f;
inline bool aboveCentre(float y, float contentHeight) { return y < contentHeight / 2 - kCentreSlack; }
inline constexpr int kGuideSlot = 10;  // slots are numbered from 1

struct Skill {
    std::string skillname;
    int level = 0;
    bool operator==(const Skill&) const = default;
};

struct RunState {
    double height = 0;  // the score; kept between runs
    game::Mode mode = game::Mode::Normal;
    int autoJumps = 0;
    bool jumpLock = false;
    bool isPaused = false;
    bool pausedBySuspend = false;
    bool offerShowing = false;
    bool over = false;              // the countdown ran out: the offer or the game-over wait
    bool countdownStarted = false;  // this run's ring has begun to shrink once
    bool frozen = false;
    bool continued = false;
    eng::TweenId toolTween = 0;
    bool toolInterrupted = false;
    std::optional<game::Mode> activeTool;  // the running tool's colour; none once it ended
    uint64_t toolStartedAt = 0, pausedAt = 0;
    std::vector<uint64_t> toolElapsed;
    eng::TweenId countdownTween = 0;
    std::vector<Skill> skills;  // "yellow", "green", "blue", "purple", "alive"
    eng::Ref<movieclip::Anim> ring;
    eng::Ref<game::Plane> plane;
    std::array<eng::TimerId, kTimerSlots> timerSlots{};
    std::vector<eng::TimerId> slotPending;  // every slot timer not yet fired, of any slot

    eng::Ref<eng::Group> backGroup, nodeGroup, hudGroup, topGroup;
    game::Field field;

    eng::Ref<ui::Button> pauseButton;
    eng::Ref<eng::Text> scoreLabel;
    eng::Ref<eng::Image> guideWords, guideHand;
    eng::Ref<eng::Image> whaleOverlay;
    eng::Ref<eng::Rect> boltedLayer;  // the bolted tool's touch layer
    // The tools' own objects: the effect sprite (in hudGroup), and the bolted
    // tool's combo badge, label and count and its blinking tap guide.
    eng::Ref<eng::Sprite> toolEffect;
    eng::Ref<eng::Image> comboBadge, tapBoom, tapHand;
    eng::Ref<eng::Text> comboLabel;
    int comboCount = 0;
    eng::TimerId blinkTimer = 0;
    eng::ListenerId bombListener = 0, virusListener = 0;
    // Kept across runs, like the height: what the tools and the bombs did
    // since the process started (the autoplay bot's report).
    struct Tally {
        std::array<int, 4> tools{};  // starts of the sprint, bolted, freeze, whale of force
        int blasts = 0;              // blasts on the screen
        int burst = 0;               // nodes they burst
        bool operator==(const Tally&) const = default;
    } tally;

    eng::ListenerId frameListener = 0, musicListener = 0, planeRunListener = 0;
    eng::ListenerId systemListener = 0;
    eng::TimerId pulseTimer = 0;
    bool operator==(const RunState&) const = default;
};

// The run (the module's state).
RunState& run();
// The owner of run-wide timers and tweens: they end with the run's groups.
eng::Handle runOwner();

// The payload of "virusEvent".
struct VirusEvent {
    eng::Ref<game::Node> target;
};

// A one-shot delayed action of the run in slot n (1 to 10): the slot holds the
// latest timer of its kind and is emptied when that one fires. Pause, resume and
// the clean-up reach every pending one, older ones of the kind included; one
// started while the run is paused waits for the resume.
void slotTimer(int slot, uint32_t delayMs, std::function<void()> action);
void pauseSlotTimers();
void resumeSlotTimers();
void cancelSlotTimers();

}  // namespace gameView
