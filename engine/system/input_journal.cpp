#include "engine/system/input_journal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/engine.h"

namespace eng {
namespace {
// Process configuration, like the log's routing: the program sets it before
// start and a reset of the engine keeps it.
struct Journal {
    std::function<void(const JournalEntry&)> sink;
    int pumping = 0;
};
Journal& journal() {
    static Journal j;
    return j;
}
}  // namespace

void setInputJournal(std::function<void(const JournalEntry&)> sink) { journal().sink = std::move(sink); }
bool inputJournalOn() { return static_cast<bool>(journal().sink); }

void journalInput(std::string command) {
    Journal& j = journal();
    if (!j.sink) return;
    j.sink(JournalEntry{frameCount(), j.pumping == 0, std::move(command)});
}

std::string journalNumber(float value) {
    // The fewest digits that read back as the same float (9 always do),
    // written out plainly where that is possible: "300", not "3e+02".
    char buf[32];
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(buf, nullptr) == value && (digits == 9 || !std::strchr(buf, 'e'))) break;
    }
    return buf;
}

InputPumpScope::InputPumpScope() { ++journal().pumping; }
InputPumpScope::~InputPumpScope() { --journal().pumping; }

}  // namespace eng
