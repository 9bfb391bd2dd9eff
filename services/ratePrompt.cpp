/*
 * Decides on a play-again press whether the new run starts at once or an alert with three answers
 * comes first. playAgainCheck stores the raised count, then either calls startRun or moves it into
 * the alert's callback, where it waits for answered. The alert id in the shared state marks a
 * prompt as open: ask sets it, and an answer or dismiss puts it back to 0.
 */
#include "services/ratePrompt.h"

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <utility>

#include "engine/native/native.h"
#include "engine/system/clock.h"
#include "engine/system/log.h"
#include "engine/system/settings.h"
#include "progress/database.h"

namespace ratePrompt {
namespace {

constexpr int64_t kSecondsPerDay = 86400;
constexpr int64_t kLaterDays = 10;
constexpr const char* kReviewLink = "itms-apps://itunes.apple.com/app/id{id}?action=write-review";

struct State {
    eng::AlertId alert = 0;  // 0: no prompt open
    bool operator==(const State&) const = default;
};
State& state() {
    static State s;
    return s;
}

// The stored time is decimal text; anything else counts as never set.
int64_t secondsOf(const std::optional<std::string>& text) {
    // strtoll reports overflow only through errno, which it does not clear itself, so errno is set
    // to 0 before the call. The end pointer then turns down text such as "12x".
    if (!text || text->empty()) return 0;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text->c_str(), &end, 10);
    if (errno != 0 || end == text->c_str() || *end != '\0') {
        eng::log("[rankingView] the rate time \"" + *text + "\" is not a number; taken as 0");
        return 0;
    }
    return v;
}

// At 864000 seconds the ten days are over, at 863999 they are not. A time that was never set
// counts as 0, far in the past, so the prompt is due; a time in the future gives negative days and
// no prompt.
bool laterIsOver(const std::optional<std::string>& rateTime) {
    // In whole seconds on both sides, so a clock set back cannot overflow this.
    const long double days = (static_cast<long double>(eng::wallSeconds()) - secondsOf(rateTime)) / kSecondsPerDay;
    return days >= kLaterDays;
}

void answered(int button, const std::function<void()>& startRun) {
    // Cleared before startRun runs, or a check made from inside it would find a prompt still open
    // and do nothing.
    state().alert = 0;
    switch (button) {
        case 1: {
            std::string link = reviewLink();
            if (!link.empty()) eng::openURL(link);
            break;
        }
        case 2: database::setRatePass("true"); break;
        case 3: database::updateRateTime(eng::wallSeconds()); break;
        default: return;  // closed without an answer: the results screen stays
    }
    if (startRun) startRun();
}

void ask(std::function<void()> startRun) {
    // The button numbers in answered follow the order of this list, counted from 1, so the two
    // must change together.
    state().alert = eng::showAlert(kTitle, kMessage, {kRate, kNever, kLater},
                                   [startRun = std::move(startRun)](int button) { answered(button, startRun); });
}

bool schemeAllowed(const std::string& link) {
    for (const char* scheme : {"https://", "http://", "itms-apps://"})
        if (link.rfind(scheme, 0) == 0) return true;
    return false;
}

}  // namespace

void playAgainCheck(std::function<void()> startRun) {
    if (isOpen()) return;
    const database::RatePass rate = database::getRatePass();
    const int64_t oldCount = rate.rateTimes.value_or(0);
    // A damaged store may hold any count: it stops at the largest instead of wrapping.
    database::setRateTimes(oldCount < std::numeric_limits<int64_t>::max() ? oldCount + 1 : oldCount);

    // oldCount is the count before this press, so 2 and 30 stand for the third and the
    // thirty-first.
    bool prompt = false;
    if (rate.ratePass == "true")
        prompt = false;
    else if (rate.ratePass == "later")
        prompt = laterIsOver(rate.rateTime);
    else
        prompt = oldCount == 2 || oldCount == 30;

    if (prompt)
        ask(std::move(startRun));
    else if (startRun)
        startRun();
}

bool isOpen() { return state().alert != 0; }

void dismiss() {
    if (isOpen()) eng::cancelAlert(state().alert);
    state().alert = 0;
}

std::string reviewLink() {
    std::string link = eng::setting("store.reviewUrl", kReviewLink);
    const std::string id = std::to_string(eng::settingInt("store.appleId", 0));
    // The search goes on behind the inserted id, so each placeholder is replaced once and the loop
    // ends.
    for (size_t at = link.find("{id}"); at != std::string::npos; at = link.find("{id}", at + id.size()))
        link.replace(at, 4, id);
    if (!schemeAllowed(link)) {
        eng::log("[rankingView] the review link is not a store or web address; not opened");
        return {};
    }
    return link;
}

void reset() {
    dismiss();
    state() = State{};
}

bool atRest() { return state() == State{}; }

}  // namespace ratePrompt
