/*
 * Converts floating point to and from text with the C library while keeping the charconv contract.
 * Parsing first finds by hand where the number ends, because strtod alone would also take leading
 * spaces, a plus sign and hexadecimal, and only then converts that stretch. Printing searches for
 * the fewest digits that read back as the value, lays them out in fixed and scientific form and
 * keeps the shorter. Output goes through put, which checks the room before it writes.
 */
#include "engine/system/float_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace eng::portable {
namespace {

// Plain comparisons do not depend on the locale and, unlike std::isdigit, are defined for negative
// char values.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Case-insensitive: does the text at p start with `word`?
bool startsWith(const char* p, const char* last, std::string_view word) {
    if (static_cast<size_t>(last - p) < word.size()) return false;
    for (char w : word) {
        char c = *p++;
        // Only the text is folded, so word has to be given in lower case.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != w) return false;
    }
    return true;
}

// On a syntax error the result points back at first, on overflow or underflow it points past the
// number, and in both cases value keeps what it held.
template <class T>
std::from_chars_result parse(const char* first, const char* last, T& value) {
    const char* p = first;
    const bool negative = p != last && *p == '-';
    if (negative) ++p;
    if (startsWith(p, last, "inf")) {
        p += startsWith(p, last, "infinity") ? 8 : 3;
        value = negative ? -INFINITY : INFINITY;
        return {p, std::errc()};
    }
    if (startsWith(p, last, "nan")) {
        p += 3;
        // A suffix such as "(12)" is consumed only when its bracket closes; for "nan(12" the
        // result stops right after "nan".
        if (p != last && *p == '(') {
            const char* q = p + 1;
            while (q != last && (isDigit(*q) || *q == '_' || (*q >= 'a' && *q <= 'z') || (*q >= 'A' && *q <= 'Z'))) ++q;
            if (q != last && *q == ')') p = q + 1;
        }
        value = negative ? -NAN : NAN;
        return {p, std::errc()};
    }
    // Digits on both sides of the point are counted together, so "5." and ".5" are numbers and a
    // lone "." is not.
    size_t digits = 0;
    // Tells a written zero such as "0.00" from a value like "1e-400" that strtod rounds down to
    // zero.
    bool nonZero = false;
    auto takeDigits = [&] {
        for (; p != last && isDigit(*p); ++p, ++digits) nonZero = nonZero || *p != '0';
    };
    takeDigits();
    if (p != last && *p == '.') {
        ++p;
        takeDigits();
    }
    if (digits == 0) return {first, std::errc::invalid_argument};
    if (p != last && (*p == 'e' || *p == 'E')) {
        // The exponent is looked at through q and accepted only if a digit follows: "2e+" reads as
        // 2 and leaves "e+" unread.
        const char* q = p + 1;
        if (q != last && (*q == '+' || *q == '-')) ++q;
        if (q != last && isDigit(*q)) {
            while (q != last && isDigit(*q)) ++q;
            p = q;
        }
    }
    const std::string text(first, p);  // strtod wants the end marked
    char* end = nullptr;
    T v;
    // A float is converted directly, since going through double would round twice and could land
    // on a neighbouring value.
    if constexpr (std::is_same_v<T, float>)
        v = std::strtof(text.c_str(), &end);
    else
        v = std::strtod(text.c_str(), &end);
    // strtod follows the C locale, so where the decimal mark is a comma it stops at the point in
    // "1.5" and the text is reported as invalid.
    if (end != text.c_str() + text.size()) return {first, std::errc::invalid_argument};
    // Too large, or too small to be anything but zero: the value is left as it was.
    if (std::isinf(v) || (v == 0 && nonZero)) return {p, std::errc::result_out_of_range};
    value = v;
    return {p, std::errc()};
}

std::to_chars_result put(char* first, char* last, const std::string& text) {
    if (static_cast<size_t>(last - first) < text.size()) return {last, std::errc::value_too_large};
    for (char c : text) *first++ = c;
    return {first, std::errc()};
}

std::string printed(const char* format, int precision, double value) {
    // The largest double printed with %.0f takes 309 digits and a sign, which fits.
    char buf[400];
    int n = std::snprintf(buf, sizeof buf, format, precision, value);
    return n > 0 ? std::string(buf, static_cast<size_t>(std::min(n, static_cast<int>(sizeof buf) - 1))) : std::string();
}

}  // namespace

std::from_chars_result fromChars(const char* first, const char* last, double& value) {
    return parse(first, last, value);
}

std::from_chars_result fromChars(const char* first, const char* last, float& value) {
    return parse(first, last, value);
}

std::to_chars_result toChars(char* first, char* last, double value) {
    if (std::isnan(value)) return put(first, last, std::signbit(value) ? "-nan" : "nan");
    if (std::isinf(value)) return put(first, last, value < 0 ? "-inf" : "inf");
    // Zero is handled here because the digit search below is meant for values with a leading
    // nonzero digit; signbit keeps the minus of -0.
    if (value == 0) return put(first, last, std::signbit(value) ? "-0" : "0");
    // The fewest significant digits that read back as the value.
    std::string sci;
    // Seventeen significant digits identify any double, so the loop finds a match by then at the
    // latest.
    int precision = 1;
    for (; precision <= 17; ++precision) {
        sci = printed("%.*e", precision - 1, value);
        if (std::strtod(sci.c_str(), nullptr) == value) break;
    }
    // The printed text is split into sign, bare digits and exponent: 0.00012 prints as "1.2e-04"
    // and gives "12" and -4. Fixed form then puts three zeros after "0." for "0.00012", which ties
    // with the scientific form at seven characters and wins.
    const bool negative = sci[0] == '-';
    const size_t e = sci.find('e');
    std::string digits;
    for (size_t i = negative ? 1 : 0; i < e; ++i)
        if (sci[i] != '.') digits += sci[i];
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int exponent = std::atoi(sci.c_str() + e + 1);
    const std::string sign = negative ? "-" : "";
    // Scientific: d.ddde+XX, at least two digits of exponent, as printf writes it.
    std::string expText = std::to_string(std::abs(exponent));
    if (expText.size() < 2) expText.insert(0, "0");
    std::string scientific = sign + digits.substr(0, 1) + (digits.size() > 1 ? "." + digits.substr(1) : "") + "e" +
                             (exponent < 0 ? "-" : "+") + expText;
    // Fixed: a whole number is written out exactly, as printf's %.0f does.
    std::string fixed;
    const int count = static_cast<int>(digits.size());
    // No digit falls after the point here. Padding with zeros would not be exact: 2^60 needs only
    // the digits 1152921504606847, yet its fixed form must end in 6976, not 7000.
    if (exponent >= count - 1) {
        fixed = printed("%.*f", 0, value);
    } else if (exponent >= 0) {
        fixed = sign + digits.substr(0, static_cast<size_t>(exponent) + 1) + "." +
                digits.substr(static_cast<size_t>(exponent) + 1);
    } else {
        fixed = sign + "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    }
    // The shorter of the two; fixed on a tie.
    return put(first, last, fixed.size() <= scientific.size() ? fixed : scientific);
}

// Zero needs no case of its own, as %g already writes "0" or "-0".
std::to_chars_result toCharsGeneral(char* first, char* last, double value, int precision) {
    if (std::isnan(value)) return put(first, last, std::signbit(value) ? "-nan" : "nan");
    if (std::isinf(value)) return put(first, last, value < 0 ? "-inf" : "inf");
    return put(first, last, printed("%.*g", precision, value));
}

}  // namespace eng::portable
