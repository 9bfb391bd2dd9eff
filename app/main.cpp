// The program: the desktop game, or with --headless the same game driven by
// the automation protocol on a virtual clock.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "app/app.h"
#include "app/automation_hooks.h"
#include "app/command_line.h"
#include "app/recording.h"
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
using app::Options;

// Assets beside the binary (the build tree) or where the install put them;
// otherwise the build tree the binary was made in.
void findResources() {
    // With the error code passed in, a folder that cannot be examined counts as absent instead of
    // throwing.
    std::error_code ec;
    const fs::path bin = eng::executableDir();
    if (bin.empty()) return;
    // The binary's own folder wins if both have assets. With a relative ZZ_DATA_FROM_BIN such as
    // ../share/game, /usr/bin would give /usr/share/game. If neither fits, the engine's resource
    // dir is left as it was.
    for (fs::path dir : {bin, (bin / ZZ_DATA_FROM_BIN).lexically_normal()}) {
        if (fs::is_directory(dir / "assets", ec)) {
            eng::setResourceDir(dir);
            return;
        }
    }
}

void loadSettingsFile() {
    std::error_code ec;
    // Needs findResources() to have run, since the path starts at the resource dir. This file wins
    // over the source tree's, which is read only in builds that define ZZ_SOURCE_DIR.
    fs::path installed = eng::resourceDir() / "config" / "settings.json";
    if (fs::exists(installed, ec)) {
        eng::loadSettings(installed);
        return;
    }
#ifdef ZZ_SOURCE_DIR
    eng::loadSettings(fs::path(ZZ_SOURCE_DIR) / "config" / "settings.json");
#endif
}

// A fresh data dir of this process, removed at exit.
struct TempDataDir {
    // Stays empty until a folder has been made. Pass the struct by reference: a copy's destructor
    // would remove the folder while the original still uses it.
    fs::path dir;
    ~TempDataDir() { eng::headless::removeTempDir(dir); }
};

// The inputs a recording holds, each at its frame; what the recording ends on is the state.
using eng::headless::RecordingPlayer;

void reportReplay(const Options& opt, const RecordingPlayer& player) {
    eng::log("replay: " + opt.replay + " played to frame " + std::to_string(player.endFrame()));
    if (player.failures())
        eng::logWarning("replay: " + std::to_string(player.failures()) +
                        " inputs found nothing to act on; this game has drifted from the recording");
}

void screenshotNeverReached(const Options& opt, uint64_t endedAtMs) {
    eng::logError("zubzubs: the run ended at " + std::to_string(endedAtMs) + " ms, before the screenshot at " +
                  std::to_string(opt.atMs) + " ms; " + opt.screenshot + " was not written");
}

