// The program: the desktop game, or with --headless the same game driven by
// the automation protocol on a virtual clock.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "app/app.h"
#include "app/automation_hooks.h"
#include "engine/backend/headless/automation.h"
#include "engine/backend/headless/headless_backend.h"
#include "engine/backend/headless/temp_dir.h"
#include "engine/engine.h"
#include "engine/system/log.h"
#include "engine/system/paths.h"
#include "engine/system/platform.h"
#include "engine/system/platform_os.h"
#include "engine/system/random.h"
#include "engine/system/settings.h"

#if __has_include("engine/backend/sdl/desktop.h")
#include "engine/backend/sdl/desktop.h"
#define ZZ_HAVE_DESKTOP 1
#endif
#if __has_include("engine/backend/sdl/screenshot.h")
#include "engine/backend/sdl/screenshot.h"
#define ZZ_HAVE_SCREENSHOT 1
#endif

namespace {

namespace fs = std::filesystem;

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
};

// Plain decimal digits. Left to itself the option parser reads "-1" as a huge
// number and "010" as octal.
CLI::Validator wholeNumber() {
    return CLI::Validator(
        [](std::string& text) {
            uint64_t v = 0;
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
            if (ec != std::errc() || end != text.data() + text.size())
                return "Value " + text + " is not a whole number below 2^64";
            text = std::to_string(v);
            return std::string();
        },
        "");
}

// Assets beside the binary (the build tree) or in ../share/zubzubs (installed);
// otherwise the build tree the binary was made in.
void findResources() {
    std::error_code ec;
    const fs::path bin = eng::executableDir();
    if (bin.empty()) return;
    for (fs::path dir : {bin, bin.parent_path() / "share" / "zubzubs"}) {
        if (fs::is_directory(dir / "assets", ec)) {
            eng::setResourceDir(dir);
            return;
        }
    }
}

void loadSettingsFile() {
    std::error_code ec;
    fs::path installed = eng::resourceDir() / "config" / "settings.json";
    if (fs::exists(installed, ec)) {
        eng::loadSettings(installed);
        return;
    }
#ifdef ZZ_SOURCE_DIR
    eng::loadSettings(fs::path(ZZ_SOURCE_DIR) / "config" / "settings.json");
#endif
}

// The fresh data dir of a headless run, removed at exit.
struct TempDataDir {
    fs::path dir;
    ~TempDataDir() { eng::headless::removeTempDir(dir); }
};

int runHeadless(const Options& opt) {
    eng::headless::HeadlessBackend backend;
    eng::setBackend(&backend);
#ifdef ZZ_HAVE_SCREENSHOT
    backend.setScreenshotHook([](const std::string& path) { return eng::sdl::renderScreenshot(path); });
#endif

    TempDataDir temp;
    if (opt.dataDir.empty()) {
        temp.dir = eng::headless::makeTempDir("zubzubs-run");
        if (temp.dir.empty()) {
            std::cerr << "zubzubs: cannot make a temporary data dir\n";
            return 1;
        }
        eng::setDocumentsDir(temp.dir);
    }

    eng::headless::AutomationSession session(backend, app::automationHooks());
    if (!opt.screenshot.empty()) {
        if (!backend.canScreenshot()) eng::log("zubzubs: screenshots need the SDL renderer; none will be written");
        else backend.requestScreenshot(opt.screenshot, opt.atMs);
    }
    session.setAutoplay(opt.autoplay);

    std::ifstream file;
    if (!opt.script.empty()) {
        std::error_code ec;
        if (!fs::is_directory(opt.script, ec)) file.open(opt.script);
        if (!file.is_open()) {
            std::cerr << "zubzubs: cannot read the script " << opt.script << "\n";
            return 2;
        }
    }

    if (!opt.autoplay) {
        session.runStream(opt.script.empty() ? std::cin : file, std::cout);
    } else {
        // A script (if any) sets the run up; then the bot plays.
        if (file.is_open()) {
            std::string line;
            while (!session.finished() && std::getline(file, line)) {
                auto first = line.find_first_not_of(" \t\r");
                if (first == std::string::npos || line[first] == '#') continue;
                std::cout << session.answer(line) << '\n';
            }
        }
        nlohmann::ordered_json result;
        try {
            if (!session.started() && !session.finished()) session.startGame();
            session.advance(uint64_t(std::llround(opt.minutes * 60000)));
            result = {{"ok", true}, {"minutes", opt.minutes}, {"t", session.nowMs()}, {"frames", session.frames()},
                      {"state", app::dumpState()}};
        } catch (const std::exception& e) {
            // The game failed mid-run: say so in the one result line.
            result = {{"ok", false}, {"error", e.what()}, {"t", session.nowMs()}, {"frames", session.frames()}};
        }
        if (session.finished()) result["exit"] = true;
        if (!opt.screenshot.empty()) {
            auto shot = backend.pendingShotResult();
            result["screenshot"] = {{"file", opt.screenshot}, {"ok", shot.value_or(false)}};
        }
        std::cout << result.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;
    }
    session.finish();
    app::resetAll();
    eng::resetEngine();
    eng::setBackend(nullptr);
    return 0;
}

