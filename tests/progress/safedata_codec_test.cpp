/*
 * Pins the text formats behind SafeData by calling the codec and hash functions directly, without
 * files or an engine. The first tests fix how a key is written so that the text "10" and the
 * number 10 stay apart, and the decoding test relies on the same "#" mark inside whole records.
 * The remaining tests cover which values reach the JSON text, which texts decode at all, and how
 * the hash text made for that JSON is verified.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "progress/keyed_hash.h"
#include "progress/safedata_codec.h"

namespace {

using namespace SafeData;

// An empty optional means the text is not a number. Signs, outer blanks, decimals with exponents
// and whole hexadecimal numbers count: "0x1F" gives 16 + 15 = 31. Unfinished forms such as "1e",
// hexadecimal fractions and the words "inf" and "nan" do not.
TEST(SafeDataKeys, TheNumberTest) {
    struct Case {
        const char* text;
        std::optional<double> number;
    };
    const Case cases[] = {
        {"10", 10},     {" 10\t", 10},  {"-1.5e3", -1500}, {"+.5", 0.5},  {"7.", 7},     {"0x1F", 31},
        {" 0X10 ", 16}, {"-0x10", -16}, {"1E+2", 100},     {"#10", {}},   {"#tag", {}},  {"", {}},
        {" ", {}},      {"1e", {}},     {"0x", {}},        {"0x1.8", {}}, {"1.2.3", {}}, {"inf", {}},
        {"nan", {}},    {"12abc", {}},  {"1 2", {}},       {"+-1", {}},   {".", {}},     {"0xg", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(readsAsNumber(c.text), c.number);
    }
    // A decimal too large for a double reads as infinity and not as a failure, which lets "1e999"
    // serve as the written form of an infinite key.
    EXPECT_EQ(readsAsNumber("1e999"), std::numeric_limits<double>::infinity());
}

TEST(SafeDataKeys, WrittenFormsRoundTrip) {
    struct Case {
        Key key;
        std::string written;
        // Kept apart from `key` because the trip is not always exact: the text key "#tag" comes
        // back as "tag".
        Key readBack;
    };
    const Case cases[] = {
        {"10", "#10", "10"},      // a text that reads as a number keeps its kind
        {10, "10", 10},           // a number key comes back a number
        {"#tag", "#tag", "tag"},  // not a number: written as is, read without its "#"
        {"tag", "tag", "tag"},
        {" 7 ", "# 7 ", " 7 "},
        {"0x10", "#0x10", "0x10"},
        {0.5, "0.5", 0.5},
        {1e300, "1e+300", 1e300},
        {std::numeric_limits<double>::infinity(), "1e999", std::numeric_limits<double>::infinity()},
        {"\xF0\x9F\x90\x99", "\xF0\x9F\x90\x99", "\xF0\x9F\x90\x99"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        EXPECT_EQ(encodeKey(c.key), c.written);
        EXPECT_TRUE(decodeKey(c.written) == c.readBack);
    }
    // Without the mark the same characters are a number, which is why the text key "0x10" above is
    // written as "#0x10".
    EXPECT_TRUE(decodeKey("0x10") == Key(16));
}

TEST(SafeDataKeys, ProblemsAndShownForms) {
    EXPECT_EQ(keyProblem(""), "can not be an empty string!");
    EXPECT_EQ(keyProblem(0), "can not be a non-positive number!");
    EXPECT_EQ(keyProblem(-1), "can not be a non-positive number!");
    // NaN compares false with everything, so a plain "key <= 0" test would let it through.
    EXPECT_EQ(keyProblem(std::nan("")), "can not be a non-positive number!");
    EXPECT_EQ(keyProblem(Key(true)), "must be a string(non-empty&non-numerical) or a number(positive)!");
    EXPECT_EQ(keyProblem(Key()), "must be a string(non-empty&non-numerical) or a number(positive)!");
    EXPECT_FALSE(keyProblem("10"));
    EXPECT_FALSE(keyProblem(0.25));
    EXPECT_EQ(showKey("a b"), "[\"a b\"]");
    EXPECT_EQ(showKey(12), "[12]");
    EXPECT_EQ(showKey(-0.5), "[-0.5]");
    EXPECT_EQ(showKey(Key(false)), "[false]");
    EXPECT_EQ(showKey(Key()), "[nil]");
}

TEST(SafeDataCodec, EncodingLeavesOutWhatIsNotData) {
    Record inner{{Key(0), "x"}, {"fn", Opaque{"function: 0x1"}}, {"ok", 1}};
    // Five entries must be left out across both levels, but only four are reported: "__reserved__"
    // is skipped without a message.
    Record data{{"", 1}, {Key(-1), 2}, {"outer", inner}, {"__reserved__", "kept apart"}, {"name", "bo"}};
    std::vector<std::string> lines;
    std::string text = encodeData(data, [&](const std::string& l) { lines.push_back(l); });
    EXPECT_EQ(text, R"({"name":"bo","outer":{"ok":1}})");
    std::vector<std::string> expected = {
        R"(Ingore: The key can not be a non-positive number! [key: [-1]] [value: 2])",
        R"(Ingore: The key can not be an empty string! [key: [""]] [value: 1])",
        R"(Ingore: The key can not be a non-positive number! [key: ["outer"][0]] [value: x])",
        R"(Ingore: The value can not be a function or userdata! [key: ["outer"]["fn"]] [value: function: 0x1])",
    };
    // Both lists are sorted because the order in which the entries are visited is not part of the
    // check.
    std::sort(lines.begin(), lines.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(lines, expected);
}

TEST(SafeDataCodec, DecodingAndBlanking) {
    // "#1" and "1" become two separate keys, a text and a number. The null entry disappears, and
    // the array turns into a record with number keys counted from 1.
    const char* text =
        R"({"s":"x","n":2.5,"b":true,"z":null,"#1":"one","1":"num","r":{"a":"y","f":false,"g":[4,"w"]}})";
    auto plain = decodeData(text, false);
    ASSERT_TRUE(plain);
    Record want{{"s", "x"},   {"n", 2.5}, {"b", true},
                {"1", "one"}, {1, "num"}, {"r", Record{{"a", "y"}, {"f", false}, {"g", Record{{1, 4}, {2, "w"}}}}}};
    EXPECT_EQ(*plain, want);

    // Blanking keeps the keys but empties the values: texts become "", numbers become 0, and
    // booleans are dropped, also inside nested records.
    auto blanked = decodeData(text, true);
    ASSERT_TRUE(blanked);
    Record blank{{"s", ""}, {"n", 0}, {"1", ""}, {1, ""}, {"r", Record{{"a", ""}, {"g", Record{{1, 0}, {2, ""}}}}}};
    EXPECT_EQ(*blanked, blank);
}

TEST(SafeDataCodec, OnlyShallowJsonObjectsDecode) {
    // The enclosing object counts as one level, so 63 arrays make 64 levels, the deepest accepted,
    // and 64 arrays make 65.
    auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_TRUE(decodeData("{\"a\":" + nested(63) + "}", false));
    EXPECT_FALSE(decodeData("{\"a\":" + nested(64) + "}", false));
    EXPECT_TRUE(decodeData("{\"a\":\"" + std::string(100, '[') + "\"}", false));  // inside a text: no nesting
    // The top level must be an object with nothing after it, and a byte that is invalid in UTF-8
    // rejects the whole text.
    for (const char* bad : {"", "[1,2]", "\"text\"", "42", "{", "{\"a\":1}x", "{\"\xff\":1}", "null"})
        EXPECT_FALSE(decodeData(bad, false)) << bad;
}

TEST(SafeDataHash, HmacIsLowercaseHexSha512) {
    // RFC 4231, test case 2.
    EXPECT_EQ(hmacHex("Jefe", "what do ya want for nothing?"),
              "164b7a7bfcf819e2e395fbe73b56e0a387bd64222e831fd610270cd7ea2505549758bf75c05a994a6d034f65f8f0e6fdcaeab1a3"
              "4d4a6b4b636e070a38bce737");
    // SHA-512 yields 512 bits, and at four bits per hex digit that is 128 characters, even for an
    // empty message.
    EXPECT_EQ(hmacHex("id", "").size(), 128u);
    EXPECT_EQ(hmacHex("", "abc"),  // an empty key is a key too
              "29689f6b79a8dd686068c2eeae97fd8769ad3ba65cb5381f838358a8045a358ee3ba1739c689c7805e31734fb6072f87261d1256"
              "995370d55725cba00d10bdd0");
    EXPECT_TRUE(sameText("abc", "abc"));
    EXPECT_FALSE(sameText("abc", "abd"));
    EXPECT_FALSE(sameText("abc", "ab"));
}

TEST(SafeDataHash, VerificationCodes) {
    const std::string data = R"({"a":1})";
    // The flag is stored as the HMAC of the word "true" or "false" under the same key as the
    // content, so a flag made with another key matches neither.
    const std::string T = hmacHex("gc", "true"), F = hmacHex("gc", "false"), V = hmacHex("gc", data);
    auto hash = [](const std::string& e, const std::string& v) {
        return "{\"encrypt\":\"" + e + "\",\"value\":\"" + v + "\"}";
    };
    struct Case {
        std::optional<std::string> hashText;
        int code;
    };
    // The codes follow the order of the checks: 1 for no hash text, 2 when it is not an object
    // holding both fields, 3 for an unknown flag, 4 when the value doesn't match the data, 0 when
    // accepted. A field of the wrong type counts as a mismatch, not as a missing field.
    const Case cases[] = {
        {std::nullopt, 1},
        {"not json", 2},
        {"[\"" + T + "\"]", 2},
        {"{\"encrypt\":\"" + T + "\"}", 2},
        {"{\"value\":\"" + V + "\"}", 2},
        {std::string(200, '{'), 2},
        {hash("abc", V), 3},
        {"{\"encrypt\":5,\"value\":\"" + V + "\"}", 3},
        {hash(hmacHex("other", "true"), V), 3},
        {hash(T, hmacHex("gc", "{}")), 4},
        {"{\"encrypt\":\"" + T + "\",\"value\":7}", 4},
        {hash(T, V), 0},
        {hash(F, "anything"), 0},  // flag off: the content is not checked
        {encodeHash("gc", true, data), 0},
        {encodeHash("gc", false, data), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hashText.value_or("(none)").substr(0, 60));
        EXPECT_EQ(verify("gc", data, c.hashText), c.code);
    }
}

}  // namespace