// Runs the game on the headless backend with one of three drivers: a replay, a stream of commands,
// or the bot for opt.minutes. A replay does not end the run: the commands from the script or
// standard input follow it and meet the state it left. Results are read before the game is taken
// down at the end.
int runHeadless(const Options& opt, app::Recorder& recorder, std::optional<RecordingPlayer>& player) {
    eng::headless::HeadlessBackend backend;
    eng::setBackend(&backend);
#ifdef ZZ_HAVE_SCREENSHOT
    backend.setScreenshotHook([](const std::string& path) { return eng::sdl::renderScreenshot(path); });
#endif

    TempDataDir temp;
    // With --data-dir or --replay, main() has already set the documents dir. Otherwise the folder
    // made here lasts until this function returns, after the teardown below.
    if (opt.dataDir.empty() && opt.replay.empty()) {
        temp.dir = eng::headless::makeTempDir("zubzubs-run");
        if (temp.dir.empty()) {
            std::cerr << "zubzubs: cannot make a temporary data dir\n";
            return 1;
        }
        eng::setDocumentsDir(temp.dir);
    }

    eng::headless::AppHooks hooks = app::automationHooks();
    // Wraps the start hook so that recording begins before the game does, as on the desktop. The
    // recorder is held by reference; it belongs to main() and outlives the session.
    hooks.start = [&recorder] {
        recorder.begin();
        app::start();
    };
    // After each tick, where the bot plays: a replay's inputs of that moment.
    if (player) hooks.autoplayTick = [&player] { player->play(eng::frameCount(), true); };
    eng::headless::AutomationSession session(backend, hooks);
    if (!opt.screenshot.empty()) {
        if (!backend.canScreenshot())
            eng::logError("zubzubs: screenshots need the SDL renderer; none will be written");
        else
            backend.requestScreenshot(opt.screenshot, opt.atMs);
    }
    session.setAutoplay(opt.autoplay);
    if (player) {
        // Autoplay is switched on so that the session calls the autoplayTick hook, which was
        // replaced above: the recording plays here, not the bot.
        session.setAutoplay(true);
        session.startGame();
        while (!session.finished() && !player->done(eng::frameCount())) {
            // The player is called from two places, and the flag tells them apart: false from this
            // job, queued ahead of each tick, true from the hook after it.
            backend.queue([&player] { player->play(eng::frameCount(), false); });
            session.tick();
        }
        // Off again before any command is read, or later ticks would keep calling the player.
        session.setAutoplay(false);
        reportReplay(opt, *player);
    }

    std::ifstream file;
    if (!opt.script.empty()) {
        std::error_code ec;
        // On some systems a folder opens like a file and fails only when read, so it is turned
        // away first and reported as unreadable.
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
                // Finds the first character that is not blank, so an indented # still marks a
                // comment, and a lone carriage return from a CRLF file counts as an empty line.
                auto first = line.find_first_not_of(" \t\r");
                if (first == std::string::npos || line[first] == '#') continue;
                std::cout << session.answer(line) << '\n';
            }
        }
        nlohmann::ordered_json result;
        try {
            // The script may already have started the game or ended the session; in both cases it
            // must not be started here.
            if (!session.started() && !session.finished()) session.startGame();
            // Minutes become whole milliseconds, so 1.5 gives 90000. The parser's limit of 1440
            // keeps the value between 0 and 86400000, which makes the unsigned cast exact.
            session.advance(uint64_t(std::llround(opt.minutes * 60000)));
            result = {{"ok", true},
                      {"minutes", opt.minutes},
                      {"t", session.nowMs()},
                      {"frames", session.frames()},
                      {"state", app::dumpState()},
                      {"bot", app::autoplayReport()}};
        } catch (const std::exception& e) {
            // The game failed mid-run: say so in the one result line.
            result = {{"ok", false}, {"error", e.what()}, {"t", session.nowMs()}, {"frames", session.frames()}};
        }
        if (session.finished()) result["exit"] = true;
        if (!opt.screenshot.empty()) {
            // A shot that has no result yet counts as not ok.
            auto shot = backend.pendingShotResult();
            result["screenshot"] = {{"file", opt.screenshot}, {"ok", shot.value_or(false)}};
        }
        // This stands outside the try above. The replace handler puts a substitute character for
        // invalid UTF-8, where the default would throw and lose the result line over a file name
        // or an error text.
        std::cout << result.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;
    }
    // The recording is closed while the game still stands, before the teardown.
    recorder.end();
    // From here the status speaks for the screenshot alone. A bot run that threw still returns 0,
    // so a caller has to read "ok" in the result line.
    int rc = 0;
    if (!opt.screenshot.empty() && backend.canScreenshot()) {
        // Still pending means the run ended before the requested time; no longer pending and
        // without success means that writing failed.
        if (backend.screenshotPending()) {
            screenshotNeverReached(opt, session.nowMs());
            rc = 1;
        } else if (!backend.pendingShotResult().value_or(false)) {
            rc = 1;  // the writer said why
        }
    }
    // The order matters: the session ends first, then the modules are reset before the engine, as
    // app.h asks. The backend is a local of this function, so the engine must let go of it before
    // the return.
    session.finish();
    app::resetAll();
    eng::resetEngine();
    eng::setBackend(nullptr);
    return rc;
}

