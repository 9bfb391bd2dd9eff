/*
 * Drives the engine by text commands, one per line, each answered with one JSON object, on a clock
 * that moves only when a command moves it. runStream() reads lines, and answer() passes each to
 * run(), which finds the handler in kCommands and gives it the remaining words as Args. Handlers
 * report bad input by throwing, and run() turns that into an answer with ok false. Input goes
 * through deliver(), which queues an event on the backend and runs one frame, so the answer comes
 * after that frame. finish() ends the session once, after which run() refuses further commands.
 */
#include "engine/backend/headless/automation.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <istream>
#include <optional>
#include <ostream>
#include <stdexcept>

#include "engine/backend/headless/scene_dump.h"
#include "engine/engine.h"
#include "engine/native/native.h"
#include "engine/native/text_field.h"
#include "engine/system/float_text.h"
#include "engine/system/input_journal.h"
#include "engine/system/json_depth.h"
#include "engine/system/log.h"
#include "engine/system/paths.h"
#include "engine/system/platform.h"
#include "engine/system/random.h"

namespace eng::headless {

using ojson = nlohmann::ordered_json;

namespace {

constexpr size_t kMaxLine = 1 << 20;
constexpr int kMaxJsonDepth = 64;
constexpr const char* kAlertIsOpen = "an alert is open: answer it with alert N";

// A bad command: run() turns it into {"ok":false,"error":...}.
struct CommandError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

ojson ok() { return ojson{{"ok", true}}; }

// Plain comparisons rather than std::isspace, which is undefined for the negative char values that
// UTF-8 bytes can have.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// Length of the JSON string literal at the start of s (quotes included), 0 if unterminated.
size_t quotedLength(std::string_view s) {
    // Starts past the opening quote. A backslash skips the character after it, so an escaped quote
    // does not end the literal: "a\"b" gives 6.
    for (size_t i = 1; i < s.size(); ++i) {
        if (s[i] == '\\')
            ++i;
        else if (s[i] == '"')
            return i + 1;
    }
    return 0;
}

// Depth is checked on the raw text, before the parser builds nested values from it. The parser
// runs with exceptions off, and its discarded result becomes an error that names the command.
nlohmann::json parseJson(std::string_view text, const char* what) {
    if (jsonNestsDeeperThan(text, kMaxJsonDepth)) throw CommandError(std::string(what) + ": JSON nested too deeply");
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) throw CommandError(std::string(what) + ": not valid JSON");
    return j;
}

// Worked out from the frame number, not by adding 16 each time, so rounding never builds up:
// frames 1, 2 and 3 fall at 16, 33 and 50 ms, and frame 60 at exactly 1000.
uint64_t tickTimeMs(uint64_t frame) { return frame * 1000 / 60; }

// One line of the input, of which at most one byte past the cap is kept: a
// longer line is read to its end but costs no more memory than the cap. False
// at the end of the input.
bool readLine(std::istream& in, std::string& line) {
    line.clear();
    std::streambuf* buf = in.rdbuf();
    if (!buf) return false;
    bool any = false;
    for (int c = buf->sbumpc(); c != std::char_traits<char>::eof(); c = buf->sbumpc()) {
        any = true;
        if (c == '\n') return true;
        // The comparison lets one byte past kMaxLine in, which is how run() can tell a line that
        // is too long from one that just fits.
        if (line.size() <= kMaxLine) line.push_back(static_cast<char>(c));
    }
    // Reading the buffer directly leaves the stream's state alone, so the end is marked by hand. A
    // last line without a newline still counts as a line.
    in.setstate(std::ios::eofbit);
    return any;
}

}  // namespace

// The words of one command line.
struct AutomationSession::Args {
    // Both views point into the line given to run(), so they are good only while the handler runs;
    // anything an event needs later must be copied into a string.
    std::string_view name;
    std::string_view rest;  // after the name, trimmed
    const char* usage = "";

    // Needs usage, which run() fills in before it calls the handler.
    [[noreturn]] void fail() const { throw CommandError(std::string("usage: ") + usage); }

