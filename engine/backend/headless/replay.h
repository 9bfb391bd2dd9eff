#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/system/input_journal.h"
#include "engine/system/platform.h"

namespace eng::headless {

// A recorded session: what it started from and every input with its frame.
// As text, one item a line ('#' starts a comment):
//
//   zubzubs-recording 1
//   seed 42
//   set model "iPhone"            the device, field by field over the desktop preset
//   file ovradatabase.db BASE64   the progress it started from, file by file
//   at 12 down 160 300 1          an input in frame 12's input pump
//   after 95 up 160 300 1         an input after frame 95's step (the player bot)
//   end 3600                      the last frame
//
// Inputs are the automation's own words (see eng::JournalEntry).
struct Recording {
    uint64_t seed = 0;
    PlatformInfo platform;
    struct File {
        std::string name;  // relative to the documents dir
        std::string bytes;
    };
    std::vector<File> files;
    std::vector<JournalEntry> inputs;  // in order
    uint64_t endFrame = 0;
};

std::optional<Recording> parseRecording(std::string_view text, std::string* why);
std::optional<Recording> readRecording(const std::filesystem::path& file, std::string* why);

// Writes a recording as it happens, a line at a time and flushed, so that
// a session that dies still leaves what it did. begin() takes the seed, the
// platform and the files of the documents dir; input() every journal entry.
class RecordingWriter {
public:
    bool open(const std::filesystem::path& file);
    void begin(uint64_t seed, const PlatformInfo& platform, const std::filesystem::path& documents);
    void input(const JournalEntry& entry);
    void end(uint64_t frame);
    bool isOpen() const { return out_.is_open(); }

private:
    void line(const std::string& text);
    std::ofstream out_;
    std::filesystem::path path_;
    bool begun_ = false, ended_ = false;
};

// Puts the recording's start in force: the platform and the seed, and its
// files in `documents` (which should be a fresh folder).
bool restoreRecordingStart(const Recording& recording, const std::filesystem::path& documents, std::string* why);

// Carries out one recorded input now, as the backend that took it did.
// False, with the reason, for a command that is not a recorded input.
bool applyRecordedInput(std::string_view command, std::string* why);

// The inputs of a recording, handed out frame by frame as a session reaches them.
class RecordingPlayer {
public:
    explicit RecordingPlayer(const Recording& r) : inputs_(r.inputs), end_(r.endFrame) {}
    // Those of `frame`, in its input pump (betweenFrames false) or after its step (true).
    void play(uint64_t frame, bool betweenFrames);
    bool done(uint64_t frame) const { return next_ >= inputs_.size() && frame >= end_; }
    uint64_t endFrame() const { return end_; }
    size_t failures() const { return failures_; }

private:
    std::vector<JournalEntry> inputs_;
    uint64_t end_ = 0;
    size_t next_ = 0, failures_ = 0;
};

}  // namespace eng::headless
