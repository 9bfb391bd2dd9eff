#pragma once
#include <cstdio>
#include <string>
#include <string_view>

namespace testnames {

// A test name from any text: letters and digits kept, every other run of
// characters one '_' ("tall phone: 320 x 568" -> "tall_phone_320_x_568").
// Parameterised tests name their cases with it, so a case keeps its name
// from build to build and can be picked by it.
inline std::string testName(std::string_view text) {
    std::string out;
    for (char c : text) {
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (keep)
            out += c;
        else if (!out.empty() && out.back() != '_')
            out += '_';
    }
    while (!out.empty() && out.back() == '_') out.pop_back();
    return out.empty() ? "_" : out;
}

inline std::string testName(double number) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", number);
    return testName(std::string_view(buf));
}

}  // namespace testnames
