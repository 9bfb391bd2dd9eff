#include "services/NativePlugins.h"

#include "services/googleCall.h"

// Fire-and-forget forwarding: the advertising facade decides beforehand
// whether a call is made at all.
namespace NativePlugins {

void load() {}

namespace PushNet {
void init() { googleCall::adsInit(); }
void showBanner360() { googleCall::ads("banner360"); }
void showSmartWall() { googleCall::ads("smartwall"); }
void cacheAds() { googleCall::ads("cache"); }
}  // namespace PushNet

}  // namespace NativePlugins
