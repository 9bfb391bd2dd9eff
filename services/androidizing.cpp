#include "services/androidizing.h"

#include "engine/engine.h"
#include "engine/native/native.h"
#include "services/NativePlugins.h"
#include "services/iAds.h"
#include "services/localBoard.h"

namespace androidizing {
namespace {

struct State {
    eng::ListenerId listener = 0;
    eng::AlertId alert = 0;  // 0: no exit alert open
    bool operator==(const State&) const = default;
};
State& state() {
    static State s;
    return s;
}

void onClose(int button) {
    if (button > 0) {
        nps::PushNet::cacheAds();
        if (button == 2) eng::requestExit();
    }
    state().alert = 0;
}

bool onKey(const eng::KeyEvent& ev) {
    if (ev.keyName != "back" || ev.down) return false;
    // The desktop's leaderboard lies over the screens: back closes it first.
    if (localBoard::isOpen()) {
        localBoard::close();
        return true;
    }
    if (state().alert == 0) {
        iAds::InterstitialAds::show("game_exit");
        state().alert =
            eng::showAlert("Attention!", "Are you sure that you want to exit the game?", {"Return", "Exit"}, onClose);
    }
    // Handled even while the alert is open, so the system never closes the app by itself.
    return true;
}

}  // namespace

void load() {
    State& s = state();
    if (s.listener) eng::input().removeKeyListener(s.listener);
    s.listener = eng::input().addKeyListener(onKey);
}

bool alertOpen() { return state().alert != 0; }

void reset() {
    State& s = state();
    if (s.listener) eng::input().removeKeyListener(s.listener);
    if (s.alert) eng::cancelAlert(s.alert);
    s = State{};
}

bool atRest() { return state() == State{}; }

}  // namespace androidizing
