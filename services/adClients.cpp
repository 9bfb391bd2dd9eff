/*
 * Stands in for two advertising clients by recording and logging the calls they get. Both share
 * one State and report through note; the only thing that flows back to the game is the failure
 * event of cacheNet::show, which send posts to the event thread for the listener given to start. A
 * reset replaces the State and advances the epoch, so events still queued from before it come to
 * nothing.
 */
#include "services/adClients.h"

#include <cctype>
#include <cstdint>

#include "engine/system/event_thread.h"
#include "engine/system/log.h"
#include "services/record.h"

namespace adClients {
namespace {

struct State {
    bool cacheNetLoaded = false;
    bool autoCache = false;
    bool cacheNetStarted = false;
    Listener listener;
    bool wallNetLoaded = false;
    bool wallNetStarted = false;
    services::CallRecord record;
};
State& state() {
    static State s;
    return s;
}
// Bumped by reset, so an event posted before it is dropped.
uint64_t& epoch() {
    static uint64_t e = 0;
    return e;
}

bool isHex(const std::string& s, size_t digits) {
    if (s.size() != digits) return false;
    // The unsigned type matters: std::isxdigit is undefined for negative values, which a plain
    // char above 127 may become.
    for (unsigned char c : s)
        if (!std::isxdigit(c)) return false;
    return true;
}

// Ids and keys are never written out: only whether they have their shape.
std::string shape(const std::string& value, size_t digits) {
    // With 24 digits expected, an empty value gives "none set", 24 hex characters give "24 hex
    // digits" and 23 give "not 24 hex digits".
    if (value.empty()) return "none set";
    return isHex(value, digits) ? std::to_string(digits) + " hex digits"
                                : "not " + std::to_string(digits) + " hex digits";
}

void note(const std::string& call, const std::string& line) {
    state().record.add(call);
    eng::log(line);
}

void send(Event event) {
    eng::postToEventThread([event = std::move(event), at = epoch()] {
        // Epoch and listener are read when the event is delivered, not when it is posted, so a
        // listener replaced in between gets the event in place of the old one.
        if (at != epoch() || !state().listener) return;
        Listener listener = state().listener;  // the listener may replace itself
        listener(event);
    });
}

}  // namespace

namespace cacheNet {

void load() {
    state().cacheNetLoaded = true;
    note("CacheNet load", "[CacheNet client] loaded (the desktop stand-in: no adverts, empty caches)");
}

void setAutoCache(bool on) {
    state().autoCache = on;
    note(std::string("CacheNet autoCache ") + (on ? "on" : "off"),
         std::string("[CacheNet client] automatic caching ") + (on ? "on" : "off"));
}

void start(const std::string& appId, const std::string& appSignature, Listener listener) {
    State& s = state();
    s.cacheNetStarted = true;
    s.listener = std::move(listener);
    note("CacheNet start",
         "[CacheNet client] started: app id " + shape(appId, 24) + ", app signature " + shape(appSignature, 40));
}

void startSession(const std::string& appId, const std::string& appSignature) {
    note("CacheNet startSession", "[CacheNet client] session started: app id " + shape(appId, 24) + ", app signature " +
                                      shape(appSignature, 40));
}

// Both answers stay false even after start, in line with the failure that show reports.
bool hasCachedInterstitial() { return false; }
bool hasCachedMoreApps() { return false; }

void show(const std::string& location) {
    note("CacheNet show " + location,
         "[CacheNet client] a phone would show its " + location + " page here; the desktop has none");
    // Before start the call is only noted. Afterwards show("moreApps") also posts an event with
    // the fields name, location and reason, in that order.
    if (state().cacheNetStarted)
        send({{"name", "didFailToShow"}, {"location", location}, {"reason", "no adverts on the desktop"}});
}

}  // namespace cacheNet

namespace wallNet {

void load() {
    state().wallNetLoaded = true;
    note("WallNet load", "[WallNet client] loaded (the desktop stand-in: no adverts)");
}

void start(const std::string& apiKey) {
    state().wallNetStarted = true;
    note("WallNet start", "[WallNet client] started: API key " + shape(apiKey, 32));
}

void prepareAppWall() { note("WallNet prepareAppWall", "[WallNet client] app wall prepared (empty)"); }
void prepareInterstitial() { note("WallNet prepareInterstitial", "[WallNet client] interstitial prepared (empty)"); }

void showAppWall() {
    note("WallNet showAppWall", "[WallNet client] a phone would show its app wall here; the desktop has none");
}

}  // namespace wallNet

// The reference is to the live record: it grows with later calls and is emptied by reset.
const std::vector<std::string>& calls() { return state().record.calls; }

void reset() {
    state() = State{};
    ++epoch();
}

bool atRest() {
    // Fields are tested one by one because std::function has no comparison with another function;
    // a field added to State must be added here too.
    const State& s = state();
    return !s.cacheNetLoaded && !s.autoCache && !s.cacheNetStarted && !s.listener && !s.wallNetLoaded &&
           !s.wallNetStarted && s.record.calls.empty();
}

}  // namespace adClients
