#include "screens/mainView.h"

#include <array>
#include <functional>
#include <string>

#include "app/audio_channels.h"
#include "app/globals.h"
#include "app/screens.h"
#include "engine/engine.h"
#include "engine/native/native.h"
#include "engine/system/log.h"
#include "engine/system/settings.h"
#include "game/gameView.h"

namespace mainView {
namespace {

constexpr uint32_t kFanTimeMs = 200;
constexpr uint32_t kSettingsGuardMs = 100;
// Unfolded x of ranking, help, social, free apps, more games, on a 640-wide frame.
constexpr std::array<float, 5> kFanX = {202, 299, 396, 493, 590};
enum Fan { Ranking, Help, Social, FreeApps, MoreGames };

struct State {
    eng::Ref<eng::Group> group;
    eng::Ref<ui::Button> soundOnButton, soundOffButton, settings;
    std::array<eng::Ref<ui::Button>, 5> fan;
    bool fanOpen = false;
};
State& state() {
    static State s;
    return s;
}

float W() { return eng::display().contentWidth(); }
float H() { return eng::display().contentHeight(); }

// A button that acts on release only.
ui::Button& button(const char* src, const char* over, float size, float x, float y, std::function<void()> onRelease) {
    ui::ButtonOptions o;
    o.defaultSrc = src;
    if (over) o.overSrc = over;
    o.defaultX = o.defaultY = size;
    o.overX = o.overY = size;
    o.x = x;
    o.y = y;
    o.onEvent = [onRelease = std::move(onRelease)](const ui::ButtonEvent& e) {
        if (e.phase == "release") onRelease();
    };
    return ui::newButton(state().group.get(), std::move(o));
}

// Menu-type screens build the next screen first, then remove their own group.
void leave() {
    State& s = state();
    if (eng::Group* g = s.group.get()) {
        eng::timers().cancelOwnedBy(g->handle());
        eng::tweens().cancelOwnedBy(g->handle());
        g->removeSelf();
    }
    s = State{};
}

void notBuilt(const char* module) { eng::log(std::string("[mainView] ") + module + " is not built yet"); }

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

void moveFan(float x, std::function<void()> afterGuard) {
    State& s = state();
    eng::Group* g = s.group.get();
    if (!g) return;
    ui::removeButtonEventListener(s.settings.get());
    for (size_t i = 0; i < s.fan.size(); ++i) {
        eng::TweenSpec t;
        t.x = x < 0 ? kFanX[i] / 640 * W() : x;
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
        moveFan(-1, [] { ui::addButtonEventListener(state().settings.get()); });
    } else {
        s.fanOpen = false;
        moveFan(88.0f / 640 * W(), [] {
            // Halfway through the slide the ease-out has them close to home: hide them now.
            for (auto& f : state().fan)
                if (auto* b = f.get()) b->isVisible = false;
            ui::addButtonEventListener(state().settings.get());
        });
    }
}

void play() {
    eng::audio().play(eng::audio().load(channels::kStartSound), channels::kClick);
    gameView::new_();
    leave();
}

}  // namespace

void new_() {
    reset();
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
    const float settingsX = 88.0f / 640 * w, settingsY = 798.0f / 960 * h;

    s.soundOnButton = button("assets/btn_music.png", nullptr, 44.5f, 582.0f / 640 * w, 56.0f / 960 * h, switchSoundOff);
    button("assets/btn_movie.png", "assets/btn_movie_1.png", 60, 88.0f / 640 * w, 40,
           [] { eng::playVideo("music/movies.mov", false); });
    s.soundOffButton = button("assets/btn_music_1.png", nullptr, 44.5f, 582.0f / 640 * w, 56.0f / 960 * h, switchSoundOn);

    {
        ui::ButtonOptions o;
        o.defaultSrc = "assets/main_play.png";
        o.overSrc = "assets/main_play_1.png";
        o.defaultX = o.overX = 122.5f;
        o.defaultY = o.overY = 121.5f;
        o.x = w / 2 + 2;
        o.y = h / 2 + 60;
        o.onEvent = [](const ui::ButtonEvent& e) {
            if (e.phase == "release") play();
        };
        ui::newButton(&g, std::move(o));
    }
    {
        ui::ButtonOptions o;
        o.defaultSrc = "assets/333_06.png";
        o.overSrc = "assets/333_08.png";
        o.defaultX = o.defaultY = 80;
        o.overX = o.overY = 60;
        o.x = 520.0f / 640 * w;
        o.y = 798.0f / 960 * h;
        o.onEvent = [](const ui::ButtonEvent& e) {
            if (e.phase != "release") return;
            channels::click();
            iAds::InterstitialAds::show("click_more_games");
        };
        ui::newButton(&g, std::move(o));
    }
    s.settings = button("assets/main_setting.png", "assets/main_setting_1.png", 60, settingsX, settingsY, toggleFan);
    button("assets/main_store.png", "assets/main_store_1.png", 60, settingsX, settingsY - 62, [] {
        channels::click();
        notBuilt("skillLevelUpView");
    });

    s.fan[Help] = button("assets/main_help.png", "assets/main_help_1.png", 44.5f, settingsX, settingsY, [] {
        channels::click();
        notBuilt("helpView");
    });
    s.fan[Ranking] = button("assets/main_ranking.png", "assets/main_ranking_1.png", 44.5f, settingsX, settingsY, [] {
        channels::click();
        notBuilt("rankingView");
    });
    s.fan[FreeApps] = button("assets/btn_freegame.png", "assets/btn_freegame_1.png", 44.5f, settingsX, settingsY, [] {
        channels::click();
        iAds::WallNet::AppWall::show();
    });
    s.fan[Social] = button("assets/main_facebook.png", "assets/main_facebook_1.png", 44.5f, settingsX, settingsY, [] {
        channels::click();
        eng::openURL(eng::setting("social.url", "https://www.facebook.com/zubzubsgame"));
    });
    s.fan[MoreGames] = button("assets/btn_moregames.png", "assets/btn_moregames_1.png", 44.5f, settingsX, settingsY, [] {
        channels::click();
        notBuilt("moreGameView");
    });

    showSoundSwitch(database::getSoundControl().state == "on");
    for (auto& f : s.fan) f->isVisible = false;

    app::setScreen("mainView");
}

void reset() { state() = State{}; }

}  // namespace mainView