    bool empty() const { return rest.empty(); }
    // Takes the next word off rest. Running out of words is a usage error, so a handler tests
    // empty() before it reads an optional argument.
    std::string_view word() {
        rest = trim(rest);
        if (rest.empty()) fail();
        size_t end = 0;
        while (end < rest.size() && !isSpace(rest[end])) ++end;
        std::string_view w = rest.substr(0, end);
        rest = trim(rest.substr(end));
        return w;
    }
    // Called after the last argument and before the handler acts, so a command with words left
    // over changes nothing.
    void done() const {
        if (!rest.empty()) fail();
    }
    template <class T>
    T integer(std::string_view w) const {
        T v{};
        auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
        // The whole word must be a number that fits T: 12x fails, and so does -1 when T is
        // unsigned.
        if (ec != std::errc() || p != w.data() + w.size()) fail();
        return v;
    }
    template <class T>
    T integer() {
        return integer<T>(word());
    }
    float number() {
        std::string_view w = word();
        float v = 0;
        auto [p, ec] = eng::fromChars(w.data(), w.data() + w.size(), v);
        // Infinity and NaN are refused here, before they can become coordinates.
        if (ec != std::errc() || p != w.data() + w.size() || !std::isfinite(v)) fail();
        return v;
    }
    // A JSON string literal, or else the rest of the line as it is.
    std::string text() {
        std::string_view r = trim(rest);
        if (!r.empty() && r.front() == '"') {
            size_t n = quotedLength(r);
            if (n == 0) fail();
            // Only the literal itself is parsed. A bad escape gives a discarded value, which is
            // not a string and so ends in the usage error.
            auto j = nlohmann::json::parse(r.substr(0, n), nullptr, false);
            if (!j.is_string()) fail();
            rest = trim(r.substr(n));
            return j.get<std::string>();
        }
        // An unquoted text uses up the line, so a done() after it cannot fail. It may be empty,
        // and handlers that need a value check for that themselves.
        rest = {};
        return std::string(r);
    }
    // TEXT [N]: an unquoted text ending in a whole number takes it as N.
    std::string textAndIndex(std::optional<int>& index) {
        std::string_view r = trim(rest);
        if (r.empty()) fail();
        if (r.front() == '"') {
            std::string t = text();
            if (!rest.empty()) index = integer<int>(word());
            done();
            return t;
        }
        // "Level 3" without its quotes gives the text Level and N = 3; with the quotes the number
        // stays in the text. A lone 3 has no blank before it and is taken as text.
        size_t lastSpace = r.find_last_of(" \t");
        if (lastSpace != std::string_view::npos) {
            std::string_view last = r.substr(lastSpace + 1);
            int v = 0;
            auto [p, ec] = std::from_chars(last.data(), last.data() + last.size(), v);
            if (ec == std::errc() && p == last.data() + last.size()) {
                index = v;
                rest = {};
                return std::string(trim(r.substr(0, lastSpace)));
            }
        }
        rest = {};
        return std::string(r);
    }
};

// Each row holds the name, the usage line and the handler. Names are compared whole, so tap does
// not catch tap-text, and the usage line serves both the error message and help, which lists the
// rows in this order.
const AutomationSession::Command AutomationSession::kCommands[] = {
    {"seed", "seed N", &AutomationSession::cmdSeed},
    {"device", "device NAME", &AutomationSession::cmdDevice},
    {"set", "set KEY VALUE", &AutomationSession::cmdSet},
    {"datadir", "datadir PATH", &AutomationSession::cmdDatadir},
    {"http-reply", "http-reply PREFIX STATUS BODY", &AutomationSession::cmdHttpReply},
    {"http-fail", "http-fail PREFIX", &AutomationSession::cmdHttpFail},
    {"launch-notification", "launch-notification JSON", &AutomationSession::cmdLaunchNotification},
    {"start", "start", &AutomationSession::cmdStart},
    {"wait", "wait MS", &AutomationSession::cmdWait},
    {"down", "down X Y [ID]", &AutomationSession::cmdDown},
    {"move", "move X Y [ID]", &AutomationSession::cmdMove},
    {"up", "up X Y [ID]", &AutomationSession::cmdUp},
    {"cancel", "cancel X Y [ID]", &AutomationSession::cmdCancel},
    {"tap", "tap X Y", &AutomationSession::cmdTap},
    {"tap-image", "tap-image FILE [N]", &AutomationSession::cmdTapImage},
    {"tap-text", "tap-text TEXT [N]", &AutomationSession::cmdTapText},
    {"key", "key back", &AutomationSession::cmdKey},
    {"wheel", "wheel DX DY [X Y]", &AutomationSession::cmdWheel},
    {"suspend", "suspend", &AutomationSession::cmdSuspend},
    {"resume", "resume", &AutomationSession::cmdResume},
    {"exit", "exit", &AutomationSession::cmdExit},
    {"lowmemory", "lowmemory", &AutomationSession::cmdLowMemory},
    {"notify", "notify JSON", &AutomationSession::cmdNotify},
    {"alert", "alert N", &AutomationSession::cmdAlert},
    {"type", "type TEXT", &AutomationSession::cmdType},
    {"submit", "submit", &AutomationSession::cmdSubmit},
    {"dump", "dump scene|log|audio|alerts|urls|store|state|services", &AutomationSession::cmdDump},
    {"screenshot", "screenshot FILE", &AutomationSession::cmdScreenshot},
    {"quit", "quit", &AutomationSession::cmdQuit},
    {"help", "help", &AutomationSession::cmdHelp},
};

