/*
 * Drives a whole engine session through text commands and checks the JSON answers together with
 * what the game side observed. Each test builds its own harness, hooks listeners into the engine,
 * sends commands and then compares the recorded events. Time is virtual and moves only through
 * waits, so ticks, timers and delayed replies happen at exact, repeatable moments. Where order
 * matters, such as set-up before the start or touches around an alert, the command sequence in the
 * test is part of what is checked.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/backend/headless/harness.h"
#include "engine/engine.h"
#include "engine/native/native.h"
#include "engine/native/text_field.h"
#include "engine/system/clock.h"
#include "engine/system/http.h"
#include "engine/system/log.h"
#include "engine/system/paths.h"
#include "engine/system/platform.h"
#include "engine/system/random.h"

using eng::headless::Harness;
using nlohmann::json;

namespace {

// The type is tested first because looking up a key in anything but an object throws.
bool isOk(const json& answer) { return answer.is_object() && answer.value("ok", false) == true; }

// An answer without an error gives an empty string, so comparing with a message also fails when
// the command succeeded.
std::string errorOf(const json& answer) { return answer.value("error", std::string()); }

// A rect that records every touch phase it gets.
struct TouchPad {
    std::vector<std::string> phases;
    eng::Rect* rect = nullptr;
    // The rect is centred on the point: at 100, 100 with a size of 40 it reaches from 80 to 120.
    // The listener keeps a pointer to this object, so the pad must not be copied or moved and has
    // to live as long as touches can arrive.
    explicit TouchPad(float x, float y) {
        rect = &eng::scene().newRect(nullptr, x, y, 40, 40);
        rect->setTouchListener([this](eng::TouchEvent& ev) {
            phases.push_back(std::string(eng::touchPhaseName(ev.phase)) + " " + std::to_string(ev.id));
            return true;
        });
    }
};

}  // namespace

TEST(HeadlessProtocol, MalformedCommandsAnswerAnErrorAndTheRunGoesOn) {
    Harness h;
    // Covers wrong argument counts, bad numbers, trailing text and broken JSON.
    // 18446744073709551616 is 2^64, one more than 64 bits hold, and 1e39 is beyond a float. Some
    // lines are well formed but have nothing to act on: no alert is open for "alert 1", and no
    // field has the focus for "type hello" or "submit".
    const char* bad[] = {
        "",
        "   ",
        "frobnicate",
        "wait",
        "wait -5",
        "wait 1.5",
        "wait 99999999999",
        "wait 18446744073709551616",
        "down 1e39 5",
        "wait 10 20",
        "seed x",
        "device nokia3310",
        "set colour blue",
        "http-reply https://x",
        "http-reply https://x abc body",
        "http-reply https://x 42 body",
        "http-reply https://x 200 \"body\" more",  // nothing may follow a quoted text
        "set model \"Kindle\" Fire",
        "datadir \"/tmp\" x",
        "http-fail",
        "launch-notification {bad json",
        "notify",
        "notify [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[",
        "down 1",
        "down x y",
        "move 1 2 3 4",
        "up nan 3",
        "tap 1",
        "tap-image",
        "tap-text",
        "tap-text \"unterminated",
        "key",
        "key home",
        "alert 1",
        "alert one",
        "type hello",
        "submit",
        "dump",
        "dump everything",
        "screenshot",
        "suspend now",
        "quit please",
    };
    for (const char* line : bad) {
        json answer = h.run(line);
        // The default is true, so an answer that lacks "ok" altogether fails here as well.
        EXPECT_FALSE(answer.value("ok", true)) << line;
        EXPECT_FALSE(errorOf(answer).empty()) << line;
    }
    // A very long line and broken UTF-8 still get one clean answer.
    EXPECT_EQ(errorOf(h.run(std::string(2 << 20, 'x'))), "line too long");
    // Takes the raw answer text, because the point is whether it is valid JSON when the command it
    // may quote is not valid UTF-8.
    std::string broken = h.session().answer("\xff\xfe 1");
    EXPECT_FALSE(json::parse(broken, nullptr, false).is_discarded()) << broken;
    // Phases of touches that never began are harmless.
    EXPECT_TRUE(isOk(h.run("up 10 10 77")));
    EXPECT_TRUE(isOk(h.run("move 10 10 -4")));
    // The status is checked; an empty body is allowed.
    EXPECT_TRUE(isOk(h.run("http-reply https://x 204")));
    // After all those errors the same session still runs an ordinary command.
    EXPECT_TRUE(isOk(h.run("wait 10")));
}

TEST(HeadlessProtocol, AStreamedLinePastTheCapIsCutWhileRead) {
    Harness h;
    // A line of 3 MiB is followed by a normal command in the same stream.
    std::istringstream in(std::string(3 << 20, 'x') + "\nwait 10\n");
    std::ostringstream out;
    h.session().runStream(in, out);
    std::istringstream answers(out.str());
    std::string first, second;
    std::getline(answers, first);
    std::getline(answers, second);
    // The rest of the long line must be dropped. If it were read as further commands, the second
    // answer would be another error and not the reply to the wait.
    EXPECT_EQ(errorOf(json::parse(first)), "line too long");
    EXPECT_TRUE(json::parse(second).value("ok", false));
}

TEST(HeadlessProtocol, UsageErrorsNameTheCommandsShape) {
    Harness h;
    EXPECT_EQ(errorOf(h.run("tap 1")), "usage: tap X Y");
    EXPECT_EQ(errorOf(h.run("frobnicate 1 2")), "unknown command: frobnicate");
    // No screenshot hook is set in this test, so there is nothing that could take the picture.
    EXPECT_EQ(errorOf(h.run("screenshot out.png")), "screenshots need the SDL renderer");
}

TEST(HeadlessProtocol, WaitTicksAtSixtyHertzOnExactMilliseconds) {
    Harness h;
    std::vector<uint64_t> times;
    eng::ticks().add([&](const eng::FrameEvent& ev) { times.push_back(ev.timeMs); });
    json answer = h.run("wait 100");
    ASSERT_TRUE(isOk(answer));
    EXPECT_EQ(answer["t"], 100);
    // Tick n falls at n * 1000 / 60, rounded down: 16.7 gives 16, 33.3 gives 33, and the third is
    // exactly 50. Working from n keeps the rounding from adding up, so tick 60 lands on 1000.
    EXPECT_EQ(times, (std::vector<uint64_t>{16, 33, 50, 66, 83, 100}));
    h.wait(900);
    EXPECT_EQ(times.size(), 60u);
    EXPECT_EQ(times.back(), 1000u);
    EXPECT_EQ(eng::nowMs(), 1000u);
    EXPECT_EQ(eng::wallSeconds(), eng::headless::kVirtualEpoch + 1);
    // Waits shorter than a tick add up.
    for (int i = 0; i < 17; ++i) h.wait(1);
    // Tick 61 is due at 61 * 1000 / 60 = 1016, which the single milliseconds up to 1017 pass once.
    EXPECT_EQ(times.size(), 61u);
    EXPECT_EQ(h.state()["t"], 1017);
}

TEST(HeadlessProtocol, TouchesArriveWithTheirPhaseAndId) {
    Harness h;
    TouchPad pad(100, 100);
    // Without an id the finger is number 1. The point 90, 90 is inside the pad, which starts at
    // 80.
    for (const char* line : {"down 100 100", "move 105 100", "up 105 100", "down 90 90 3", "cancel 90 90 3"})
        ASSERT_TRUE(isOk(h.run(line))) << line;
    h.tap(110, 110);
    h.tap(300, 300);  // misses
    // Each tap is a began and an ended with finger 1. The tap at 300, 300 leaves no trace, so one
    // pair closes the list.
    EXPECT_EQ(pad.phases, (std::vector<std::string>{"began 1", "moved 1", "ended 1", "began 3", "cancelled 3",
                                                    "began 1", "ended 1"}));
}

TEST(HeadlessProtocol, KeysAndSystemNotifications) {
    Harness h;
    std::vector<std::string> seen;
    eng::input().addKeyListener([&](const eng::KeyEvent& ev) {
        seen.push_back(ev.keyName + (ev.down ? " down" : " up"));
        // Claims the press but not the release. The command sends both and still answers
        // "handled".
        return ev.down;
    });
    eng::lifecycle().add([&](eng::SystemEvent e) { seen.push_back(eng::systemEventName(e)); });
    json key = h.run("key back");
    ASSERT_TRUE(isOk(key));
    EXPECT_EQ(key["handled"], true);
    for (const char* line : {"suspend", "resume", "lowmemory", "exit"}) ASSERT_TRUE(isOk(h.run(line))) << line;
    EXPECT_EQ(seen, (std::vector<std::string>{"back down", "back up", "applicationSuspend", "applicationResume",
                                              "memoryWarning", "applicationExit"}));
    // `exit` is the notification only: the session still answers, and `quit`
    // does not send a second one.
    EXPECT_TRUE(isOk(h.run("quit")));
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "applicationExit"), 1);
    // A finished session keeps answering, but refuses to run anything more.
    EXPECT_EQ(errorOf(h.run("wait 10")), "the session has ended");
}

TEST(HeadlessProtocol, AlertsAreListedAndAnswered) {
    Harness h;
    int pressed = -1;
    eng::showAlert("Older", "first", {"OK"});
    eng::showAlert("Rate us", "Do you like it?", {"Later", "Rate"}, [&](int i) { pressed = i; });
    json dump = h.run("dump alerts");
    ASSERT_TRUE(isOk(dump));
    ASSERT_EQ(dump["alerts"].size(), 2u);
    // Alerts are listed in the order they were opened, so the newer one is entry 1.
    EXPECT_EQ(dump["alerts"][1],
              (json{{"title", "Rate us"}, {"message", "Do you like it?"}, {"buttons", {"Later", "Rate"}}}));
    // Buttons count from 1, so with two of them both 3 and 0 are refused. A refused answer leaves
    // the alert open for the next command.
    EXPECT_FALSE(isOk(h.run("alert 3")));
    EXPECT_FALSE(isOk(h.run("alert 0")));
    ASSERT_TRUE(isOk(h.run("alert 2")));
    // The newest alert takes the answer, and its callback gets the same one-based number. The
    // older alert then remains.
    EXPECT_EQ(pressed, 2);
    EXPECT_EQ(h.run("dump alerts")["alerts"].size(), 1u);
}

TEST(HeadlessProtocol, AnOpenAlertTakesTheTouches) {
    Harness h;
    TouchPad pad(100, 100);
    // This finger goes down before the alert opens, which sets up the cancelled touch below.
    ASSERT_TRUE(isOk(h.run("down 100 100")));
    eng::showAlert("Attention!", "Sure?", {"Return", "Exit"});
    for (const char* line : {"down 100 100 2", "tap 100 100"})
        EXPECT_EQ(errorOf(h.run(line)), "an alert is open: answer it with alert N") << line;
    // The pad has seen this finger begin, so it must also see it end in some way. It gets
    // "cancelled" in place of "ended", and a second release finds no finger to cancel.
    EXPECT_EQ(h.run("up 100 100")["cancelled"], true);        // the finger that was down
    EXPECT_FALSE(h.run("up 100 100").contains("cancelled"));  // nothing is down any more
    // Answering closes the alert, after which a tap reaches the pad again.
    ASSERT_TRUE(isOk(h.run("alert 1")));
    h.tap(100, 100);
    EXPECT_EQ(pad.phases, (std::vector<std::string>{"began 1", "cancelled 1", "began 1", "ended 1"}));
}

TEST(HeadlessProtocol, TypingGoesToTheFocusedField) {
    Harness h;
    std::vector<std::string> events;
    eng::TextField& field = eng::newTextField(nullptr, 160, 100, 200, 30);
    // Records just the two phases of interest and ignores the others, such as those for gaining
    // focus.
    field.listener = [&](const eng::TextFieldEvent& ev) {
        if (ev.phase == eng::TextFieldPhase::Editing) events.push_back("editing " + ev.text);
        if (ev.phase == eng::TextFieldPhase::Submitted) events.push_back("submitted " + ev.text);
    };
    // No field has the focus yet, so the text has nowhere to go and the command fails.
    EXPECT_FALSE(isOk(h.run("type nobody listens")));
    field.focus();
    // Unquoted text runs to the end of the line, inner spaces included, and may hold characters
    // outside ASCII.
    ASSERT_TRUE(isOk(h.run("type Zoë 2")));
    // Quotes keep the outer spaces, and a backslash allows quotes inside. The new text replaces
    // the old: the second event does not contain "Zoë 2".
    ASSERT_TRUE(isOk(h.run("type \"  padded \\\"quoted\\\"  \"")));
    ASSERT_TRUE(isOk(h.run("submit")));
    // The first two events and the last are pinned down, which leaves room for other edits in
    // between.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[0], "editing Zoë 2");
    EXPECT_EQ(events[1], "editing   padded \"quoted\"  ");
    EXPECT_EQ(events.back(), "submitted   padded \"quoted\"  ");
}

TEST(HeadlessProtocol, ScriptedHttpAnswersOnALaterTick) {
    Harness h;
    // Replies are chosen by the start of the URL. This body is quoted with escapes, while the next
    // one is simply the rest of its line.
    ASSERT_TRUE(isOk(h.run("http-reply https://api.example.com/ 200 \"{\\\"a\\\":1}\"")));
    ASSERT_TRUE(isOk(h.run("http-reply https://api.example.com/v2/ 404 not here")));
    ASSERT_TRUE(isOk(h.run("http-fail https://down.example.com/")));
    std::vector<std::string> got;
    // The reply comes after this function has returned, so the callback copies the URL and refers
    // only to the list that outlives it.
    auto ask = [&](const std::string& url) {
        eng::httpRequest({"GET", url, ""}, [&got, url](const eng::HttpResponse& r) {
            got.push_back(r.isError ? "error" : std::to_string(r.status) + " " + r.body);
        });
    };
    ask("https://api.example.com/v1/x");
    ask("https://api.example.com/v2/x");  // the longer prefix wins
    ask("https://down.example.com/y");
    // No script matches this address, so the request ends in an error and nothing goes out to a
    // network.
    ask("https://nobody.example.com/");
    // Past the reply cap is an error, whoever answered.
    h.backend().addReply({"https://big.example.com/", false, 200, std::string(eng::kHttpMaxReplyBytes + 1, 'x')});
    ask("https://big.example.com/");
    EXPECT_TRUE(got.empty());  // never inside the call
    h.wait(100);
    // Answers arrive in the order of the requests. The last reply has status 200 but is one byte
    // over the limit, so it counts as an error.
    EXPECT_EQ(got, (std::vector<std::string>{"200 {\"a\":1}", "404 not here", "error", "error", "error"}));
    ASSERT_EQ(h.backend().requests().size(), 5u);
    EXPECT_EQ(h.backend().requests()[1].url, "https://api.example.com/v2/x");
}

TEST(HeadlessProtocol, LinksLogsAndVideosAreRecorded) {
    Harness h;
    eng::openURL("https://example.com/a");
    eng::openURL("market://details?id=x");
    eng::log("hello from the game");
    json urls = h.run("dump urls");
    ASSERT_TRUE(isOk(urls));
    // The dump lists both links the game asked for, while the backend's own list below holds only
    // the https one.
    EXPECT_EQ(urls["urls"], (json{"https://example.com/a", "market://details?id=x"}));
    EXPECT_EQ(h.backend().openedURLs(), (std::vector<std::string>{"https://example.com/a"}));
    auto lines = h.logLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "hello from the game"), lines.end());
    EXPECT_TRUE(h.logLines().empty());  // only lines since the last dump

    bool ended = false;
    eng::playVideo("intro.m4v", false, [&] { ended = true; });  // no such file: it ends at once
    h.wait(20);
    EXPECT_TRUE(ended);
    EXPECT_EQ(h.backend().videos().size(), 1u);
}

TEST(HeadlessProtocol, NotificationsAtLaunchAndWhileRunning) {
    Harness h;
    // Must be sent before the start, since a notification that launched the game has to be known
    // by then. The JSON is the rest of the line and needs no quotes.
    ASSERT_TRUE(isOk(h.run("launch-notification {\"url\":\"https://example.com\"}")));
    EXPECT_TRUE(eng::launchArgs().hasNotification);
    EXPECT_EQ(eng::launchArgs().notification.custom["url"], "https://example.com");
    json received;
    eng::addNotificationListener([&](const eng::LocalNotification& n) {
        received = n.custom;
        return true;
    });
    // Delivery happens inside the command, so the listener has already run when the answer is
    // back.
    ASSERT_TRUE(isOk(h.run("notify {\"level\":3}")));
    EXPECT_EQ(received, (json{{"level", 3}}));
}

TEST(HeadlessProtocol, SetUpCommands) {
    Harness h;
    // A preset fills in the whole device description, and the "set" commands then change single
    // fields of it.
    ASSERT_TRUE(isOk(h.run("device kindle")));
    EXPECT_EQ(eng::platformInfo().model, eng::platformPreset("kindle")->model);
    ASSERT_TRUE(isOk(h.run("set model Kindle Fire HD")));
    EXPECT_EQ(eng::platformInfo().model, "Kindle Fire HD");
    ASSERT_TRUE(isOk(h.run("set pixel-w 1080")));
    EXPECT_EQ(eng::platformInfo().pixelW, 1080);

    // Neither folder level exists yet, so the command has to create both.
    std::filesystem::path dir = h.dataDir() / "nested" / "data";
    ASSERT_TRUE(isOk(h.run("datadir " + dir.string())));
    EXPECT_EQ(eng::documentsDir(), dir);
    EXPECT_TRUE(std::filesystem::is_directory(dir));

    // A seed replays the generator.
    ASSERT_TRUE(isOk(h.run("seed 42")));
    // The first value after seeding is remembered, and seeding again with the same number must
    // bring it back.
    int a = eng::randomInt(1, 1000000);
    ASSERT_TRUE(isOk(h.run("seed 42")));
    EXPECT_EQ(eng::randomInt(1, 1000000), a);
    EXPECT_EQ(eng::seedOverride(), 42u);
}

TEST(HeadlessProtocol, StartRunsTheGameHooksOnce) {
    // The hooks are handed over when the harness is built, so they have to be filled in before
    // that.
    eng::headless::AppHooks hooks;
    std::vector<std::string> calls;
    hooks.configureDisplay = [&](const eng::PlatformInfo& info) { calls.push_back("display " + info.model); };
    hooks.start = [&] { calls.push_back("start"); };
    hooks.dumpState = [] { return json{{"screen", "mainView"}, {"overlay", nullptr}, {"height", 12.5}}; };
    // The explicit array call keeps the single row a list; bare braces around a name and a value
    // could be read as an object.
    hooks.dumpStore = [] { return json{{"tables", {{"player", json::array({{{"name", "ZUB"}}})}}}}; };
    Harness h(hooks);
    eng::lifecycle().add([&](eng::SystemEvent e) { calls.push_back(eng::systemEventName(e)); });
    h.start();
    EXPECT_EQ(errorOf(h.run("start")), "already started");
    EXPECT_FALSE(isOk(h.run("launch-notification {}")));  // too late to have been opened by one
    // The display is set up first, then the game starts, and then the system event goes out. Each
    // appears once, although "start" was sent twice.
    EXPECT_EQ(calls, (std::vector<std::string>{"display " + eng::platformPreset("desktop")->model, "start",
                                               "applicationStart"}));
    json state = h.state();
    // The fields from the game's hook appear at the top level of the state answer.
    EXPECT_EQ(state["screen"], "mainView");
    EXPECT_EQ(state["height"], 12.5);
    EXPECT_EQ(h.run("dump store")["tables"]["player"][0]["name"], "ZUB");
}

TEST(HeadlessProtocol, ScreenshotsGoThroughTheHook) {
    Harness h;
    std::vector<std::string> shots;
    // The return value says whether the picture was taken; here one path is made to fail.
    h.backend().setScreenshotHook([&](const std::string& path) {
        shots.push_back(path);
        return path != "/nope/x.png";
    });
    // The path is the rest of the line, so it may contain a space.
    json answer = h.run("screenshot out dir/a.png");
    ASSERT_TRUE(isOk(answer));
    EXPECT_EQ(answer["file"], "out dir/a.png");
    EXPECT_FALSE(isOk(h.run("screenshot /nope/x.png")));
    // A pending one is taken by the first frame presented at or after its time.
    h.backend().requestScreenshot("later.png", 500);
    h.wait(490);
    // Two calls so far, as the failed one reached the hook too. At 490 no frame has come at or
    // after 500 yet.
    EXPECT_EQ(shots.size(), 2u);
    h.wait(20);
    // The next 20 ms include tick 30, at exactly 500, which takes the pending picture.
    EXPECT_EQ(shots.back(), "later.png");
    EXPECT_EQ(h.backend().pendingShotResult(), true);
}

TEST(HeadlessProtocol, AGameRequestToExitEndsTheSession) {
    Harness h;
    int exits = 0;
    eng::lifecycle().add([&](eng::SystemEvent e) { exits += e == eng::SystemEvent::Exit; });
    eng::timers().after(50, [] { eng::requestExit(); });
    // The timer fires at 50 ms, so the wait breaks off long before its 1000. It still counts as a
    // success and reports the exit.
    json answer = h.run("wait 1000");
    EXPECT_TRUE(isOk(answer));
    EXPECT_EQ(answer["exit"], true);
    EXPECT_TRUE(h.session().finished());
    EXPECT_EQ(exits, 1);
    EXPECT_LT(h.session().nowMs(), 100u);  // no ticks after the request
}

TEST(HeadlessProtocol, HelpListsEveryCommand) {
    Harness h;
    json help = h.run("help");
    ASSERT_TRUE(isOk(help));
    std::string all = help["commands"].dump();
    // The search text begins with a quote but does not end with one, so a name has to start an
    // entry while arguments may follow it.
    for (const char* name :
         {"seed",      "device",   "set",  "datadir", "http-reply", "http-fail",  "launch-notification",
          "start",     "wait",     "down", "move",    "up",         "cancel",     "tap",
          "tap-image", "tap-text", "key",  "suspend", "resume",     "exit",       "lowmemory",
          "notify",    "alert",    "type", "submit",  "dump",       "screenshot", "quit"})
        EXPECT_NE(all.find(std::string("\"") + name), std::string::npos) << name;
}
