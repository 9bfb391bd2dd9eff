#pragma once
#include <functional>
#include <string>

// The results screen's play-again check: it counts the presses in the
// progress store and, at fixed counts, asks the player to rate the game
// before the new run starts.
namespace ratePrompt {

inline constexpr const char* kTitle = "Rate the game";
inline constexpr const char* kMessage =
    "Enjoying Zub Zubs so far? If so, please rate the game with 5 stars in the App Store so we can keep the free "
    "updates coming.";
inline constexpr const char* kRate = "Yes, rate it!";
inline constexpr const char* kNever = "Don\xE2\x80\x99t ask again";  // a typographic apostrophe, U+2019
inline constexpr const char* kLater = "Remind me later";

// Counts the press; then runs `startRun` at once, or asks first and runs it
// after the player's answer. A prompt closed without an answer runs nothing.
// While a prompt is open a further check does nothing at all.
void playAgainCheck(std::function<void()> startRun);
bool isOpen();
// Closes an open prompt without an answer (its screen is leaving).
void dismiss();

// The store's review page for the game: the address from the settings with
// the store id in it, or nothing when it is not a link the store opens.
std::string reviewLink();

void reset();
// True when the module is as at process start (the app reset's test).
bool atRest();

}  // namespace ratePrompt
