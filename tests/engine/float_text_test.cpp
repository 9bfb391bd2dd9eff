// The floating-point text functions written for standard libraries without
// them read and write exactly as the standard ones do.
#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "engine/system/float_text.h"

namespace {

// Reads the text with both parsers and compares where they stopped, the error code and the value.
// T is float or double, as the two have different limits.
template <class T>
void expectSameRead(const std::string& text) {
    const char* first = text.data();
    const char* last = first + text.size();
    // Both start from the same odd value because the standard function leaves its output alone on
    // failure. For "abc" both must still hold 42, so a parser that wrote 0 would be caught.
    T mine = T(42), theirs = T(42);
    auto m = eng::portable::fromChars(first, last, mine);
    auto s = std::from_chars(first, last, theirs);
    // Offsets are compared so that a partial read counts: "3.14abc" stops after 4 characters, and
    // "1e+" after 1, since an exponent without digits is not part of the number.
    EXPECT_EQ(m.ptr - first, s.ptr - first) << '"' << text << '"';
    EXPECT_EQ(m.ec, s.ec) << '"' << text << '"';
    // NaN has many bit patterns, so being NaN is enough. Other values are compared by their bytes,
    // which tells -0 from 0 where == would not.
    if (std::isnan(theirs))
        EXPECT_TRUE(std::isnan(mine)) << '"' << text << '"';
    else
        EXPECT_EQ(std::memcmp(&mine, &theirs, sizeof(T)), 0) << '"' << text << "\": " << mine << " against " << theirs;
}

// The functions write no terminating zero, so the text ends at the returned pointer.
std::string written(std::to_chars_result r, const char* buf) {
    return std::string(buf, static_cast<size_t>(r.ptr - buf));
}

// Compares two forms: the shortest text that reads back as the same double, and the general format
// with 14 significant digits. Either fits easily into 128 bytes, and the buffers are reused once
// the first comparison is done.
void expectSameWrite(double v) {
    char a[128], b[128];
    EXPECT_EQ(written(eng::portable::toChars(a, a + sizeof a, v), a), written(std::to_chars(b, b + sizeof b, v), b));
    EXPECT_EQ(written(eng::portable::toCharsGeneral(a, a + sizeof a, v, 14), a),
              written(std::to_chars(b, b + sizeof b, v, std::chars_format::general, 14), b));
}

TEST(FloatText, ReadsAsFromCharsDoes) {
    // Mixes plain numbers, broken or missing exponents, signs, spaces, the names for infinity and
    // NaN, and values at the limits. Some entries matter for one type only: "3.5e38" is too large
    // for a float and "1e-46" too small, yet both are ordinary doubles. "1.7976931348623159e308"
    // lies just past the largest double, while the entry ending in 57 is still in range.
    const char* cases[] = {"0",
                           "-0",
                           "1",
                           "1.5",
                           ".5",
                           "5.",
                           "-.5e3",
                           "1e10",
                           "1E-5",
                           "1e",
                           "1e+",
                           "1e-x",
                           "-",
                           "",
                           ".",
                           "abc",
                           " 1",
                           "+1",
                           "0x1p3",
                           "inf",
                           "-Infinity",
                           "INFINITE",
                           "nan",
                           "-NaN",
                           "nan(123)",
                           "nan(",
                           "nan(a b)",
                           "1e400",
                           "-1e400",
                           "1e-400",
                           "4.9e-324",
                           "1e-320",
                           "2.2250738585072014e-308",
                           "123456789012345678901234567890",
                           "1.7976931348623157e308",
                           "1.7976931348623159e308",
                           "3.4028235e38",
                           "3.5e38",
                           "1e-46",
                           "3.14abc",
                           "00012",
                           "1..2",
                           "0.000000000000000000000000000001e30",
                           "12345678901234567890e-20"};
    // Every text is read as both types, so one list covers both sets of limits.
    for (const char* c : cases) {
        expectSameRead<double>(c);
        expectSameRead<float>(c);
    }
}

TEST(FloatText, WritesAsToCharsDoes) {
    // Many of these sit where the shortest form changes between plain and exponent notation. 100
    // stays "100", but 0.0001 becomes "1e-04", which is five characters against six.
    // 9007199254740993 is 2^53 + 1, which no double can hold, so the value written is the
    // neighbour ending in 2.
    const double cases[] = {0.0,
                            -0.0,
                            1,
                            -1,
                            0.1,
                            1.0 / 3,
                            100,
                            1e20,
                            1e21,
                            1e22,
                            1e23,
                            1.5e-7,
                            1e-5,
                            0.0001,
                            5e-324,
                            DBL_MAX,
                            DBL_MIN,
                            12345.678,
                            2.5,
                            1e15,
                            1e16,
                            1e17,
                            0.3,
                            2.0 / 3 * 1e-10,
                            123456.0,
                            1234567.0,
                            9007199254740993.0,
                            123456789012345680000.0,
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};
    for (double v : cases) expectSameWrite(v);
}

// Any bit pattern at all, and the short decimals a game writes.
TEST(FloatText, AgreesOnRandomValues) {
    // The fixed seed gives the same values on every run, so a failure can be repeated.
    std::mt19937_64 random(18);
    char buf[64];
    for (int i = 0; i < 20000; ++i) {
        uint64_t bits = random();
        double v = 0;
        // Copying the bits reaches subnormals, infinities and NaNs as well as ordinary numbers.
        std::memcpy(&v, &bits, sizeof v);
        expectSameWrite(v);
        // Gives 0 to 1999.999 in steps of a thousandth: a remainder of 1234567 becomes 1234.567.
        double decimal = double(random() % 2000000) / 1000.0;
        expectSameWrite(decimal);
        // The standard writer produces the text, so the reading check does not depend on the
        // writer under test. Read as a float, many of these texts are out of range, which
        // exercises the error path too.
        auto r = std::to_chars(buf, buf + sizeof buf, v);
        const std::string text(buf, static_cast<size_t>(r.ptr - buf));
        expectSameRead<double>(text);
        expectSameRead<float>(text);
    }
}

}  // namespace
