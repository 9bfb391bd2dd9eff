#pragma once

// Advertising services the game reaches through its own native side.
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

// The game's short global name for the bridge.
namespace nps = NativePlugins;
