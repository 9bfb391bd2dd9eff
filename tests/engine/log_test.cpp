/*
 * Checks that the log threshold limits only what is printed, while the recording and the log file
 * receive the lines of every level. The routing belongs to the whole process, so the fixture
 * resets it after each test.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/backend/headless/temp_dir.h"
#include "engine/system/log.h"

namespace {

std::string readAll(std::FILE* f) {
    std::fflush(f);
    // Writing left the position at the end; without going back to the start the loop would read
    // nothing.
    std::rewind(f);
    std::string text;
    char buf[256];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    return text;
}

// Restores the process's log routing, whatever a test changed.
struct LogRoutingTest : testing::Test {
    void TearDown() override {
        eng::setLogStream(nullptr);
        eng::setLogThreshold(eng::LogLevel::Info);
        eng::setLogFile({});
        eng::setLogRecording(false);
        // Empties the record, so lines from one test are not counted in the next.
        eng::takeLogLines();
    }
};

TEST_F(LogRoutingTest, ThePrintedLinesFollowTheThresholdWhileEveryLineIsRecordedAndFiled) {
    auto dir = eng::headless::makeTempDir("zz-log-test");
    eng::setLogRecording(true);
    ASSERT_TRUE(eng::setLogFile(dir / "zubzubs.log"));
    struct Case {
        eng::LogLevel threshold;
        const char* printed;
    } cases[] = {
        {eng::LogLevel::Info, "info\nwarning\nerror\n"},
        {eng::LogLevel::Warning, "warning\nerror\n"},
        {eng::LogLevel::Error, "error\n"},
    };
    std::string all;
    for (const Case& c : cases) {
        std::FILE* f = std::tmpfile();
        eng::setLogStream(f);
        eng::setLogThreshold(c.threshold);
        eng::log("info");
        eng::logWarning("warning");
        eng::logError("error");
        EXPECT_EQ(readAll(f), c.printed);
        std::fclose(f);
        all += "info\nwarning\nerror\n";
    }
    // The last stream set was closed in the loop and must not be written to again.
    eng::setLogStream(nullptr);
    // Three rounds of three lines, although only 3 + 2 + 1 were printed.
    EXPECT_EQ(eng::takeLogLines().size(), 9u);
    eng::setLogFile({});
    std::ostringstream filed;
    filed << std::ifstream(dir / "zubzubs.log").rdbuf();
    EXPECT_EQ(filed.str(), all);
    eng::headless::removeTempDir(dir);
}

}  // namespace
