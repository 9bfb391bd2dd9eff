/*
 * Feeds argument lists to the command line parser and checks the options, the exit status and the
 * texts it writes. The parse helper adds the program name and a fixed version, and catches both
 * streams in strings, so the tests can compare the output. Lines that must fail sit in one table;
 * help, version and good lines have tests of their own.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"

namespace {

struct Parse {
    app::Parsed parsed;
    std::string out, err;
};

Parse parse(std::vector<const char*> args) {
    // Takes the place of argv[0], so the tests list only the real arguments.
    args.insert(args.begin(), "zubzubs");
    std::ostringstream out, err;
    Parse r;
    r.parsed = app::parseCommandLine(int(args.size()), args.data(), "1.2.3", out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

TEST(CommandLine, BadCommandLinesEndWithStatusTwoAndOneLine) {
    // The message must contain the text in says; a null there marks a line that must be accepted.
    struct Case {
        std::vector<const char*> args;
        const char* says;
    } cases[] = {
        {{"--no-such-flag"}, "--no-such-flag"},
        {{"--data-dir", "--autoplay"}, "--autoplay"},  // a forgotten value, not a folder
        {{"--script", "-x.txt"}, "./-x.txt"},
        {{"--screenshot", "--at", "5"}, "--at"},
        {{"--minutes", "2"}, "--autoplay"},    // needs its partner
        {{"--screenshot", "x.png"}, nullptr},  // fine on its own: see below
        {{"--at", "1500"}, "--screenshot"},
        {{"--autoplay", "--minutes", "nan"}, "nan"},
        {{"--autoplay", "--minutes", "1441"}, "1441"},
        {{"--seed", "-1"}, "-1"},
        {{"--seed", "0x10"}, "0x10"},
        {{"--device", "nokia3310"}, "nokia3310"},
        {{"--fullscreen", "--window"}, "--window"},
        {{"-v", "-q"}, "-q"},
        {{"--record", "a.txt", "--replay", "b.txt"}, "--replay"},
    };
    for (const Case& c : cases) {
        Parse r = parse(c.args);
        // A label for failure messages, made of the first two arguments at most.
        std::string line = c.args[0] + std::string(c.args.size() > 1 ? std::string(" ") + c.args[1] : "");
        if (!c.says) {
            EXPECT_TRUE(r.parsed.options) << line;
            continue;
        }
        EXPECT_FALSE(r.parsed.options) << line;
        EXPECT_EQ(r.parsed.exitCode, 2) << line;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << line << ": " << r.err;
        EXPECT_NE(r.err.find("(see --help)\n"), std::string::npos) << line << ": " << r.err;
        // The first line break must also be the last character, so the message is exactly one
        // line.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << line << ": " << r.err;
    }
}

TEST(CommandLine, HelpAndVersionEndWithStatusZero) {
    Parse help = parse({"--help"});
    // No options together with status 0 means the program should end without an error.
    EXPECT_FALSE(help.parsed.options);
    EXPECT_EQ(help.parsed.exitCode, 0);
    for (const char* option : {"--verbose", "--quiet", "--record", "--replay", "--headless", "--data-dir"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    Parse version = parse({"--version"});
    EXPECT_EQ(version.parsed.exitCode, 0);
    EXPECT_EQ(version.out, "zubzubs 1.2.3\n");
}

TEST(CommandLine, ReadsWhatARunNeeds) {
    // "./-odd" shows how a path that begins with a dash is given; the table above expects the
    // message for "-x.txt" to suggest the same form.
    Parse r = parse({"--autoplay", "--minutes", "2.5", "--seed", "010", "-q", "--data-dir", "./-odd", "--screenshot",
                     "s.png", "--at", "1500", "--device", "ipad"});
    // Stops the test here on failure, since the next line reads through the optional.
    ASSERT_TRUE(r.parsed.options) << r.err;
    const app::Options& o = *r.parsed.options;
    EXPECT_TRUE(o.headless);  // --autoplay implies it
    EXPECT_EQ(o.minutes, 2.5);
    EXPECT_EQ(o.seed, 10u);  // decimal, never octal
    EXPECT_EQ(o.verbosity, app::Verbosity::Quiet);
    EXPECT_EQ(o.dataDir, "./-odd");
    EXPECT_EQ(o.atMs, 1500u);
    EXPECT_EQ(o.device, "ipad");
    // An empty list still carries the program name, so this checks the defaults.
    EXPECT_EQ(parse({}).parsed.options->verbosity, app::Verbosity::Normal);
    EXPECT_EQ(parse({"--verbose"}).parsed.options->verbosity, app::Verbosity::Verbose);
    EXPECT_FALSE(parse({}).parsed.options->headless);
}

}  // namespace