// Fills in the desktop options and leaves the main loop to eng::sdl::runDesktop(). The game itself
// starts in the callback given there, with the display configured before app::start() builds a
// screen. A build without the SDL header prints a message and returns 1.
int runDesktop(const Options& opt, app::Recorder& recorder, std::optional<RecordingPlayer>& player) {
#ifdef ZZ_HAVE_DESKTOP
    eng::sdl::DesktopOptions desktop;
    desktop.fullscreen = opt.fullscreen;
    desktop.window = opt.window;
    desktop.mute = opt.mute;
    desktop.screenshotPath = opt.screenshot;
    // The option has 64 bits and the field is an int, so larger times are held at 2147483647 ms,
    // about 24.8 days, instead of wrapping.
    desktop.screenshotAtMs = int(std::min<uint64_t>(opt.atMs, INT32_MAX));
    desktop.verbose = opt.verbosity == app::Verbosity::Verbose;
    // The memory benchmark plays the window with the bot on a fast virtual clock.
    if (const char* minutes = std::getenv("ZZ_DESKTOP_AUTOPLAY_MINUTES")) {
        // atof() gives 0 for text that is no number, and max() lifts negatives to 0, so just a
        // positive value turns the bot on. A replay replaces this everyFrame below.
        desktop.fastMinutes = std::max(0.0, std::atof(minutes));
        if (desktop.fastMinutes > 0) desktop.everyFrame = app::autoplayTick;
    }
    if (player) {
        // The same pair of calls as in runHeadless(): false here, true from everyFrame.
        desktop.inPump = [&player] { player->play(eng::frameCount(), false); };
        // The flag lives inside the lambda, hence mutable. It makes the end of the replay be
        // reported once, although the function goes on being called each frame.
        desktop.everyFrame = [&player, &opt, done = false]() mutable {
            player->play(eng::frameCount(), true);
            if (!done && player->done(eng::frameCount())) {
                done = true;
                reportReplay(opt, *player);
                eng::logWarning("replay: the recording is over; the game is yours");
            }
        };
        // False while the recording still plays and true once it is over, in step with the message
        // above.
        desktop.playerInput = [&player] { return player->done(eng::frameCount()); };
    }
    app::startAhead();  // while SDL opens the window
    int rc = eng::sdl::runDesktop(desktop, [&recorder] {
        recorder.begin();
        app::configureDisplay(eng::platformInfo());
        app::start();
        eng::lifecycle().notify(eng::SystemEvent::Start);  // as the headless start-up does
    });
    recorder.end();
    return rc;
#else
    (void)opt;
    (void)recorder;
    (void)player;
    std::cerr << "zubzubs: this build has no desktop backend; run it with --headless\n";
    return 1;
#endif
}

// Players see warnings and errors; scripts and tests see every line, as they always have.
void setLogLevel(const Options& opt) {
    using app::Verbosity;
    // This default counts when neither --verbose nor --quiet is given.
    eng::LogLevel normal = opt.headless ? eng::LogLevel::Info : eng::LogLevel::Warning;
    eng::setLogThreshold(opt.verbosity == Verbosity::Verbose ? eng::LogLevel::Info
                         : opt.verbosity == Verbosity::Quiet ? eng::LogLevel::Error
                                                             : normal);
}

// A player who started the game from a desktop menu has no terminal: every
// line of this session also goes to <state>/zubzubs/zubzubs.log.
void openLogFile() {
    fs::path state = eng::userDirs().state;
    if (state.empty()) return;
    std::error_code ec;
    // The error code is not looked at: if the folder could not be made, opening the file in it
    // fails and gives the warning. The game starts without a log file in that case.
    fs::create_directories(state / "zubzubs", ec);
    if (!eng::setLogFile(state / "zubzubs" / "zubzubs.log"))
        eng::logWarning("zubzubs: cannot write the log file " + (state / "zubzubs" / "zubzubs.log").string());
}

