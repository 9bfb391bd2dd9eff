/*
 * Turns a record of typed keys and values into JSON text and back, and makes and checks the hash
 * text that goes with it. Saving walks the record through Encoder, which logs and leaves out what
 * cannot be stored; loading bounds the nesting, parses, and rebuilds the record with fromJson.
 * JSON keys are always text, so encodeKey and decodeKey carry the difference between a number and
 * a text that looks like one. The hashes are taken over the exact data text, so a caller must hash
 * the very string it stores. Nothing is kept between calls.
 */
#include "progress/safedata_codec.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/system/float_text.h"
#include "engine/system/json_depth.h"
#include "progress/keyed_hash.h"

namespace SafeData {
namespace {

using json = nlohmann::json;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
int hexDigit(char c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// digits [. digits] | . digits, then an optional exponent; all of `s`.
std::optional<double> readDecimal(std::string_view s) {
    // The form is checked by hand before the conversion, so words such as "inf" and "nan" are
    // turned down here: they have no digits. "5." and ".5" pass, "." does not.
    size_t i = 0, intDigits = 0, fracDigits = 0;
    while (i < s.size() && isDigit(s[i])) ++i, ++intDigits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i])) ++i, ++fracDigits;
    }
    if (intDigits + fracDigits == 0) return std::nullopt;
    bool negativeExponent = false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) negativeExponent = s[i++] == '-';
        size_t expDigits = 0;
        while (i < s.size() && isDigit(s[i])) ++i, ++expDigits;
        if (expDigits == 0) return std::nullopt;
    }
    if (i != s.size()) return std::nullopt;
    double out = 0;
    auto [ptr, ec] = eng::fromChars(s.data(), s.data() + s.size(), out);
    // When the conversion reports out of range, the exponent's sign tells which end was passed:
    // "1e-999" gives 0 and "1e999" gives infinity, which is how encodeKey's text for an infinite
    // key reads back.
    if (ec == std::errc::result_out_of_range) return negativeExponent ? 0.0 : std::numeric_limits<double>::infinity();
    if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
    return out;
}

std::optional<double> readHex(std::string_view s) {
    if (s.empty()) return std::nullopt;
    // Adds up in a double, so "ff" gives 15 * 16 + 15 = 255 and a very long text loses low digits
    // instead of wrapping around.
    double out = 0;
    for (char c : s) {
        int d = hexDigit(c);
        if (d < 0) return std::nullopt;
        out = out * 16 + d;
    }
    return out;
}

// The order of the variant's alternatives is the sort order of kinds: nothing, booleans, numbers,
// texts. Reordering them in Key changes the order of every Record.
int kindRank(const Key& k) { return static_cast<int>(k.v.index()); }

json numberJson(double n) {
    // Whole numbers are written without a fraction, as the game wrote them.
    if (std::isfinite(n) && n == std::trunc(n) && std::fabs(n) < 9.0e18) return json(static_cast<int64_t>(n));
    return json(n);
}

// Walks nested records by recursion: record() filters the entries and item() converts one that
// passed. The path grows by one showKey per level and serves the log lines only; the outermost
// record has depth 1.
struct Encoder {
    const std::function<void(const std::string&)>& log;

    json record(const Record& r, const std::string& path, int depth) {
        json out = json::object();
        for (const auto& [key, value] : r) {
            // Empty values are dropped without a log line. The reserved key is special only at the
            // top level; inside a nested record it is written like any other.
            if (value.isNil() || (depth == 1 && key.isText() && key.text() == kReservedKey)) continue;
            std::string here = path + showKey(key);
            if (auto why = keyProblem(key)) {
                report("Ingore: The key " + *why + " [key: " + here + "]" + " [value: " + printValue(value) + "]");
                continue;
            }
            if (value.isOpaque()) {
                report("Ingore: The value can not be a function or userdata! [key: " + here + "]" +
                       " [value: " + printValue(value) + "]");
                continue;
            }
            // A record found here would sit at depth + 1, so at depth 64 it is left out. That
            // keeps the written text within the limit decodeData accepts.
            if (value.isRecord() && depth >= kMaxDepth) {
                report("Ingore: The value is nested too deep! [key: " + here + "]" + " [value: " + printValue(value) +
                       "]");
                continue;
            }
            out[encodeKey(key)] = item(value, here, depth);
        }
        return out;
    }

    // Expects that record() has already turned away empty and opaque values; one of those would
    // reach v.record() and throw.
    json item(const Value& v, const std::string& path, int depth) {
        if (v.isBool()) return json(v.boolean());
        if (v.isNumber()) return numberJson(v.number());
        if (v.isText()) return json(v.text());
        return record(v.record(), path, depth + 1);
    }