AutomationSession::AutomationSession(HeadlessBackend& backend, AppHooks hooks)
    : backend_(backend), hooks_(std::move(hooks)) {
    // Recording starts with the session, so lines logged before the start command can be dumped
    // too.
    setLogRecording(true);
}

// No exception leaves this function: whatever a handler or the game code under it throws becomes
// an error answer, and the session can go on with the next line.
ojson AutomationSession::run(std::string_view line) {
    try {
        if (finished_) throw CommandError("the session has ended");
        if (line.size() > kMaxLine) throw CommandError("line too long");
        Args args;
        args.rest = trim(line);
        if (args.rest.empty()) throw CommandError("empty command");
        size_t end = 0;
        while (end < args.rest.size() && !isSpace(args.rest[end])) ++end;
        args.name = args.rest.substr(0, end);
        args.rest = trim(args.rest.substr(end));
        for (const Command& c : kCommands) {
            if (args.name != c.name) continue;
            args.usage = c.usage;
            ojson answer = (this->*c.handler)(args);
            // The session can end inside any command that runs a frame, not just in quit, so the
            // mark is added here for all handlers.
            if (finished_ && !answer.contains("exit")) answer["exit"] = true;
            return answer;
        }
        // The cut at 64 bytes may split a UTF-8 character; answer() replaces the broken piece.
        throw CommandError("unknown command: " + std::string(args.name.substr(0, 64)));
    } catch (const std::exception& e) {
        return ojson{{"ok", false}, {"error", e.what()}};
    } catch (...) {
        return ojson{{"ok", false}, {"error", "unexpected failure"}};
    }
}

