/*
 * Turns argv into an Options value, or into an exit code when the program must end at once. The
 * options are declared on a CLI11 parser bound to local variables, so parsing fills them directly.
 * Small validators check or rewrite a value's text before CLI11 converts it, and rules between
 * options are stated as excludes and needs. The device name and what one option implies for
 * another are settled after parsing.
 */
#include "app/command_line.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <ostream>

#include "engine/system/float_text.h"
#include "engine/system/platform.h"

namespace app {
namespace {

// Plain decimal digits. Left to itself the option parser reads "-1" as a huge
// number and "010" as octal.
CLI::Validator wholeNumber() {
    return CLI::Validator(
        [](std::string& text) {
            uint64_t v = 0;
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
            // Both tests are needed. Empty text, "-1" and 2^64 give an error code, while "12x"
            // reads as 12 without one and is caught because end stops before the x.
            if (ec != std::errc() || end != text.data() + text.size())
                return "Value " + text + " is not a whole number below 2^64";
            // Writes the number back without leading zeros: "010" becomes "10", which CLI11 then
            // reads as ten. The rewrite reaches CLI11 because the options use transform(); check()
            // would work on a copy.
            text = std::to_string(v);
            return std::string();
        },
        "");
}

// `--data-dir --autoplay` is a forgotten value, not a folder named "--autoplay".
CLI::Validator notAnOption() {
    return CLI::Validator(
        [](std::string& text) {
            // The empty test must come first, as front() needs at least one character.
            if (text.empty() || text.front() != '-') return std::string();
            return "Value " + text + " looks like an option (for a name that starts with -, write ./" + text + ")";
        },
        "");
}

CLI::Validator minutesRange() {
    return CLI::Validator(
        [](std::string& text) {
            // Checks the text without changing it. "5m" is refused because the m is left over; 0
            // and 1440 themselves pass.
            double v = 0;
            auto [end, ec] = eng::fromChars(text.data(), text.data() + text.size(), v);
            // Comparisons are false for NaN, which would run for ever.
            bool ok = ec == std::errc() && end == text.data() + text.size() && v >= 0 && v <= 1440;
            return ok ? std::string() : "Value " + text + " is not a number from 0 to 1440";
        },
        "");
}

std::string presetNames() {
    std::string names;
    // The separator goes in front of a name once something is there, so the list neither starts
    // nor ends with a comma.
    for (const auto& n : eng::platformPresetNames()) names += (names.empty() ? "" : ", ") + n;
    return names;
}

}  // namespace

Parsed parseCommandLine(int argc, const char* const* argv, const std::string& version, std::ostream& out,
                        std::ostream& err) {
    // The parser keeps references to these variables, so they must live until cli.parse() is done.
    // An option that is not given leaves its default in place.
    Options opt;
    bool verbose = false, quiet = false;
    CLI::App cli{"Zub Zubs: a portrait arcade game.", "zubzubs"};
    cli.set_version_flag("--version", "zubzubs " + version);
    auto* fullscreen = cli.add_flag("--fullscreen", opt.fullscreen, "Start in borderless fullscreen");
    auto* window = cli.add_flag("--window", opt.window, "Start in a window");
    // CLI11 records an exclusion on both options, so one call covers either order on the command
    // line.
    fullscreen->excludes(window);
    auto* dataDir =
        cli.add_option("--data-dir", opt.dataDir,
                       "Where progress is kept (default: ~/.local/share/zubzubs; headless: a fresh temporary dir)")
            ->check(notAnOption())
            ->type_name("DIR");
    auto* seed = cli.add_option("--seed", opt.seed, "Seed the random generator for a reproducible run")
                     ->transform(wholeNumber())
                     ->type_name("N");
    auto* device = cli.add_option("--device", opt.device, "Platform preset: " + presetNames())
                       ->check(notAnOption())
                       ->type_name("NAME");
    cli.add_flag("--mute", opt.mute, "Silence the sound device (the game's own sound switch is untouched)");
    auto* v = cli.add_flag("-v,--verbose", verbose, "Also print what the game and its services log as they go");
    auto* q = cli.add_flag("-q,--quiet", quiet, "Print errors only");
    v->excludes(q);
    cli.add_flag("--headless", opt.headless, "No window and no sound: read automation commands, answer in JSON");
    cli.add_option("--script", opt.script, "Headless: read the commands from FILE instead of standard input")
        ->check(notAnOption())
        ->type_name("FILE");
    auto* autoplay =
        cli.add_flag("--autoplay", opt.autoplay, "Headless: a bot plays; prints one JSON result at the end");
    cli.add_option("--minutes", opt.minutes, "With --autoplay: how many minutes of virtual time (default 1)")
        ->check(minutesRange())
        ->needs(autoplay)
        ->type_name("M");
    auto* shot = cli.add_option("--screenshot", opt.screenshot, "Write a PNG of the screen to FILE (see --at)")
                     ->check(notAnOption())
                     ->type_name("FILE");
    cli.add_option("--at", opt.atMs, "With --screenshot: when, in ms after start (default 1000)")
        ->transform(wholeNumber())
        ->needs(shot)
        ->type_name("MS");
    auto* record = cli.add_option("--record", opt.record, "Write the seed, the device and every input to FILE")
                       ->check(notAnOption())
                       ->type_name("FILE");
    auto* replay = cli.add_option("--replay", opt.replay, "Play back a recording made with --record")
                       ->check(notAnOption())
                       ->type_name("FILE");
    record->excludes(replay);
    // A recording brings its own seed, device and progress, and its inputs are the player's.
    for (CLI::Option* o : {seed, device, dataDir, autoplay}) replay->excludes(o);

    // Success derives from ParseError, so it has to be caught first; the other way round, --help
    // would end with status 2.
    try {
        cli.parse(argc, argv);
    } catch (const CLI::Success& e) {
        cli.exit(e, out, err);  // --help, --version
        return {std::nullopt, 0};
    } catch (const CLI::ParseError& e) {
        err << "zubzubs: " << e.what() << " (see --help)\n";
        return {std::nullopt, 2};
    }
    // This tests the default name as well, and it is what lets main() dereference the preset
    // without a check.
    if (!eng::platformPreset(opt.device)) {
        err << "zubzubs: unknown device " << opt.device << " (see --help)\n";
        return {std::nullopt, 2};
    }
    // A script or the bot implies headless, so main() chooses runHeadless() without --headless. A
    // replay implies nothing and plays in the window unless --headless is given.
    if (!opt.script.empty() || opt.autoplay) opt.headless = true;
    opt.verbosity = verbose ? Verbosity::Verbose : quiet ? Verbosity::Quiet : Verbosity::Normal;
    return {opt, 0};
}

}  // namespace app
