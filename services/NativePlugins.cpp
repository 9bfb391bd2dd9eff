#include "services/NativePlugins.h"

#include "engine/system/settings.h"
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

namespace NativePluginParams {

std::string key(std::string_view service) { return eng::setting("nativePluginParams." + std::string(service)); }

}  // namespace NativePluginParams
