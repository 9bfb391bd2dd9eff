#pragma once

// Starts the advertising sections the game uses.
namespace initAds {

// Loading: the sections start (PushNet's banners through the bridge).
void load();
// A true flag switches adverts on.
void init(bool flag);

}  // namespace initAds