// The compact form escapes line breaks inside strings, so an answer is always a single line.
std::string AutomationSession::answer(std::string_view line) {
    // Texts from the game may hold broken UTF-8; replace rather than fail.
    return run(line).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void AutomationSession::runStream(std::istream& in, std::ostream& out) {
    std::string line;
    while (!finished_ && readLine(in, line)) {
        std::string_view t = trim(line);
        // Blank lines and # comments get no answer, so a caller that pairs answers with lines must
        // not count them.
        if (t.empty() || t.front() == '#') continue;
        out << answer(line) << '\n';
        // A program at the other end of a pipe may wait for this answer before it sends its next
        // command.
        out.flush();
    }
    // Input that simply stops ends the session as quit does, with the Exit event sent if it was
    // not already.
    finish();
}

// ---------------------------------------------------------------- time

void AutomationSession::runTick() {
    // The order matters: the backend's clock is set before the engine steps to the same time,
    // autoplay acts on the stepped state, and the frame is presented before a requested exit ends
    // the session.
    ++frame_;
    uint64_t t = tickTimeMs(frame_);
    if (t > elapsedMs_) elapsedMs_ = t;
    backend_.setNowMs(t);
    stepFrame(t);
    if (autoplay_ && started_ && hooks_.autoplayTick) hooks_.autoplayTick();
    backend_.present();
    if (exitRequested()) finish();
}

// Runs the frames due up to the target and keeps the remainder, so short waits add up. From 0,
// wait 20 runs frame 1 (16 ms) and stands at 20; another wait 20 runs frame 2 (33 ms) and stands
// at 40.
void AutomationSession::advance(uint64_t ms) {
    uint64_t target = elapsedMs_ + ms;
    while (!finished_ && tickTimeMs(frame_ + 1) <= target) runTick();
    // When the game ended on the way, the time stays at the last frame run instead of the target.
    if (!finished_) elapsedMs_ = target;
}

void AutomationSession::tick() {
    if (!finished_) runTick();
}

// Costs one frame of time, so a command that delivers an event also moves the clock on to the next
// frame.
void AutomationSession::deliver(std::function<void()> event) {
    backend_.queue(std::move(event));
    tick();
}

void AutomationSession::startGame() {
    if (started_) return;
    // Set before the hooks run, so a call back into this function does nothing. The display is
    // configured before the game's start code, which may already need its size.
    started_ = true;
    if (hooks_.configureDisplay) hooks_.configureDisplay(platformInfo());
    if (hooks_.start) hooks_.start();
    lifecycle().notify(SystemEvent::Start);
}

void AutomationSession::finish() {
    if (finished_) return;
    // Set before the event goes out, so handlers that lead back here do not end the session twice.
    // exitSent_ holds back a second Exit when the exit command has already sent one.
    finished_ = true;
    if (!exitSent_) lifecycle().notify(SystemEvent::Exit);
    exitSent_ = true;
}

// ---------------------------------------------------------------- set-up

ojson AutomationSession::cmdSeed(Args& a) {
    auto seed = a.integer<uint64_t>();
    a.done();
    setSeedOverride(seed);
    seedRandom(seed);
    return ok();
}

ojson AutomationSession::cmdDevice(Args& a) {
    std::string name(a.word());
    a.done();
    auto preset = platformPreset(name);
    if (!preset) {
        std::string known;
        for (const auto& n : platformPresetNames()) known += (known.empty() ? "" : ", ") + n;
        throw CommandError("unknown device " + name.substr(0, 64) + " (known: " + known + ")");
    }
    setPlatformInfo(*preset);
    return ok();
}

ojson AutomationSession::cmdSet(Args& a) {
    std::string key(a.word());
    std::string value = a.text();
    a.done();
    // A copy is changed and stored only if the override is accepted, so a refused value leaves the
    // current platform as it was.
    PlatformInfo info = platformInfo();
    if (applyPlatformOverride(info, key, value)) {
        setPlatformInfo(info);
        return ok();
    }
    // Not a platform string: perhaps an option of the game's service stand-ins (gc-login).
    if (hooks_.setOption && hooks_.setOption(key, value)) return ok();
    throw CommandError("cannot set " + key.substr(0, 64) + " to \"" + value.substr(0, 64) + "\"");
}

ojson AutomationSession::cmdDatadir(Args& a) {
    std::filesystem::path dir = a.text();
    a.done();
    // text() lets an empty path through, for instance from datadir without an argument, so it is
    // caught here.
    if (dir.empty()) a.fail();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir, ec))
        throw CommandError("cannot use " + dir.string() + " as the data dir");
    setDocumentsDir(dir);
    return ok();
}

// The body comes last because, unquoted, it takes the rest of the line, blanks included. It may be
// empty; the prefix is a single word.
ojson AutomationSession::cmdHttpReply(Args& a) {
    ScriptedReply r;
    r.prefix = a.word();
    r.status = a.integer<int>();
    if (r.status < 100 || r.status > 599) a.fail();
    r.body = a.text();
    a.done();
    backend_.addReply(std::move(r));
    return ok();
}

ojson AutomationSession::cmdHttpFail(Args& a) {
    ScriptedReply r;
    r.prefix = a.word();
    a.done();
    r.fail = true;
    backend_.addReply(std::move(r));
    return ok();
}

ojson AutomationSession::cmdLaunchNotification(Args& a) {
    // The whole rest of the line is the JSON, so there is no done(): parseJson() refuses trailing
    // words.
    if (a.empty()) a.fail();
    if (started_) throw CommandError("launch-notification comes before start");
    LaunchArgs args;
    args.hasNotification = true;
    args.notification.custom = parseJson(a.rest, "launch-notification");
    setLaunchArgs(args);
    return ok();
}

ojson AutomationSession::cmdStart(Args& a) {
    a.done();
    if (started_) throw CommandError("already started");
    // Runs no frame: the first one comes with a wait or with the first command that delivers an
    // event.
    startGame();
    return ok();
}