// The desktop's documents dir when --data-dir does not name one. Says where
// progress goes when HOME could not tell, or that it cannot be kept.
bool chooseDesktopDataDir(TempDataDir& temp) {
    eng::UserDirs dirs = eng::userDirs();
    fs::path dir = eng::defaultDocumentsDir();
    if (!dir.empty()) {
        // Warns when the home folder was found without HOME and progress goes to the usual place
        // below it. A data folder set elsewhere does not hang on HOME, so nothing is said.
        if (!dirs.homeFromEnvironment && !dirs.home.empty() && dirs.data == dirs.home / ".local/share")
            eng::logWarning("zubzubs: HOME is not set; progress is kept in " + dir.string());
        eng::setDocumentsDir(dir);
        return true;
    }
    // The folder is stored in main()'s object and so lasts for the whole run, not just for this
    // function.
    temp.dir = eng::headless::makeTempDir("zubzubs-data");
    if (temp.dir.empty()) {
        std::cerr << "zubzubs: no home folder (HOME is not set) and no temporary folder: cannot start\n";
        return false;
    }
    eng::logWarning("zubzubs: no home folder (HOME is not set): progress cannot be kept; give one with --data-dir DIR");
    eng::setDocumentsDir(temp.dir);
    return true;
}

}  // namespace

// The order of the steps counts. The log level is set before anything can log, the resource dir
// before the settings are looked for, and the platform, seed and documents dir before the game
// starts.
int main(int argc, char** argv) {
    app::Parsed parsed = app::parseCommandLine(argc, argv, ZZ_VERSION, std::cout, std::cerr);
    if (!parsed.options) return parsed.exitCode;
    const Options& opt = *parsed.options;
    setLogLevel(opt);
    if (!opt.headless) openLogFile();

    findResources();
    loadSettingsFile();
    eng::setPlatformInfo(*eng::platformPreset(opt.device));
    eng::setSeedOverride(opt.seed);
    // Tests whether a seed was given, not its value, so --seed 0 works like any other.
    if (opt.seed) eng::seedRandom(*opt.seed);
    // Declared ahead of the recorder and the player, so it is destroyed after them and the folder
    // outlives both.
    TempDataDir temp;
    // A headless run without --replay or --data-dir matches no branch here; runHeadless() makes
    // its folder.
    if (!opt.replay.empty()) {
        // A replay plays on a copy of the progress it recorded, never on the player's own.
        temp.dir = eng::headless::makeTempDir("zubzubs-replay");
        if (temp.dir.empty()) {
            std::cerr << "zubzubs: cannot make a temporary data dir\n";
            return 1;
        }
        eng::setDocumentsDir(temp.dir);
    } else if (!opt.dataDir.empty()) {
        std::error_code ec;
        // A folder that already exists is no error here. The test that follows decides, and it
        // also refuses a path that names a file.
        fs::create_directories(opt.dataDir, ec);
        if (!fs::is_directory(opt.dataDir, ec)) {
            std::cerr << "zubzubs: cannot use " << opt.dataDir << " as the data dir\n";
            return 2;
        }
        eng::setDocumentsDir(opt.dataDir);
    } else if (!opt.headless && !chooseDesktopDataDir(temp)) {
        return 1;
    }

    app::Recorder recorder;
    // Without --record the recorder stays unopened, yet both run functions still call begin() and
    // end() on it.
    if (!opt.record.empty() && !recorder.open(opt.record)) {
        std::cerr << "zubzubs: cannot write the recording " << opt.record << "\n";
        return 2;
    }
    std::optional<eng::headless::Recording> recording;
    std::optional<RecordingPlayer> player;
    if (!opt.replay.empty()) {
        std::string why;
        // Must come after setDocumentsDir() above, so that documentsDir() names the temporary
        // folder and not the player's own.
        recording = app::loadRecording(opt.replay, eng::documentsDir(), &why);
        if (!recording) {
            std::cerr << "zubzubs: cannot replay " << opt.replay << ": " << why << "\n";
            return 2;
        }
        // The player is built from the recording, which is declared first and therefore outlives
        // it.
        player.emplace(*recording);
    }

    // An exception that leaves either run ends as one line on standard error and status 1.
    try {
        return opt.headless ? runHeadless(opt, recorder, player) : runDesktop(opt, recorder, player);
    } catch (const std::exception& e) {
        std::cerr << "zubzubs: " << e.what() << "\n";
        return 1;
    }
}