int runDesktop(const Options& opt) {
#ifdef ZZ_HAVE_DESKTOP
    eng::sdl::DesktopOptions desktop;
    desktop.fullscreen = opt.fullscreen;
    desktop.window = opt.window;
    desktop.mute = opt.mute;
    desktop.screenshotPath = opt.screenshot;
    desktop.screenshotAtMs = int(std::min<uint64_t>(opt.atMs, INT32_MAX));
    // The memory benchmark plays the window with the bot on a fast virtual clock.
    if (const char* minutes = std::getenv("ZZ_DESKTOP_AUTOPLAY_MINUTES")) {
        desktop.fastMinutes = std::max(0.0, std::atof(minutes));
        if (desktop.fastMinutes > 0) desktop.everyFrame = app::autoplayTick;
    }
    return eng::sdl::runDesktop(desktop, [] {
        app::configureDisplay(eng::platformInfo());
        app::start();
        eng::lifecycle().notify(eng::SystemEvent::Start);  // as the headless start-up does
    });
#else
    (void)opt;
    std::cerr << "zubzubs: this build has no desktop backend; run it with --headless\n";
    return 1;
#endif
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    CLI::App cli{"Zub Zubs: a portrait arcade game.", "zubzubs"};
    cli.set_version_flag("--version", std::string("zubzubs ") + ZZ_VERSION);
    auto* fullscreen = cli.add_flag("--fullscreen", opt.fullscreen, "Start in borderless fullscreen");
    auto* window = cli.add_flag("--window", opt.window, "Start in a window (the default)");
    fullscreen->excludes(window);
    cli.add_option("--data-dir", opt.dataDir, "Where progress is kept (default: ~/.local/share/zubzubs; headless: a fresh temporary dir)")
        ->type_name("DIR");
    cli.add_option("--seed", opt.seed, "Seed the random generator for a reproducible run")
        ->transform(wholeNumber())
        ->type_name("N");
    cli.add_option("--device", opt.device, "Platform preset: " + [] {
        std::string names;
        for (const auto& n : eng::platformPresetNames()) names += (names.empty() ? "" : ", ") + n;
        return names;
    }())->type_name("NAME");
    cli.add_flag("--mute", opt.mute, "Silence the sound device (the game's own sound switch is untouched)");
    cli.add_flag("--headless", opt.headless, "No window and no sound: read automation commands, answer in JSON");
    cli.add_option("--script", opt.script, "Headless: read the commands from FILE instead of standard input")
        ->type_name("FILE");
    cli.add_flag("--autoplay", opt.autoplay, "Headless: a bot plays; prints one JSON result at the end");
    cli.add_option("--minutes", opt.minutes, "Headless autoplay: how many minutes of virtual time (default 1)")
        ->check(CLI::Validator(
            [](std::string& text) {
                double v = 0;
                auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
                // Comparisons are false for NaN, which would run for ever.
                bool ok = ec == std::errc() && end == text.data() + text.size() && v >= 0 && v <= 1440;
                return ok ? std::string() : "Value " + text + " is not a number from 0 to 1440";
            },
            ""))
        ->type_name("M");
    cli.add_option("--screenshot", opt.screenshot, "Write a PNG of the screen to FILE (see --at)")->type_name("FILE");
    cli.add_option("--at", opt.atMs, "When to take the --screenshot, in ms after start (default 1000)")
        ->transform(wholeNumber())
        ->type_name("MS");

    try {
        cli.parse(argc, argv);
    } catch (const CLI::Success& e) {
        return cli.exit(e);  // --help, --version
    } catch (const CLI::ParseError& e) {
        std::cerr << "zubzubs: " << e.what() << " (see --help)\n";
        return 2;
    }

    auto preset = eng::platformPreset(opt.device);
    if (!preset) {
        std::cerr << "zubzubs: unknown device " << opt.device << " (see --help)\n";
        return 2;
    }
    if (!opt.script.empty() || opt.autoplay) opt.headless = true;

    findResources();
    loadSettingsFile();
    eng::setPlatformInfo(*preset);
    eng::setSeedOverride(opt.seed);
    if (opt.seed) eng::seedRandom(*opt.seed);
    if (!opt.dataDir.empty()) {
        std::error_code ec;
        fs::create_directories(opt.dataDir, ec);
        if (!fs::is_directory(opt.dataDir, ec)) {
            std::cerr << "zubzubs: cannot use " << opt.dataDir << " as the data dir\n";
            return 2;
        }
        eng::setDocumentsDir(opt.dataDir);
    }

    try {
        return opt.headless ? runHeadless(opt) : runDesktop(opt);
    } catch (const std::exception& e) {
        std::cerr << "zubzubs: " << e.what() << "\n";
        return 1;
    }
}