ojson AutomationSession::cmdWait(Args& a) {
    auto ms = a.integer<uint64_t>();
    a.done();
    // Bounds how long one command can run and keeps the sum in advance() from overflowing on a
    // huge number.
    if (ms > kMaxWaitMs) throw CommandError("wait: at most " + std::to_string(kMaxWaitMs) + " ms at a time");
    advance(ms);
    return ojson{{"ok", true}, {"t", elapsedMs_}};
}

// ---------------------------------------------------------------- input

ojson AutomationSession::touchPhase(Args& a, int phase) {
    float x = a.number(), y = a.number();
    // Finger 1 is the default and also the one tapAt() uses, so a tap while finger 1 is held down
    // acts on that same finger.
    int id = a.empty() ? 1 : a.integer<int>();
    a.done();
    if (!openAlerts().empty()) {
        // An open alert is modal, as on a device and the desktop: a new touch
        // is refused, a finger already down is cancelled.
        if (TouchPhase(phase) == TouchPhase::Began) throw CommandError(kAlertIsOpen);
        // A move or up for a finger that is not down has nothing to cancel, so it is accepted and
        // ignored while the alert is open.
        if (!input().isDown(id)) return ok();
        deliver([x, y, id] { input().touch(TouchPhase::Cancelled, x, y, id); });
        return ojson{{"ok", true}, {"cancelled", true}};
    }
    deliver([phase, x, y, id] { input().touch(TouchPhase(phase), x, y, id); });
    return ok();
}

ojson AutomationSession::cmdDown(Args& a) { return touchPhase(a, int(TouchPhase::Began)); }
ojson AutomationSession::cmdMove(Args& a) { return touchPhase(a, int(TouchPhase::Moved)); }
ojson AutomationSession::cmdUp(Args& a) { return touchPhase(a, int(TouchPhase::Ended)); }
ojson AutomationSession::cmdCancel(Args& a) { return touchPhase(a, int(TouchPhase::Cancelled)); }

// Press and release get a frame each, so the game can react to the press before the release: a tap
// at time 0 leaves the clock at 33 ms. The alert check is made once, so an alert opened by the
// press does not hold back the release.
ojson AutomationSession::tapAt(float x, float y) {
    if (!openAlerts().empty()) throw CommandError(kAlertIsOpen);
    deliver([x, y] { input().touch(TouchPhase::Began, x, y, 1); });
    deliver([x, y] { input().touch(TouchPhase::Ended, x, y, 1); });
    return ojson{{"ok", true}, {"x", tidy(x)}, {"y", tidy(y)}};
}

ojson AutomationSession::cmdTap(Args& a) {
    float x = a.number(), y = a.number();
    a.done();
    return tapAt(x, y);
}

namespace {
// The N-th match in drawing order (1-based), or the topmost without N.
template <class Pred>
const DisplayObject* pick(std::optional<int> index, Pred matches, const std::string& what) {
    std::vector<const DisplayObject*> found;
    for (const DisplayObject* obj : shownObjects())
        if (matches(*obj)) found.push_back(obj);
    if (found.empty()) throw CommandError("no visible object shows " + what);
    // Objects are collected in drawing order, so the last one is on top. With three matches, N = 1
    // is the lowest and N = 3 the topmost; 0 and 4 are refused.
    if (!index) return found.back();
    if (*index < 1 || size_t(*index) > found.size())
        throw CommandError("only " + std::to_string(found.size()) + " visible objects show " + what);
    return found[size_t(*index - 1)];
}
}  // namespace

ojson AutomationSession::cmdTapImage(Args& a) {
    std::optional<int> index;
    std::string file = a.textAndIndex(index);  // the game's file names may hold blanks
    const DisplayObject* obj = pick(
        index, [&](const DisplayObject& o) { return showsFile(o, file); }, file.substr(0, 128));
    // The touch is sent by position, not to the object, so something else lying over this centre
    // may receive it. tapAt() checks for an open alert only after the search, so a missing image
    // is reported first.
    Bounds b = obj->contentBounds();
    return tapAt(b.centerX(), b.centerY());
}

ojson AutomationSession::cmdTapText(Args& a) {
    std::optional<int> index;
    std::string text = a.textAndIndex(index);
    const DisplayObject* obj = pick(
        index, [&](const DisplayObject& o) { return showsText(o, text); }, "\"" + text.substr(0, 128) + "\"");
    Bounds b = obj->contentBounds();
    return tapAt(b.centerX(), b.centerY());
}