    void report(const std::string& line) {
        if (log) log(line);
    }
};

// Values of a JSON text in the game's form: objects and arrays become
// records, null is nothing.
Value fromJson(const json& j, bool blank) {
    switch (j.type()) {
        case json::value_t::string: return blank ? Value("") : Value(j.get_ref<const std::string&>());
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
        case json::value_t::number_float: return blank ? Value(0) : Value(j.get<double>());
        // With `blank` set a boolean becomes nothing, so the object and array branches leave its
        // entry out, while texts and numbers stay as "" and 0.
        case json::value_t::boolean: return blank ? Value() : Value(j.get<bool>());
        case json::value_t::object: {
            Record r;
            for (const auto& [k, v] : j.items()) {
                Value inner = fromJson(v, blank);
                // Two names can decode to one key, such as "5" and "5.0"; the later one in
                // iteration order then replaces the earlier.
                if (!inner.isNil()) r[decodeKey(k)] = std::move(inner);
            }
            return Value(std::move(r));
        }
        case json::value_t::array: {
            Record r;
            for (size_t i = 0; i < j.size(); ++i) {
                Value inner = fromJson(j[i], blank);
                // Positions count from 1 and a null leaves a gap: [7, null, 9] becomes the keys 1
                // and 3.
                if (!inner.isNil()) r[Key(static_cast<double>(i + 1))] = std::move(inner);
            }
            return Value(std::move(r));
        }
        default: return Value();
    }
}

}  // namespace

// Equality comes from the order, so two NaN keys count as equal, which a plain comparison of
// doubles would deny.
bool operator==(const Key& a, const Key& b) { return !KeyLess{}(a, b) && !KeyLess{}(b, a); }

bool KeyLess::operator()(const Key& a, const Key& b) const {
    if (kindRank(a) != kindRank(b)) return kindRank(a) < kindRank(b);
    if (a.isNumber()) {
        double x = a.number(), y = b.number();
        // NaN sorts before every other number and level with other NaNs. With a bare x < y it
        // would seem equivalent to every number, which breaks the ordering std::map relies on.
        if (std::isnan(x) || std::isnan(y)) return std::isnan(x) && !std::isnan(y);
        return x < y;
    }
    if (a.isText()) return a.text() < b.text();
    if (std::holds_alternative<bool>(a.v)) return !std::get<bool>(a.v) && std::get<bool>(b.v);
    return false;
}

std::optional<double> readsAsNumber(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    // The sign comes off before the form is chosen, so "-0x10" reads as -16. Blanks are trimmed
    // only outside it, so "- 5" is not a number.
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::optional<double> n;
    // A bare "0x" goes to readHex with nothing left and is not a number.
    if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        n = readHex(text.substr(2));
    else
        n = readDecimal(text);
    if (n && negative) *n = -*n;
    return n;
}

std::string formatNumber(double n) {
    if (std::isnan(n)) return std::signbit(n) ? "-nan" : "nan";
    if (std::isinf(n)) return n < 0 ? "-inf" : "inf";
    char buf[64];
    // Rounded to 14 digits for display, so 0.1 + 0.2 shows as 0.3. Two close keys can look alike
    // in a log line; encodeKey therefore uses toChars for the file.
    auto [ptr, ec] = eng::toCharsGeneral(buf, buf + sizeof buf, n, 14);
    return ec == std::errc() ? std::string(buf, ptr) : std::string("?");
}

std::string showKey(const Key& key) {
    if (key.isText()) return "[\"" + key.text() + "\"]";
    if (key.isNumber()) return "[" + formatNumber(key.number()) + "]";
    if (std::holds_alternative<bool>(key.v)) return std::get<bool>(key.v) ? "[true]" : "[false]";
    return "[nil]";
}

std::optional<std::string> keyProblem(const Key& key) {
    if (key.isText()) {
        if (key.text().empty()) return "can not be an empty string!";
        return std::nullopt;
    }
    if (key.isNumber()) {
        // Written as a negated test so that NaN, for which every comparison is false, is refused
        // as well. Infinity passes.
        if (!(key.number() > 0)) return "can not be a non-positive number!";
        return std::nullopt;
    }
    return "must be a string(non-empty&non-numerical) or a number(positive)!";
}

