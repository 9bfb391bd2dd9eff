#pragma once
// Desktop stand-ins for the advertising network clients behind the facade's
// sections. A desktop has no advert networks: each client logs what a phone
// would show, keeps its caches empty and never opens anything on its own.
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace adClients {

// One client event: its fields in order.
using Event = std::vector<std::pair<std::string, std::string>>;
using Listener = std::function<void(const Event&)>;

namespace cacheNet {
void load();
void setAutoCache(bool on);
// Starts the client; its events go to the listener, each at a later tick.
void start(const std::string& appId, const std::string& appSignature, Listener listener);
void startSession(const std::string& appId, const std::string& appSignature);
bool hasCachedInterstitial();
bool hasCachedMoreApps();
void show(const std::string& location);  // "interstitial", "moreApps"
}  // namespace cacheNet

namespace wallNet {
void load();
void start(const std::string& apiKey);
void prepareAppWall();
void prepareInterstitial();
void showAppWall();
}  // namespace wallNet

// Every call the clients were asked, in order ("CacheNet start", ...).
const std::vector<std::string>& calls();
void reset();
// True when the clients are as at process start (the app reset's test).
bool atRest();

}  // namespace adClients
