#pragma once
// Floating point to and from text exactly as std::from_chars and
// std::to_chars do, on every standard library the game builds with (some
// lack their floating-point overloads): the standard ones where they exist.
#include <charconv>
#include <type_traits>

namespace eng {

// The same functions written with strtod, strtof and snprintf; built
// everywhere so that they are tested against the standard ones.
namespace portable {
std::from_chars_result fromChars(const char* first, const char* last, double& value);
std::from_chars_result fromChars(const char* first, const char* last, float& value);
std::to_chars_result toChars(char* first, char* last, double value);
std::to_chars_result toCharsGeneral(char* first, char* last, double value, int precision);
}  // namespace portable

// std::from_chars: no leading space or '+', the longest number at the front.
template <class T>
std::from_chars_result fromChars(const char* first, const char* last, T& value) {
#if defined(__cpp_lib_to_chars)
    return std::from_chars(first, last, value);
#else
    if constexpr (std::is_floating_point_v<T>)
        return portable::fromChars(first, last, value);
    else
        return std::from_chars(first, last, value);
#endif
}

// std::to_chars(first, last, value): the shortest text that reads back as value.
inline std::to_chars_result toChars(char* first, char* last, double value) {
#if defined(__cpp_lib_to_chars)
    return std::to_chars(first, last, value);
#else
    return portable::toChars(first, last, value);
#endif
}

// std::to_chars(first, last, value, std::chars_format::general, precision), printf's %.Ng.
inline std::to_chars_result toCharsGeneral(char* first, char* last, double value, int precision) {
#if defined(__cpp_lib_to_chars)
    return std::to_chars(first, last, value, std::chars_format::general, precision);
#else
    return portable::toCharsGeneral(first, last, value, precision);
#endif
}

}  // namespace eng
