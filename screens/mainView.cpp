#include "screens/mainView.h"

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "engine/engine.h"
#include "engine/native/native.h"
#include "engine/system/log.h"
#include "engine/system/settings.h"
#include "kernel/RuntimeEnvironment.h"
#include "kernel/audio_channels.h"
#include "kernel/globals.h"
#include "kernel/screens.h"
#include "progress/database.h"
#include "services/iAds.h"
#include "ui/autoscreen.h"
#include "ui/teardown.h"
#include "ui/ui.h"

namespace mainView {
namespace {

constexpr uint32_t kFanTimeMs = 200;
constexpr uint32_t kSettingsGuardMs = 100;
// Unfolded x of ranking, help, social, free apps, more games, on a 640-wide frame.
constexpr std::array<float, 5> kFanX = {202, 299, 396, 493, 590};
constexpr float kSettingsX = 88;
enum Fan { Ranking, Help, Social, FreeApps, MoreGames };

struct State {
    eng::Ref<eng::Group> group;
    eng::Ref<ui::Button> soundOnButton, soundOffButton, settings;
    std::array<eng::Ref<ui::Button>, 5> fan;
    bool fanOpen = false;
    bool operator==(const State&) const = default;
};
State& state() {
    static State s;
    return s;
}

// The notice that progress is not kept shows once a session, not at every visit.
constexpr uint32_t kNoticeMs = 4000, kNoticeFadeMs = 500;
bool& noticeShown() {
    static bool shown = false;
    return shown;
}

float W() { return eng::display().contentWidth(); }
float H() { return eng::display().contentHeight(); }

struct Size {
    float w, h;
};

// A button that acts on release only. The pressed look has the normal size unless told.
ui::Button& button(const char* src, const char* over, Size size, eng::Point at, std::function<void()> onRelease,
                   std::optional<Size> overSize = {}) {
    ui::ButtonOptions o;
    o.defaultSrc = src;
    o.defaultX = size.w;
    o.defaultY = size.h;
    if (over) o.overSrc = over;
    o.overX = overSize ? overSize->w : size.w;
    o.overY = overSize ? overSize->h : size.h;
    o.x = at.x;
    o.y = at.y;
    o.onEvent = [onRelease = std::move(onRelease)](const ui::ButtonEvent& e) {
        if (e.phase == ui::ButtonPhase::Release) onRelease();
    };
    return ui::newButton(state().group.get(), std::move(o));
}

// "Progress can't be saved this time": a few seconds over the foot of the
// menu, drawn only, so every touch goes through to what lies beneath.
void showUnsavedNotice(eng::Group& g) {
    const std::string why = database::unavailableReason();
    if (why.empty() || noticeShown()) return;
    noticeShown() = true;
    eng::logWarning("[mainView] Progress can't be saved this time: " + why);
    eng::Group& notice = eng::scene().newGroup(&g);
    eng::Rect& back = eng::scene().newRect(&notice, W() / 2, H() - 34, W() - 16, 30);
    back.fill = {0.05f, 0.08f, 0.16f, 0.85f};
    eng::Text& text = eng::scene().newText(&notice, "Progress can't be saved this time: see the log", W() / 2, H() - 34,
                                           eng::Font::Bold, 11);
    text.color = {1, 1, 1, 1};
    eng::timers().after(
        kNoticeMs,
        [h = notice.handle(), owner = g.handle()] {
            eng::TweenSpec fade;
            fade.alpha = 0;
            fade.timeMs = kNoticeFadeMs;
            fade.owner = owner;
            fade.onComplete = [h] {
                if (auto* n = eng::scene().resolve(h)) n->removeSelf();
            };
            eng::tweens().to(h, std::move(fade));
        },
        g.handle());
}

// Menu-type screens build the next screen first, then remove their own group.
void leave() {
    State& s = state();
    ui::tearDown(s.group.get());
    s = State{};
}

void showSoundSwitch(bool on) {
    State& s = state();
    if (auto* b = s.soundOnButton.get()) b->isVisible = on;
    if (auto* b = s.soundOffButton.get()) b->isVisible = !on;
}

void switchSoundOff() {
    channels::click();
    channels::soundOff();  // also cuts the click just started
    showSoundSwitch(false);
}

void switchSoundOn() {
    channels::click();
    channels::soundOn();
    // The game tunes on channel 1 keep their place; otherwise the menu music is back.
    if (!eng::audio().isPlaying(channels::kGameTrack)) channels::startMenuMusic();
    showSoundSwitch(true);
}

// Slides the fan out to its places, or home onto the settings button.
void moveFan(bool out, std::function<void()> afterGuard) {
    State& s = state();
    eng::Group* g = s.group.get();
    if (!g) return;
    ui::removeButtonEventListener(s.settings.get());
    for (size_t i = 0; i < s.fan.size(); ++i) {
        eng::TweenSpec t;
        t.x = (out ? kFanX[i] : kSettingsX) / 640 * W();
        t.timeMs = kFanTimeMs;
        t.easing = eng::Easing::OutExpo;
        t.owner = g->handle();
        eng::tweens().to(s.fan[i].handle(), std::move(t));
    }
    // Ignore the settings button until the fan has mostly moved, so a quick
    // second press does not turn it back mid-flight.
    eng::timers().after(kSettingsGuardMs, std::move(afterGuard), g->handle());
}

void toggleFan() {
    State& s = state();
    channels::click();
    if (!s.fanOpen) {
        iAds::InterstitialAds::show("click_settings");
        s.fanOpen = true;
        for (size_t i = 0; i < s.fan.size(); ++i) {
            // On Android the more-games button moves with the others but stays hidden.
            if (auto* b = s.fan[i].get()) b->isVisible = !(i == MoreGames && RE.isAndroid);
        }
        moveFan(true, [] { ui::addButtonEventListener(state().settings.get()); });
    } else {
        s.fanOpen = false;
        moveFan(false, [] {
            // Halfway through the slide the ease-out has them close to home: hide them now.
            for (auto& f : state().fan)
                if (auto* b = f.get()) b->isVisible = false;
            ui::addButtonEventListener(state().settings.get());
        });
    }
}

void play() {
    channels::click(channels::kStartSound);
    screens::open("gameView");
    leave();
}

}  // namespace

void new_() {
    state() = State{};
    State& s = state();
    // Whatever the sound setting: switched off, the volumes are still 0.
    channels::startMenuMusic();

    eng::Group& g = eng::scene().newGroup();
    s.group = g;
    s.fanOpen = false;
    eng::Image& bg = as::newImage(&g, "assets/main_bg.png", 384.0f, 568.0f);
    bg.x = W() / 2;
    bg.y = H() / 2;

    const float w = W(), h = H();
    const eng::Point soundAt{582.0f / 640 * w, 56.0f / 960 * h};
    const eng::Point settingsAt{kSettingsX / 640 * w, 798.0f / 960 * h};
    const Size small{44.5f, 44.5f}, square{60, 60};
    auto clickThen = [](std::function<void()> fn) {
        return [fn = std::move(fn)] {
            channels::click();
            fn();
        };
    };

    s.soundOnButton = button("assets/btn_music.png", nullptr, small, soundAt, switchSoundOff);
    button("assets/btn_movie.png", "assets/btn_movie_1.png", square, {kSettingsX / 640 * w, 40},
           [] { eng::playVideo("music/movies.mov", false); });
    s.soundOffButton = button("assets/btn_music_1.png", nullptr, small, soundAt, switchSoundOn);
    button("assets/main_play.png", "assets/main_play_1.png", {122.5f, 121.5f}, {w / 2 + 2, h / 2 + 60}, play);
    button("assets/333_06.png", "assets/333_08.png", {80, 80}, {520.0f / 640 * w, 798.0f / 960 * h},
           clickThen([] { iAds::InterstitialAds::show("click_more_games"); }), Size{60, 60});
    s.settings = button("assets/main_setting.png", "assets/main_setting_1.png", square, settingsAt, toggleFan);
    button("assets/main_store.png", "assets/main_store_1.png", square, {settingsAt.x, settingsAt.y - 62}, clickThen([] {
               if (screens::open("skillLevelUpView")) leave();
           }));

    // The fan lies folded on the settings button, above it in drawing order.
    s.fan[Help] = button("assets/main_help.png", "assets/main_help_1.png", small, settingsAt, clickThen([] {
                             if (screens::open("helpView")) leave();
                         }));
    s.fan[Ranking] = button("assets/main_ranking.png", "assets/main_ranking_1.png", small, settingsAt, clickThen([] {
                                if (screens::open("rankingView", {"main", 0})) leave();
                            }));
    s.fan[FreeApps] = button("assets/btn_freegame.png", "assets/btn_freegame_1.png", small, settingsAt,
                             clickThen([] { iAds::WallNet::AppWall::show(); }));
    s.fan[Social] =
        button("assets/main_facebook.png", "assets/main_facebook_1.png", small, settingsAt,
               clickThen([] { eng::openURL(eng::setting("social.url", "https://www.facebook.com/zubzubsgame")); }));
    s.fan[MoreGames] =
        button("assets/btn_moregames.png", "assets/btn_moregames_1.png", small, settingsAt, clickThen([] {
                   if (screens::open("moreGameView")) leave();
               }));

    showSoundSwitch(database::getSoundControl().state == "on");
    for (auto& f : s.fan) f->isVisible = false;
    showUnsavedNotice(g);

    screens::setScreen("mainView");
}

void reset() {
    state() = State{};
    noticeShown() = false;
}

bool atRest() { return state() == State{} && !noticeShown(); }

}  // namespace mainView
