/*
 * Turns a session into text, one item a line, and back, and plays it again. RecordingWriter is
 * called in the order open, begin, input, end; parseRecording reads the same lines into a
 * Recording. restoreRecordingStart then puts platform, seed and files in force, and
 * RecordingPlayer passes each due input to applyRecordedInput. Writer and parser have to change
 * together: quoted pairs with jsonText, toBase64 with fromBase64, and both sides use kMagic and
 * safeName.
 */
#include "engine/backend/headless/replay.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "engine/display/scene.h"
#include "engine/engine.h"
#include "engine/native/native.h"
#include "engine/native/text_field.h"
#include "engine/system/files.h"
#include "engine/system/float_text.h"
#include "engine/system/json_depth.h"
#include "engine/system/random.h"

namespace eng::headless {
namespace fs = std::filesystem;

namespace {

// Compared with the whole first line that is neither blank nor a comment, so changing it makes
// existing recordings unreadable.
constexpr const char* kMagic = "zubzubs-recording 1";
// The progress a recording carries along; more is not progress but a mistake.
constexpr size_t kMaxFileBytes = size_t(4) << 20;

// ---- Words of a line

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// Takes the next word off `rest` and leaves `rest` trimmed, so callers test rest.empty() to see
// that nothing follows. With no word left it returns an empty view, which the number parsers
// refuse.
std::string_view word(std::string_view& rest) {
    rest = trim(rest);
    size_t end = 0;
    while (end < rest.size() && !isSpace(rest[end])) ++end;
    std::string_view w = rest.substr(0, end);
    rest = trim(rest.substr(end));
    return w;
}

bool whole(std::string_view w, uint64_t& out) {
    // Nineteen digits at most: even nineteen nines fit in 64 bits, so the sum below can't wrap.
    // `out` is written only on success.
    if (w.empty() || w.size() > 19) return false;
    uint64_t v = 0;
    for (char c : w) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + uint64_t(c - '0');
    }
    out = v;
    return true;
}

// Accepts -1000000 to 1000000. A lone "-" fails because whole() is then given an empty word.
bool wholeInt(std::string_view w, int& out) {
    bool negative = !w.empty() && w.front() == '-';
    uint64_t v = 0;
    if (!whole(negative ? w.substr(1) : w, v) || v > 1000000) return false;
    out = negative ? -int(v) : int(v);
    return true;
}

bool number(std::string_view w, float& out) {
    auto [end, ec] = fromChars(w.data(), w.data() + w.size(), out);
    // The whole word has to be used up, so "12px" fails, and infinities and NaN are refused even
    // if they parse.
    return !w.empty() && ec == std::errc() && end == w.data() + w.size() && std::isfinite(out);
}

// A JSON string literal that is the whole of `rest`.
bool jsonText(std::string_view rest, std::string& out) {
    rest = trim(rest);
    // Depth is checked before parsing. The parse is told not to throw: bad JSON, or text after the
    // literal, gives a discarded value, which is not a string.
    if (rest.empty() || rest.front() != '"' || jsonNestsDeeperThan(rest, 2)) return false;
    nlohmann::json j = nlohmann::json::parse(rest, nullptr, false);
    if (!j.is_string()) return false;
    out = j.get<std::string>();
    return true;
}

std::string quoted(const std::string& text) {
    // Line breaks inside the text come out as escapes, so the value stays on its one line. Invalid
    // UTF-8 is replaced; the default handler would throw.
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// ---- Base64 for the files

constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Packs three bytes into 24 bits and cuts them into four digits, with '=' where the input has run
// out. The single byte "M" (77) gives digits 19 and 16, hence "TQ==".
std::string toBase64(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t n = uint32_t(uint8_t(bytes[i])) << 16;
        if (i + 1 < bytes.size()) n |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size()) n |= uint32_t(uint8_t(bytes[i + 2]));
        out += kDigits[(n >> 18) & 63];
        out += kDigits[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? kDigits[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kDigits[n & 63] : '=';
    }
    return out;
}

// The reverse of toBase64, and strict: no blanks, and a length that is a multiple of four. Empty
// text is accepted and gives empty bytes, which is how an empty file comes back.
bool fromBase64(std::string_view text, std::string& out) {
    if (text.size() % 4 != 0) return false;
    out.clear();
    for (size_t i = 0; i < text.size(); i += 4) {
        uint32_t n = 0;
        int pad = 0;
        for (size_t k = 0; k < 4; ++k) {
            char c = text[i + k];
            // strchr also finds the terminating zero of kDigits, so a zero byte in the text gets a
            // non-null `at`; the !c test below is what turns it away.
            const char* at = c == '=' ? nullptr : std::strchr(kDigits, c);
            if (c == '=') {
                // Padding may stand only in the last group and only in its third or fourth place;
                // a digit after it is refused below.
                if (i + 4 != text.size() || k < 2) return false;
                ++pad;
            } else if (!at || !c || pad) {
                return false;
            }
            n = (n << 6) | uint32_t(at ? at - kDigits : 0);
        }
        // Each '=' drops one byte: "TQ==" has pad 2 and yields only the top byte.
        out += char((n >> 16) & 0xff);
        if (pad < 2) out += char((n >> 8) & 0xff);
        if (pad < 1) out += char(n & 0xff);
    }
    return true;
}

// A name inside the documents dir: relative, no way out of it.
bool safeName(const std::string& name) {
    fs::path p(name);
    if (name.empty() || p.is_absolute()) return false;
    // Every part is looked at, not just the first, so "a/../../b" fails. A trailing slash makes an
    // empty last part and fails too.
    for (const auto& part : p)
        if (part == ".." || part == "." || part.empty()) return false;
    return name.find('\0') == std::string::npos;
}

// ---- The platform, field by field

std::vector<std::pair<std::string, std::string>> platformFields(const PlatformInfo& p) {
    // Seventeen significant digits are enough to bring a double back exactly.
    auto decimal = [](double v) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.17g", v);
        return std::string(buf);
    };
    std::vector<std::pair<std::string, std::string>> f = {
        {"env", p.environment},
        {"platform", p.platform},
        {"model", p.model},
        {"store", p.store},
        {"app-version", p.appVersion},
        {"pixel-w", std::to_string(p.pixelW)},
        {"pixel-h", std::to_string(p.pixelH)},
    };
    // An unset size writes no line, so on reading the desktop preset's value stays.
    if (p.inchesW) f.emplace_back("inches-w", decimal(*p.inchesW));
    if (p.inchesH) f.emplace_back("inches-h", decimal(*p.inchesH));
    return f;
}

// The visible text field under a content point, topmost first.
TextField* fieldAt(const Group& g, float x, float y) {
    // Runs backwards because later children are drawn on top. A hidden group is skipped with all
    // it holds, while other kinds of object lying over a field don't block it.
    for (size_t i = g.numChildren(); i-- > 0;) {
        DisplayObject* o = g.child(i);
        if (!o->isVisible || o->isRemoved()) continue;
        if (o->kind() == ObjectKind::Group) {
            if (TextField* f = fieldAt(static_cast<const Group&>(*o), x, y)) return f;
        } else if (o->kind() == ObjectKind::TextField && o->contentBounds().contains(x, y)) {
            return static_cast<TextField*>(o);
        }
    }
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------- reading

std::optional<Recording> parseRecording(std::string_view text, std::string* why) {
    // Reads line by line and gives up at the first bad one, naming its number. Blank and comment
    // lines are skipped but still counted, so the number matches the file. A seed is required; the
    // end line is not.
    Recording r;
    size_t lineNo = 0;
    bool magic = false, ended = false, seeded = false;
    auto fail = [&](const std::string& reason) -> std::optional<Recording> {
        if (why) *why = "line " + std::to_string(lineNo) + ": " + reason;
        return std::nullopt;
    };
    // The set lines change this copy one after another; it goes into the result only once the
    // whole text has been read.
    PlatformInfo platform = *platformPreset("desktop");
    uint64_t lastFrame = 0;
    while (!text.empty()) {
        size_t nl = text.find('\n');
        std::string_view line = trim(text.substr(0, nl));
        // Without a newline the remainder is the last line, and emptying the text ends the loop.
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        ++lineNo;
        if (line.empty() || line.front() == '#') continue;
        if (!magic) {
            if (line != kMagic) return fail(std::string("not a recording (it starts with \"") + kMagic + "\")");
            magic = true;
            continue;
        }
        if (ended) return fail("something after the end");
        std::string_view rest = line;
        std::string_view key = word(rest);
        if (key == "seed") {
            if (!whole(word(rest), r.seed) || !rest.empty()) return fail("seed N");
            seeded = true;
        } else if (key == "set") {
            std::string field(word(rest)), value;
            if (!jsonText(rest, value) || !applyPlatformOverride(platform, field, value))
                return fail("set KEY \"VALUE\" with a known key and a good value");
        } else if (key == "file") {
            Recording::File f;
            f.name = std::string(word(rest));
            // The conditions run left to right, so word(rest) has taken the Base64 off before
            // `rest` is tested for leftovers.
            if (!safeName(f.name) || !fromBase64(word(rest), f.bytes) || !rest.empty())
                return fail("file NAME BASE64, the name inside the data dir");
            r.files.push_back(std::move(f));
        } else if (key == "at" || key == "after") {
            JournalEntry e;
            e.betweenFrames = key == "after";
            // Only the frame is checked here. The command is kept as it stands, and a bad one
            // shows up when applyRecordedInput gets it.
            if (!whole(word(rest), e.frame) || rest.empty()) return fail(std::string(key) + " FRAME INPUT");
            // Equal frames are fine, as one frame can hold several inputs. RecordingPlayer depends
            // on frames never decreasing, because it only moves forward.
            if (e.frame < lastFrame) return fail("frames go back");
            lastFrame = e.frame;
            e.command = std::string(rest);
            r.inputs.push_back(std::move(e));
        } else if (key == "end") {
            if (!whole(word(rest), r.endFrame) || !rest.empty() || r.endFrame < lastFrame) return fail("end FRAME");
            ended = true;
        } else {
            return fail("unknown line \"" + std::string(key.substr(0, 32)) + "\"");
        }
    }
    if (!magic) return fail("empty");
    if (!seeded) return fail("no seed");
    if (!ended) r.endFrame = lastFrame;  // cut short: it ends at its last input
    r.platform = platform;
    return r;
}

std::optional<Recording> readRecording(const fs::path& file, std::string* why) {
    std::optional<std::string> text = readFile(file);
    if (!text) {
        if (why) *why = "cannot read " + file.string();
        return std::nullopt;
    }
    return parseRecording(*text, why);
}

// ---------------------------------------------------------------- writing

bool RecordingWriter::open(const fs::path& file) {
    // Binary mode keeps line ends as a plain '\n' on every platform.
    out_.open(file, std::ios::binary | std::ios::trunc);
    if (!out_.is_open()) return false;
    path_ = file;
    line(kMagic);
    return static_cast<bool>(out_);
}

// Does nothing when no file is open, so the other methods need no check of their own.
void RecordingWriter::line(const std::string& text) {
    if (!out_.is_open()) return;
    out_ << text << '\n';
    out_.flush();
}

// Writes the starting state once; later calls do nothing. Inputs and the end line are dropped
// until this has run. The first line is a comment for human readers, which the parser skips.
void RecordingWriter::begin(uint64_t seed, const PlatformInfo& platform, const fs::path& documents) {
    if (begun_) return;
    begun_ = true;
    line("# " + platform.model + " (" + platform.platform + (platform.store.empty() ? "" : ", " + platform.store) +
         "), " + std::to_string(platform.pixelW) + " x " + std::to_string(platform.pixelH) + " pixels");
    line("seed " + std::to_string(seed));
    for (const auto& [key, value] : platformFields(platform)) line("set " + key + " " + quoted(value));
    std::error_code ec;
    size_t total = 0;
    // increment(ec) sets `ec` afresh, so a failed check on one entry doesn't end the walk, but a
    // failure of the walk itself does.
    for (fs::recursive_directory_iterator it(documents, ec), end; !ec && it != end; it.increment(ec)) {
        // A recording kept in the data dir is not progress.
        if (!it->is_regular_file(ec) || fs::equivalent(it->path(), path_, ec)) continue;
        std::string name = it->path().lexically_relative(documents).generic_string();
        std::optional<std::string> bytes = readFile(it->path());
        // The parser splits a file line at blanks, so a name containing one could not be read
        // back; such files are left out, as are unreadable ones.
        if (!bytes || !safeName(name) || name.find_first_of(" \t\n") != std::string::npos) continue;
        total += bytes->size();
        // The limit counts raw bytes, not Base64. The file that would pass 4 MiB ends the walk,
        // and those already written stay.
        if (total > kMaxFileBytes) break;
        line("file " + name + " " + toBase64(*bytes));
    }
}

void RecordingWriter::input(const JournalEntry& e) {
    if (!begun_ || ended_) return;
    line(std::string(e.betweenFrames ? "after " : "at ") + std::to_string(e.frame) + " " + e.command);
}

// After this nothing more is written, because the parser refuses any item that follows the end
// line.
void RecordingWriter::end(uint64_t frame) {
    if (!begun_ || ended_) return;
    ended_ = true;
    line("end " + std::to_string(frame));
}

// ---------------------------------------------------------------- playing

bool restoreRecordingStart(const Recording& r, const fs::path& documents, std::string* why) {
    // Platform and seed are in force before any file is written, and a failed write stops at that
    // file without undoing them or the earlier files.
    setPlatformInfo(r.platform);
    setSeedOverride(r.seed);
    seedRandom(r.seed);
    for (const Recording::File& f : r.files) {
        fs::path p = documents / f.name;
        std::error_code ec;
        // The error is not looked at here: if the folder could not be made, the write below fails
        // and reports it.
        fs::create_directories(p.parent_path(), ec);
        if (!writeFileAtomic(p, f.bytes)) {
            if (why) *why = "cannot write " + p.string();
            return false;
        }
    }
    return true;
}

// Picks the input by its first word and checks the remaining words before acting, so a malformed
// command is refused before it reaches the engine. Leftover words count as malformed. The reason
// quotes at most 64 characters of the command.
bool applyRecordedInput(std::string_view command, std::string* why) {
    auto fail = [&](const char* usage) {
        if (why) *why = std::string("not an input: ") + std::string(command.substr(0, 64)) + " (" + usage + ")";
        return false;
    };
    std::string_view rest = command;
    std::string_view name = word(rest);
    static const std::pair<const char*, TouchPhase> kTouches[] = {{"down", TouchPhase::Began},
                                                                  {"move", TouchPhase::Moved},
                                                                  {"up", TouchPhase::Ended},
                                                                  {"cancel", TouchPhase::Cancelled}};
    for (const auto& [word_, phase] : kTouches) {
        if (name != word_) continue;
        float x = 0, y = 0;
        int id = 0;
        if (!number(word(rest), x) || !number(word(rest), y) || !wholeInt(word(rest), id) || !rest.empty())
            return fail("PHASE X Y ID");
        input().touch(phase, x, y, id);
        return true;
    }
    if (name == "key") {
        std::string key(word(rest));
        std::string_view phase = word(rest);
        if (key.empty() || (phase != "down" && phase != "up") || !rest.empty()) return fail("key NAME down|up");
        input().key({key, phase == "down"});
        return true;
    }
    if (name == "wheel") {
        WheelEvent w;
        if (!number(word(rest), w.x) || !number(word(rest), w.y) || !number(word(rest), w.dx) ||
            !number(word(rest), w.dy) || !rest.empty())
            return fail("wheel X Y DX DY");
        input().wheel(w);
        return true;
    }
    if (name == "alert") {
        int index = 0;
        if (!wholeInt(word(rest), index) || !rest.empty()) return fail("alert N");
        const auto& alerts = openAlerts();
        // The answer goes to the last alert in the list. The empty test has to come first, since
        // back() needs an element.
        if (alerts.empty() || !answerAlert(alerts.back().id, index)) return fail("alert N: no such button open");
        return true;
    }
    if (name == "type" || name == "submit" || name == "focus") {
        if (name == "focus") {
            float x = 0, y = 0;
            if (!number(word(rest), x) || !number(word(rest), y) || !rest.empty()) return fail("focus X Y");
            TextField* f = fieldAt(scene().stage(), x, y);
            if (!f) return fail("focus X Y: no text field there");
            f->focus();
            return true;
        }
        TextField* f = focusedTextField();
        std::string text;
        // The syntax is checked before the focus, so a malformed line gets its usage message even
        // when no field has focus. The text is a JSON string, which lets it hold blanks and line
        // breaks.
        if (name == "type" && !jsonText(rest, text)) return fail("type \"TEXT\"");
        if (name == "submit" && !rest.empty()) return fail("submit");
        if (!f) return fail("no text field has focus");
        name == "type" ? f->edit(std::move(text)) : f->submit();
        return true;
    }
    if (name == "notify") {
        if (jsonNestsDeeperThan(rest, 64)) return fail("notify JSON");
        LocalNotification n;
        // Any valid JSON value is accepted, not just an object; bad or empty text comes back as
        // discarded.
        n.custom = nlohmann::json::parse(rest, nullptr, false);
        if (n.custom.is_discarded()) return fail("notify JSON");
        deliverNotification(n);
        return true;
    }
    static const std::pair<const char*, SystemEvent> kSystem[] = {
        {"suspend", SystemEvent::Suspend}, {"resume", SystemEvent::Resume}, {"lowmemory", SystemEvent::LowMemory}};
    for (const auto& [word_, event] : kSystem) {
        if (name != word_) continue;
        if (!rest.empty()) return fail(word_);
        lifecycle().notify(event);
        return true;
    }
    return fail("unknown");
}

// Call it with rising frames, and within a frame first with betweenFrames false, then true. With
// "at 12", "after 12" and "at 13" waiting, play(12, false) applies the first and stops at the
// second; play(12, true) applies that and stops at frame 13.
void RecordingPlayer::play(uint64_t frame, bool betweenFrames) {
    while (next_ < inputs_.size()) {
        const JournalEntry& e = inputs_[next_];
        // Pump inputs come before those after the step of the same frame.
        if (e.frame > frame || (e.frame == frame && e.betweenFrames && !betweenFrames)) return;
        // Late inputs are counted and skipped, never applied at the wrong moment: "at 12" is late
        // once play(12, true) runs.
        if (e.frame < frame || e.betweenFrames != betweenFrames) {
            ++failures_;  // a moment this session passed without it
        } else {
            std::string why;
            // The reason is dropped and only the count kept. The input is passed over either way,
            // so a bad one doesn't hold up the rest.
            if (!applyRecordedInput(e.command, &why)) ++failures_;
        }
        ++next_;
    }
}

}  // namespace eng::headless
