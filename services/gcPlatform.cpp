/*
 * Plays the part of a phone's game services in memory: a call is appended to a JSON list, then its
 * answer is built in a closure and handed to later(), which posts it to the event thread. The list
 * and the one-shot failure switch share one State, while the epoch counter stands apart so that
 * reset can outdate answers still waiting. show() has no answer, only a record and a log line.
 */
#include "services/gcPlatform.h"

#include <cstdint>

#include "engine/system/event_thread.h"
#include "engine/system/log.h"

namespace gcPlatform {
namespace {

struct State {
    bool failNext = false;
    nlohmann::json calls = nlohmann::json::array();
};
State& state() {
    static State s;
    return s;
}
// Bumped by reset, so an answer posted before it is dropped.
uint64_t& epoch() {
    static uint64_t e = 0;
    return e;
}

// The epoch is copied when the answer is posted and compared when it runs. An answer posted at
// epoch 0 finds epoch 1 after a reset, so its callback is not called at all.
void later(std::function<void()> fn) {
    eng::postToEventThread([fn = std::move(fn), at = epoch()] {
        if (at == epoch()) fn();
    });
}

// Declared ahead because toTable and toValue call each other for nested objects.
services::EventValue toValue(const nlohmann::ordered_json& j);

services::EventTablePtr toTable(const nlohmann::ordered_json& j) {
    auto t = services::newEventTable();
    for (auto it = j.begin(); it != j.end(); ++it) t->set(it.key(), toValue(it.value()));
    return t;
}

services::EventValue toValue(const nlohmann::ordered_json& j) {
    if (j.is_boolean()) return j.get<bool>();
    if (j.is_number()) return j.get<double>();
    if (j.is_string()) return j.get<std::string>();
    if (j.is_object()) return toTable(j);
    // Arrays and null have no branch of their own and arrive as JSON text, so [1,2] becomes the
    // string "[1,2]".
    return j.dump();
}

}  // namespace

const char* serviceName(Service s) {
    switch (s) {
        case Service::GameCenter: return "gamecenter";
        case Service::GooglePlay: return "google";
        case Service::Local: return "local";
    }
    return "";
}

void init(Service s, Completion done) {
    State& st = state();
    const bool ok = !st.failNext;
    // Cleared as soon as it is read, so one request to fail spoils one sign-in. The outcome is
    // fixed here, not when the answer runs.
    st.failNext = false;
    st.calls.push_back({{"call", "init"}, {"service", serviceName(s)}, {"ok", ok}});
    eng::log(std::string("[gcPlatform] init ") + serviceName(s) + (ok ? ": signed in" : ": sign-in fails"));
    later([done = std::move(done), ok] {
        if (done) done(ok, ok ? std::string() : std::string("sign-in failed"));
    });
}

void login(bool userInitiated, Answer answer) {
    state().calls.push_back({{"call", "login"}, {"userInitiated", userInitiated}});
    later([answer = std::move(answer)] {
        auto data =
            services::newEventTable({{"playerId", std::string("local-player")}, {"alias", std::string("Player")}});
        auto event = services::newEventTable({{"type", std::string("login")}, {"isError", false}, {"data", data}});
        if (answer) answer(*event);
    });
}

void request(Service s, const std::string& kind, const nlohmann::ordered_json& payload, Answer answer) {
    state().calls.push_back({{"call", "request"}, {"service", serviceName(s)}, {"kind", kind}, {"payload", payload}});
    later([answer = std::move(answer), kind, payload] {
        auto event = services::newEventTable({{"type", kind}, {"isError", false}});
        // Only the first member travels back: {"a": {"b": 1}, "c": 2} answers with the table b =
        // 1. An empty payload has no first member, so the event then carries no data.
        if (!payload.empty()) event->set("data", toValue(payload.begin().value()));
        if (answer) answer(*event);
    });
}

void show(Service s, const std::string& view) {
    state().calls.push_back({{"call", "show"}, {"service", serviceName(s)}, {"view", view}});
    eng::log(std::string("[gcPlatform] a phone would show the ") + serviceName(s) + " " + view + " view here");
}

void failNextSignIn(bool fail) { state().failNext = fail; }

nlohmann::json dump() { return state().calls; }

void reset() {
    state() = State{};
    // Kept outside State, or the line above would set it back to 0 and let old answers through.
    ++epoch();
}

bool atRest() { return !state().failNext && state().calls.empty(); }

}  // namespace gcPlatform
