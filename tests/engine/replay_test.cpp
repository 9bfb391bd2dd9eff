/*
 * Checks the text format of recorded runs from both ends. A RecordingWriter stores the seed, the
 * platform, the data files and the inputs, and readRecording() must give them all back.
 * parseRecording() must refuse malformed text and say why, and applyRecordedInput() must refuse
 * commands that do not work as an input.
 */
#include <filesystem>
#include <fstream>

#include "engine/backend/headless/replay.h"
#include "tests/engine/engine_fixture.h"

namespace {

using eng::headless::Recording;
using enginetest::EngineTest;

class RecordingText : public EngineTest {};

TEST_F(RecordingText, WhatIsWrittenReadsBackWhole) {
    // The length is given because the text holds a zero byte, where a plain C string would end. 6
    // + 3 + 6 = 15 bytes, among them one that is not valid UTF-8, so the file must be stored as
    // raw bytes.
    writeFile("data/ovradatabase.db", std::string("SQLite\0\xff\x01 bytes", 15));
    writeFile("data/sub/gcprefs.json", "{}");
    eng::PlatformInfo phone = *eng::platformPreset("android");
    phone.model = "Nexus \"5\"";
    eng::headless::RecordingWriter w;
    // The recording lies beside the data directory and not in it, so it does not become one of the
    // files it stores.
    ASSERT_TRUE(w.open(resources / "run.rec"));
    w.begin(77, phone, resources / "data");
    // Frame, whether the input came between frames, and the command. The quotes in the next
    // command must survive the trip, as those in the model name must.
    w.input({3, false, "down 1.5 -2 1"});
    w.input({3, true, "type \"a b\""});
    w.end(9);
    std::string why;
    std::optional<Recording> r = eng::headless::readRecording(resources / "run.rec", &why);
    ASSERT_TRUE(r) << why;
    EXPECT_EQ(r->seed, 77u);
    EXPECT_EQ(r->platform.model, "Nexus \"5\"");
    // Compared exactly, so the writer must put out enough digits to read back the same number.
    EXPECT_EQ(r->platform.inchesW, phone.inchesW);
    EXPECT_EQ(r->platform.pixelH, 1920);
    ASSERT_EQ(r->files.size(), 2u);
    // The files are matched by name, so their order in the recording does not matter.
    for (const auto& f : r->files)
        EXPECT_EQ(f.bytes, f.name == "ovradatabase.db" ? std::string("SQLite\0\xff\x01 bytes", 15) : "{}") << f.name;
    ASSERT_EQ(r->inputs.size(), 2u);
    EXPECT_TRUE(r->inputs[1].betweenFrames);
    EXPECT_EQ(r->inputs[1].command, "type \"a b\"");
    EXPECT_EQ(r->endFrame, 9u);
}

TEST(RecordingTextRefusals, EachBadLineIsRefusedWithItsNumber) {
    const char* head = "zubzubs-recording 1\nseed 1\n";
    // Each text must be refused with a message that contains `says`. File names may not leave the
    // data directory, by ".." or by an absolute path. Frames may not go down: 4 after 5 is
    // refused, and so is an input after the end line.
    struct Case {
        std::string text;
        const char* says;
    } cases[] = {
        {"", "empty"},
        {"zubzubs-recording 2\n", "not a recording"},
        {"zubzubs-recording 1\nat 1 down 1 1 1\n", "no seed"},
        {std::string(head) + "seed -1\n", "line 3"},
        {std::string(head) + "set colour \"red\"\n", "line 3"},
        {std::string(head) + "set pixel-w \"0\"\n", "line 3"},
        {std::string(head) + "file ../up QUJD\n", "inside the data dir"},
        {std::string(head) + "file /abs QUJD\n", "inside the data dir"},
        {std::string(head) + "file a QUJ\n", "line 3"},
        {std::string(head) + "at 5 down 1 1 1\nat 4 up 1 1 1\n", "go back"},
        {std::string(head) + "at 5\n", "line 3"},
        {std::string(head) + "end 3\nat 4 up 1 1 1\n", "after the end"},
        {std::string(head) + "jump 3\n", "unknown"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(eng::headless::parseRecording(c.text, &why)) << c.text;
        EXPECT_NE(why.find(c.says), std::string::npos) << c.text << " -> " << why;
    }
    // Without an end line the text is still accepted. The reason pointer may be null here.
    auto cut = eng::headless::parseRecording(std::string(head) + "at 4 down 1 1 1\n", nullptr);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->endFrame, 4u);  // cut short: it ends at its last input
}

TEST_F(RecordingText, ARecordedInputThatIsNoInputIsRefused) {
    std::string why;
    // "down" needs three numbers and typed text needs quotes. "start" and "quit" are refused as
    // well.
    for (const char* bad : {"down 1 1", "down x 1 1", "key back sideways", "alert 1", "type unquoted", "submit",
                            "focus 1 1", "notify {", "start", "quit"}) {
        EXPECT_FALSE(eng::headless::applyRecordedInput(bad, &why)) << bad;
        EXPECT_FALSE(why.empty()) << bad;
    }
    EXPECT_TRUE(eng::headless::applyRecordedInput("down 10 20 3", &why)) << why;
    EXPECT_TRUE(eng::headless::applyRecordedInput("suspend", &why)) << why;
}

}  // namespace
