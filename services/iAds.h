#pragma once
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/flag.h"

// The one doorway to adverts. Each network client sits behind a section of
// its own; screens name the moment of play through InterstitialAds::show and
// the facade decides per store what is shown. Every switch lives in memory
// only, on from the start of each launch. Refused operations return quietly.
namespace iAds {

// The test flag: a boolean sets it, anything else unsets it.
void isTest(services::Flag flag = {});
std::optional<bool> testFlag();

// The global advert switch. A boolean prints the activation line and sets it;
// anything else changes nothing. Always returns the switch.
bool activate(services::Flag flag = {});

namespace InterstitialAds {
// "game_launch", "game_exit", "click_settings", "click_more_games",
// "pause_screen", "game_result", "click_play_again", "click_main_menu".
void show(const std::string& placement);
}  // namespace InterstitialAds

// A cached interstitial and a more-apps page.
namespace CacheNet {
struct Pair {
    std::string appId;         // 24 hex digits
    std::string appSignature;  // 40 hex digits
};
struct Ids {
    Pair ios, android;
};
bool init(const Ids& ids);
// True when it shows: needs the section and the global switch.
bool show();
bool moregames();
bool activate(services::Flag flag = {});
}  // namespace CacheNet

// Starts PushNet's banners through the plug-in bridge.
namespace BannerAds {
void init();
bool isInited();
}  // namespace BannerAds

// An app wall.
namespace WallNet {
bool init();  // with the WallNet API key (a setting)
bool activate(services::Flag flag = {});
bool isInited();
namespace AppWall {
void show();  // needs the section and this switch and a started section, not the global switch
bool activate(services::Flag flag = {});
}  // namespace AppWall
}  // namespace WallNet

// An offer wall. Nothing starts it, so its wall never shows.
namespace OfferNet {
bool activate(services::Flag flag = {});
namespace OfferWall {
void show();
bool activate(services::Flag flag = {});
}  // namespace OfferWall
}  // namespace OfferNet

// Every request in order: the placement name, or "WallNet.AppWall".
const std::vector<std::string>& requests();
// What the sections did, in order ("CacheNet.show", "PushNet.showSmartWall", ...).
const std::vector<std::string>& actions();
// The switches, the sections, the requests and what was done (`dump services`).
nlohmann::json dump();
void reset();
// True when the module is as at process start (the app reset's test).
bool atRest();

}  // namespace iAds
