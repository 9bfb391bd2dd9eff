#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace eng {

// Every input that reaches the game from outside it, in the automation's own
// words, for a recording: touches ("down X Y ID", "move", "up", "cancel"),
// keys ("key back down"), wheel turns ("wheel X Y DX DY"), alert answers
// ("alert N"), text edits ("type \"TEXT\""), submits, a click that focuses a
// text field ("focus X Y"), and "suspend", "resume", "lowmemory" and
// "notify JSON". What the game does by itself is never an input.
struct JournalEntry {
    uint64_t frame = 0;          // the engine frame it arrived in (or after)
    bool betweenFrames = false;  // after that frame's step, not inside its input pump
    std::string command;
};

// With no journal set (the default) nothing is formatted or kept.
void setInputJournal(std::function<void(const JournalEntry&)> journal);
bool inputJournalOn();
void journalInput(std::string command);

// Numbers as the journal writes them: a float's shortest exact text.
std::string journalNumber(float value);

// Held while a frame's input pump runs (stepFrame holds it).
class InputPumpScope {
public:
    InputPumpScope();
    ~InputPumpScope();
    InputPumpScope(const InputPumpScope&) = delete;
    InputPumpScope& operator=(const InputPumpScope&) = delete;
};

}  // namespace eng
