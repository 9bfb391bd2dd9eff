/*
 * Starts the advert sections in a fixed order and passes a boolean to the global switch. Ids for
 * both platforms are read; CacheNet::init picks the pair.
 */
#include "services/initAds.h"

#include "engine/system/settings.h"
#include "services/iAds.h"

namespace initAds {

void load() {
    iAds::isTest(false);
    iAds::CacheNet::init(
        {{eng::setting("ads.cacheNet.ios.appId"), eng::setting("ads.cacheNet.ios.appSignature")},
         {eng::setting("ads.cacheNet.android.appId"), eng::setting("ads.cacheNet.android.appSignature")}});
    iAds::BannerAds::init();
    iAds::WallNet::init();
}

void init(services::Flag flag) {
    if (flag.value) iAds::activate(*flag.value);
}

}  // namespace initAds
