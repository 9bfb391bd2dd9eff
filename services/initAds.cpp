#include "services/initAds.h"

#include "services/NativePlugins.h"
#include "services/iAds.h"

namespace initAds {

void load() {
    // The banner section starts PushNet and has it cache its adverts at once.
    nps::PushNet::init();
    nps::PushNet::cacheAds();
}

void init(bool flag) { iAds::activate(flag); }

}  // namespace initAds
