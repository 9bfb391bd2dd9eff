/*
 * Records a session through the engine's input journal and loads one back for replay. Call open(),
 * begin(), end() in that order: the last two do nothing unless open() succeeded.
 */
#include "app/recording.h"

#include "engine/backend/backend.h"
#include "engine/engine.h"
#include "engine/system/input_journal.h"
#include "engine/system/paths.h"
#include "engine/system/platform.h"
#include "engine/system/random.h"

namespace app {

bool Recorder::open(const std::filesystem::path& file) {
    if (!writer_.open(file)) return false;
    open_ = true;
    // The lambda holds this, so the Recorder must stay at its address until end() or the
    // destructor clears the journal.
    eng::setInputJournal([this](const eng::JournalEntry& e) { writer_.input(e); });
    return true;
}

void Recorder::begin() {
    if (!open_) return;
    // The start-up would seed from the clock; a recording needs to know the seed.
    if (!eng::seedOverride()) {
        // Set as the override, so the session runs on the very seed the file records; 0 without a
        // backend.
        eng::Backend* b = eng::backend();
        eng::setSeedOverride(b ? uint64_t(b->wallSeconds()) : 0);
    }
    writer_.begin(*eng::seedOverride(), eng::platformInfo(), eng::documentsDir());
}

void Recorder::end() {
    if (!open_) return;
    open_ = false;
    eng::setInputJournal(nullptr);
    writer_.end(eng::frameCount());
}

Recorder::~Recorder() {
    if (open_) eng::setInputJournal(nullptr);
}

std::optional<eng::headless::Recording> loadRecording(const std::filesystem::path& file,
                                                      const std::filesystem::path& dataDir, std::string* why) {
    std::optional<eng::headless::Recording> r = eng::headless::readRecording(file, why);
    // A recording that reads well but cannot be restored also gives nullopt, so no replay begins
    // from a wrong start.
    if (r && !eng::headless::restoreRecordingStart(*r, dataDir, why)) return std::nullopt;
    return r;
}

}  // namespace app
