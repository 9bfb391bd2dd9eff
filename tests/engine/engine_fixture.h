/*
 * Gives engine tests a known starting state and puts the global state back afterwards. Before a
 * test, the backend is detached, the engine reset, logging switched from stderr to recording, and
 * the resource folder pointed at a new temporary one. Afterwards these steps are undone and the
 * folder is deleted. The helpers write files below that folder and count recorded log lines.
 */
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/backend/headless/temp_dir.h"
#include "engine/engine.h"
#include "engine/system/log.h"
#include "engine/system/paths.h"

namespace enginetest {

// A clean engine with no backend, log lines recorded, and a fresh
// resource folder that a test fills with the files it needs.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::setBackend(nullptr);
        eng::resetEngine();
        eng::setLogToStderr(false);
        eng::setLogRecording(true);
        // Throws away lines recorded so far, so a test that takes the log sees just its own.
        eng::takeLogLines();
        resources = eng::headless::makeTempDir("zz-engine-test");
        ASSERT_FALSE(resources.empty());
        savedResources = eng::resourceDir();
        eng::setResourceDir(resources);
    }
    void TearDown() override {
        eng::audio().attach(nullptr);  // a test's own device dies with the test
        eng::resetEngine();
        eng::setResourceDir(savedResources);
        eng::setLogRecording(false);
        eng::takeLogLines();
        eng::setLogToStderr(true);
        eng::headless::removeTempDir(resources);
    }

    // Writes the first bytes of a PNG (signature and IHDR): enough for its size.
    void writePng(const std::string& relative, uint32_t w, uint32_t h) {
        std::filesystem::path p = resources / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream out(p, std::ios::binary);
        // Eight signature bytes, then the chunk length 13 in big-endian order and the chunk type
        // IHDR.
        const unsigned char head[16] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
        out.write(reinterpret_cast<const char*>(head), sizeof head);
        for (uint32_t v : {w, h}) {
            // PNG stores sizes with the high byte first: 540 becomes 00 00 02 1C.
            unsigned char be[4] = {static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
                                   static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
            out.write(reinterpret_cast<const char*>(be), 4);
        }
        // The length is passed because the text contains zero bytes. These five (8 bits, RGBA,
        // three zero methods) complete the 13 that IHDR announces: 4 + 4 + 5.
        out.write("\x08\x06\x00\x00\x00", 5);
    }
    void writeFile(const std::string& relative, const std::string& data) {
        std::filesystem::path p = resources / relative;
        std::filesystem::create_directories(p.parent_path());
        // The temporary stream closes at the end of this statement, so the data is in the file
        // before the caller reads it.
        std::ofstream(p, std::ios::binary) << data;
    }
    // Counts lines that contain the text, so a line holding it twice still counts once.
    static int countLines(const std::vector<std::string>& lines, const std::string& needle) {
        int n = 0;
        for (const auto& l : lines)
            if (l.find(needle) != std::string::npos) ++n;
        return n;
    }

    std::filesystem::path resources;
    std::filesystem::path savedResources;
};

}  // namespace enginetest