ojson AutomationSession::cmdWheel(Args& a) {
    WheelEvent w;
    w.dx = a.number();
    w.dy = a.number();
    // Without X and Y the wheel turns over the middle of the content. X alone is a usage error, as
    // number() then finds no word for Y.
    w.x = display().contentWidth() / 2;
    w.y = display().contentHeight() / 2;
    if (!a.empty()) {
        w.x = a.number();
        w.y = a.number();
    }
    a.done();
    if (!openAlerts().empty()) throw CommandError(kAlertIsOpen);  // modal, as on the desktop
    // Shared with the queued event, so the flag stays valid for as long as the queue holds the
    // function. It stays false if nothing took the event.
    auto handled = std::make_shared<bool>(false);
    deliver([w, handled] { *handled = input().wheel(w); });
    return ojson{{"ok", true}, {"handled", *handled}};
}

ojson AutomationSession::cmdKey(Args& a) {
    std::string name(a.word());
    a.done();
    if (name != "back") throw CommandError("unknown key " + name.substr(0, 64) + " (the keys: back)");
    auto handled = std::make_shared<bool>(false);
    deliver([name, handled] {
        // Handlers may act on either phase (the back key acts on key-up).
        bool down = input().key({name, true});
        // Sent even when the key-down was handled; joining the two calls directly with || would
        // skip the release and leave the key pressed.
        bool up = input().key({name, false});
        *handled = down || up;
    });
    return ojson{{"ok", true}, {"handled", *handled}};
}

// The exit command only tells the game. The session itself ends when the game asks to exit, which
// runTick() checks after the frame; exitSent_ is set before the handlers run so that finish() does
// not send Exit again.
ojson AutomationSession::system(Args& a, int event) {
    a.done();
    deliver([this, event] {
        if (SystemEvent(event) == SystemEvent::Exit) exitSent_ = true;
        lifecycle().notify(SystemEvent(event));
    });
    return ok();
}

ojson AutomationSession::cmdSuspend(Args& a) { return system(a, int(SystemEvent::Suspend)); }
ojson AutomationSession::cmdResume(Args& a) { return system(a, int(SystemEvent::Resume)); }
ojson AutomationSession::cmdExit(Args& a) { return system(a, int(SystemEvent::Exit)); }
ojson AutomationSession::cmdLowMemory(Args& a) { return system(a, int(SystemEvent::LowMemory)); }

ojson AutomationSession::cmdNotify(Args& a) {
    if (a.empty()) a.fail();
    LocalNotification n;
    // Parsed before anything is queued, so bad JSON costs no frame.
    n.custom = parseJson(a.rest, "notify");
    deliver([n] {
        // Notifications that come due by themselves are the game's own; this one comes from outside.
        if (inputJournalOn()) journalInput("notify " + n.custom.dump());
        deliverNotification(n);
    });
    return ok();
}

ojson AutomationSession::cmdAlert(Args& a) {
    int index = a.integer<int>();
    a.done();
    const auto& alerts = openAlerts();
    if (alerts.empty()) throw CommandError("no alert is open");
    // Answers the alert opened last, with buttons counted from 1: for two buttons N is 1 or 2.
    const Alert& top = alerts.back();
    if (index < 1 || size_t(index) > top.buttons.size())
        throw CommandError("the alert has " + std::to_string(top.buttons.size()) + " buttons");
    // The id is copied because the reference into the list of alerts may no longer hold when the
    // event runs.
    AlertId id = top.id;
    deliver([id, index] { answerAlert(id, index); });
    return ok();
}

ojson AutomationSession::cmdType(Args& a) {
    std::string text = a.text();
    a.done();
    TextField* field = focusedTextField();
    if (!field) throw CommandError("no text field has focus");
    // A handle, not the pointer, goes into the event: the field may be removed before it runs, and
    // then nothing is edited though the answer is still ok.
    Handle h = field->handle();
    deliver([h, text] {
        if (auto* f = scene().resolveAs<TextField>(h)) f->edit(text);
    });
    return ok();
}

ojson AutomationSession::cmdSubmit(Args& a) {
    a.done();
    TextField* field = focusedTextField();
    if (!field) throw CommandError("no text field has focus");
    Handle h = field->handle();
    deliver([h] {
        if (auto* f = scene().resolveAs<TextField>(h)) f->submit();
    });
    return ok();
}

// ---------------------------------------------------------------- outputs

