#pragma once
#include <string>
#include <vector>

// The one doorway to adverts. Screens name the moment of play; the facade
// decides what is shown. Until the networks are wired in, every request is
// logged and recorded.
namespace iAds {

namespace InterstitialAds {
void show(const std::string& placement);
}  // namespace InterstitialAds

namespace WallNet::AppWall {
void show();
}  // namespace WallNet::AppWall

// The global advert switch; returns it.
bool activate(bool on);

// Every request in order: the placement name, or "WallNet.AppWall".
const std::vector<std::string>& requests();
void reset();
// True when the module is as at process start (the app reset's test).
bool atRest();

}  // namespace iAds
