#pragma once
// What SafeData keeps and how it goes to and from its two files: keys and
// values, the key rules, the JSON text, the HMAC and the verification codes.
// Pure functions (no files, no alerts), so the loader can be fuzzed alone.
#include <concepts>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace SafeData {

// A key as the game can hand it over: nothing, a boolean, a number or a text.
// Only non-empty texts and numbers above 0 are valid data keys.
class Key {
public:
    Key() = default;
    Key(const char* text) : v(std::string(text)) {}
    Key(std::string text) : v(std::move(text)) {}
    Key(std::string_view text) : v(std::string(text)) {}
    Key(bool b) : v(b) {}
    template <class N>
    requires(std::is_arithmetic_v<N> && !std::same_as<N, bool>) Key(N number) : v(static_cast<double>(number)) {}

    bool isNil() const { return v.index() == 0; }
    bool isText() const { return std::holds_alternative<std::string>(v); }
    bool isNumber() const { return std::holds_alternative<double>(v); }
    const std::string& text() const { return std::get<std::string>(v); }
    double number() const { return std::get<double>(v); }

    std::variant<std::monostate, bool, double, std::string> v;
};

bool operator==(const Key& a, const Key& b);
// A total order (NaN numbers included), so any key can sit in a Record.
struct KeyLess {
    bool operator()(const Key& a, const Key& b) const;
};

// A value that is not data (a function or a platform handle); saving leaves it out.
struct Opaque {
    std::string printed;  // how it shows in a log line, e.g. "function: 0x1"
    friend bool operator==(const Opaque&, const Opaque&) = default;
};

class Value;
using Record = std::map<Key, Value, KeyLess>;

class Value {
public:
    Value() = default;  // nothing stored
    Value(const char* text) : v(std::string(text)) {}
    Value(std::string text) : v(std::move(text)) {}
    Value(bool b) : v(b) {}
    template <class N>
    requires(std::is_arithmetic_v<N> && !std::same_as<N, bool>) Value(N number) : v(static_cast<double>(number)) {}
    Value(Record r) : v(std::move(r)) {}
    Value(Opaque o) : v(std::move(o)) {}

    bool isNil() const { return v.index() == 0; }
    bool isBool() const { return std::holds_alternative<bool>(v); }
    bool isNumber() const { return std::holds_alternative<double>(v); }
    bool isText() const { return std::holds_alternative<std::string>(v); }
    bool isRecord() const { return std::holds_alternative<Record>(v); }
    bool isOpaque() const { return std::holds_alternative<Opaque>(v); }
    bool boolean() const { return std::get<bool>(v); }
    double number() const { return std::get<double>(v); }
    const std::string& text() const { return std::get<std::string>(v); }
    const Record& record() const { return std::get<Record>(v); }
    Record& record() { return std::get<Record>(v); }

    friend bool operator==(const Value&, const Value&) = default;

    std::variant<std::monostate, bool, double, std::string, Record, Opaque> v;
};

// The instance's own record; never written to or read from the data file.
constexpr std::string_view kReservedKey = "__reserved__";

// Deeper nesting than this in a file counts as damage (the JSON library
// recurses); saving leaves out what would nest deeper.
constexpr int kMaxDepth = 64;

// ---- Keys.
// The number a text reads as: decimal with optional sign, fraction and
// exponent, or hexadecimal with 0x; blanks around it allowed.
std::optional<double> readsAsNumber(std::string_view text);
// Numbers as log lines and key paths show them.
std::string formatNumber(double n);
// ["text"], [10], [true], [nil]
std::string showKey(const Key& key);
// Why a key is not a valid data key, or nothing when it is.
std::optional<std::string> keyProblem(const Key& key);
// A key as written in the data file, and back.
std::string encodeKey(const Key& key);
Key decodeKey(std::string_view written);
// A value as a log line shows it.
std::string printValue(const Value& value);

// ---- The data file.
// The JSON text of the data (all but the reserved key); every key or value left out is reported to `log`.
std::string encodeData(const Record& data, const std::function<void(const std::string&)>& log);
// The data a data file holds, the reserved key left out; nothing when its text is not a JSON object
// (or nests too deep). `blank` empties every value but keeps the keys.
std::optional<Record> decodeData(std::string_view text, bool blank);

// ---- The hash file.
std::string encodeHash(std::string_view id, bool encrypt, std::string_view dataText);
// 0 when the pair verifies, else the failure code 1 to 4. No hash file: nullopt.
int verify(std::string_view id, std::string_view dataText, const std::optional<std::string>& hashText);
// True when the hash text was written for exactly this data text (whatever
// its `encrypt` flag): such a hash completes a pair a save left half done.
bool hashCovers(std::string_view id, std::string_view dataText, std::string_view hashText);

}  // namespace SafeData
