#pragma once
#include "services/flag.h"

// Starts the advertising sections the game uses.
namespace initAds {

// Loading: the test flag off, then CacheNet with its ids (settings),
// BannerAds (PushNet through the bridge, on every store) and WallNet. The
// bridge must be loaded first.
void load();
// A boolean goes to the global advert switch; anything else is ignored.
void init(services::Flag flag);

}  // namespace initAds
