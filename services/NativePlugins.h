#pragma once
#include <string>
#include <string_view>

// Advertising services the game reaches through its own native side: each
// operation forwards to the bridge object `googleCall` and returns nothing.
namespace NativePlugins {

// Nothing to set up; start-up calls it where the bridge is loaded.
void load();

namespace PushNet {
void init();
void showBanner360();
void showSmartWall();
void cacheAds();  // fetches adverts for later shows
}  // namespace PushNet

}  // namespace NativePlugins

// API keys of native services this game does not start: settings under
// "nativePluginParams", empty in this build.
namespace NativePluginParams {

std::string key(std::string_view service);

}  // namespace NativePluginParams

// The game's short global name for the bridge.
namespace nps = NativePlugins;
