#pragma once
#include <string>
#include <vector>

// The app's native side for PushNet adverts. A desktop has no PushNet, so
// each call is logged and recorded, and does nothing else.
namespace googleCall {

void adsInit();
void ads(const std::string& kind);  // "banner360", "smartwall", "cache"

// "adsInit", "ads banner360", ... in call order.
const std::vector<std::string>& calls();
void reset();
// True when the module is as at process start (the app reset's test).
bool atRest();

}  // namespace googleCall