ojson AutomationSession::cmdDump(Args& a) {
    // Dumps run no frame, so they show the state the last command left and do not move the clock.
    std::string what(a.word());
    a.done();
    ojson out = ok();
    if (what == "scene") {
        out["objects"] = dumpScene();
    } else if (what == "log") {
        out["lines"] = takeLogLines();
    } else if (what == "audio") {
        ojson events = ojson::array();
        // These are the requests the game made, including plays of missing sounds; the channels
        // below show what the mixer reports at this moment.
        for (const AudioEvent& e : backend_.headlessAudio().takeEvents()) {
            events.push_back({{"op", e.op},
                              {"channel", e.channel},
                              {"file", e.file},
                              {"loops", e.loops},
                              {"volume", tidy(e.volume)},
                              {"t", e.t}});
        }
        ojson channels = ojson::array();
        for (int c = 1; c <= Mixer::kChannels; ++c)
            channels.push_back(
                {{"channel", c}, {"playing", audio().isPlaying(c)}, {"volume", tidy(audio().volume(c))}});
        out["events"] = std::move(events);
        out["channels"] = std::move(channels);
    } else if (what == "alerts") {
        ojson alerts = ojson::array();
        for (const Alert& al : openAlerts())
            alerts.push_back({{"title", al.title}, {"message", al.message}, {"buttons", al.buttons}});
        out["alerts"] = std::move(alerts);
    } else if (what == "urls") {
        out["urls"] = backend_.requestedURLs();
    } else if (what == "store") {
        nlohmann::json store = hooks_.dumpStore ? hooks_.dumpStore() : nlohmann::json::object();
        // The hook may return its tables bare or wrapped under "tables"; both give the same
        // answer, and without a hook it is an empty object.
        if (store.is_object() && store.contains("tables"))
            out["tables"] = store["tables"];
        else
            out["tables"] = store;
    } else if (what == "services") {
        ojson http = ojson::array();
        for (const HttpRequest& r : backend_.requests())
            http.push_back({{"method", r.method}, {"url", r.url}, {"body", r.body}});
        ojson notifications = ojson::array();
        for (const LocalNotification& n : scheduledNotifications())
            notifications.push_back(
                {{"alert", n.alert}, {"badge", n.badge}, {"custom", n.custom}, {"fireAt", n.fireAtMs}});
        out["http"] = std::move(http);
        out["notifications"] = std::move(notifications);
        out["badge"] = iconBadge();
        out["idleTimer"] = idleTimerEnabled();
        nlohmann::json game = hooks_.dumpServices ? hooks_.dumpServices() : nlohmann::json::object();
        // The game's keys are laid over the engine's, so one with the same name replaces it. "ok"
        // is left out, as the game's value must not decide whether the command succeeded.
        if (game.is_object())
            for (auto& [key, value] : game.items())
                if (key != "ok") out[key] = value;
    } else if (what == "state") {
        // Put in first so that both keys exist even without a hook; the hook's own values replace
        // the nulls.
        out["screen"] = nullptr;
        out["overlay"] = nullptr;
        if (hooks_.dumpState) {
            nlohmann::json state = hooks_.dumpState();
            if (state.is_object())
                for (auto& [key, value] : state.items())
                    if (key != "ok") out[key] = value;
        }
        // Written after the hook's keys, so the session's own time and frame number win over any
        // of the same name.
        out["t"] = elapsedMs_;
        out["frame"] = frame_;
    } else {
        a.fail();
    }
    return out;
}

ojson AutomationSession::cmdScreenshot(Args& a) {
    std::string file = a.text();
    a.done();
    if (file.empty()) a.fail();
    // Asked first so that a backend without a renderer and a file that cannot be written give
    // different errors.
    if (!backend_.canScreenshot()) throw CommandError("screenshots need the SDL renderer");
    if (!backend_.screenshot(file)) throw CommandError("could not write the screenshot " + file);
    return ojson{{"ok", true}, {"file", file}};
}

ojson AutomationSession::cmdQuit(Args& a) {
    a.done();
    // The Exit handlers have run by the time the answer is built, and run() adds the exit mark to
    // it.
    finish();
    return ok();
}

ojson AutomationSession::cmdHelp(Args& a) {
    a.done();
    ojson list = ojson::array();
    for (const Command& c : kCommands) list.push_back(c.usage);
    return ojson{{"ok", true}, {"commands", std::move(list)}};
}

}  // namespace eng::headless