std::string encodeKey(const Key& key) {
    if (key.isNumber()) {
        double n = key.number();
        // "inf" would not read back as a number; this does.
        if (std::isinf(n)) return n > 0 ? "1e999" : "-1e999";
        char buf[64];
        auto [ptr, ec] = eng::toChars(buf, buf + sizeof buf, n);
        return ec == std::errc() ? std::string(buf, ptr) : formatNumber(n);
    }
    // The number 10 is written "10" and the text "10" becomes "#10", so each comes back as its own
    // kind. The test must be the same readsAsNumber that decodeKey uses, or the two would
    // disagree.
    if (key.isText()) return readsAsNumber(key.text()) ? "#" + key.text() : key.text();
    return showKey(key);  // never written: such keys are left out before
}

Key decodeKey(std::string_view written) {
    // The mark has to be looked at before the number test. An unmarked "0x10" loads as the number
    // 16 and is written as "16" at the next save.
    if (!written.empty() && written.front() == '#') return Key(written.substr(1));
    if (auto n = readsAsNumber(written)) return Key(*n);
    return Key(written);
}

std::string printValue(const Value& value) {
    if (value.isText()) return value.text();
    if (value.isNumber()) return formatNumber(value.number());
    if (value.isBool()) return value.boolean() ? "true" : "false";
    if (value.isRecord()) return "table";
    if (value.isOpaque()) return std::get<Opaque>(value.v).printed;
    return "nil";
}

std::string encodeData(const Record& data, const std::function<void(const std::string&)>& log) {
    Encoder enc{log};
    json j = enc.record(data, "", 1);
    try {
        // Bytes that are not valid UTF-8 become the replacement character; the default handler
        // would throw on them.
        return j.dump(-1, ' ', false, json::error_handler_t::replace);
    } catch (...) {
        return "{}";
    }
}

std::optional<Record> decodeData(std::string_view text, bool blank) {
    // Measured on the raw text before anything is built, because fromJson calls itself once per
    // level.
    if (eng::jsonNestsDeeperThan(text, kMaxDepth)) return std::nullopt;
    // The last argument turns parse exceptions off; bad text comes back as a discarded value
    // instead.
    json j = json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    Value v = fromJson(j, blank);
    v.record().erase(Key(kReservedKey));
    return std::move(v.record());
}

std::string encodeHash(std::string_view id, bool encrypt, std::string_view dataText) {
    json h = json::object();
    // The flag is not stored in the open but as the hash of the word "true" or "false", so a
    // reader finds it by trying both.
    h["encrypt"] = hmacHex(id, encrypt ? "true" : "false");
    h["value"] = hmacHex(id, dataText);
    return h.dump();
}

int verify(std::string_view id, std::string_view dataText, const std::optional<std::string>& hashText) {
    // The codes: 1 no hash text, 2 not a JSON object or a field is missing, 3 the flag matches
    // neither word under this id, 4 the flag is true but the data text does not match.
    if (!hashText) return 1;
    if (eng::jsonNestsDeeperThan(*hashText, kMaxDepth)) return 2;
    json h = json::parse(hashText->begin(), hashText->end(), nullptr, false);
    if (h.is_discarded() || !h.is_object()) return 2;
    auto encrypt = h.find("encrypt"), value = h.find("value");
    if (encrypt == h.end() || value == h.end()) return 2;
    const std::string stored = encrypt->is_string() ? encrypt->get<std::string>() : std::string();
    if (sameText(stored, hmacHex(id, "true"))) {
        const std::string storedValue = value->is_string() ? value->get<std::string>() : std::string();
        if (!sameText(storedValue, hmacHex(id, dataText))) return 4;
        return 0;
    }
    // Under the "false" flag the value hash is not compared and the pair verifies; hashCovers
    // compares it under either flag.
    if (!sameText(stored, hmacHex(id, "false"))) return 3;
    return 0;
}

bool hashCovers(std::string_view id, std::string_view dataText, std::string_view hashText) {
    if (eng::jsonNestsDeeperThan(hashText, kMaxDepth)) return false;
    json h = json::parse(hashText.begin(), hashText.end(), nullptr, false);
    if (h.is_discarded() || !h.is_object()) return false;
    auto encrypt = h.find("encrypt"), value = h.find("value");
    if (encrypt == h.end() || value == h.end() || !encrypt->is_string() || !value->is_string()) return false;
    const std::string& flag = encrypt->get_ref<const std::string&>();
    if (!sameText(flag, hmacHex(id, "true")) && !sameText(flag, hmacHex(id, "false"))) return false;
    return sameText(value->get_ref<const std::string&>(), hmacHex(id, dataText));
}

}  // namespace SafeData
