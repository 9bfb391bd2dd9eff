#pragma once
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

// The program's options, read from its command line.
namespace app {

enum class Verbosity { Quiet, Normal, Verbose };

struct Options {
    bool fullscreen = false, window = false, mute = false;
    std::string dataDir;
    std::optional<uint64_t> seed;
    std::string device = "desktop";
    bool headless = false;
    std::string script;
    bool autoplay = false;
    double minutes = 1;
    std::string screenshot;
    uint64_t atMs = 1000;
    Verbosity verbosity = Verbosity::Normal;
    std::string record, replay;
};

// What parsing decided: run with these options, or end at once with this
// status (0 after --help or --version, 2 after a bad command line, with one
// line on `err` that ends in "(see --help)").
struct Parsed {
    std::optional<Options> options;
    int exitCode = 0;
};
Parsed parseCommandLine(int argc, const char* const* argv, const std::string& version, std::ostream& out,
                        std::ostream& err);

}  // namespace app
