#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "engine/backend/headless/replay.h"

// --record and --replay: a session's inputs written down as they come, and
// played back to the same state.
namespace app {

class Recorder {
public:
    // Starts the input journal into FILE; false when FILE cannot be written.
    bool open(const std::filesystem::path& file);
    // At start-up, before the game's own: the seed (one is chosen now when
    // none was given), the device and the progress the session starts from.
    void begin();
    // The last frame; the journal stops.
    void end();
    ~Recorder();

private:
    eng::headless::RecordingWriter writer_;
    bool open_ = false;
};

// Reads a recording and puts its start in force, its files in `dataDir`.
std::optional<eng::headless::Recording> loadRecording(const std::filesystem::path& file,
                                                      const std::filesystem::path& dataDir, std::string* why);

}  // namespace app
