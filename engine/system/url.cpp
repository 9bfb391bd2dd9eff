/*
 * Splits an absolute URL into scheme, host and port, and decides whether a request may go to it.
 * parseUrl checks the characters of the whole text first, then cuts it from the left: scheme,
 * authority, user info, host, port. requestUrlAllowed works on the result and relies on its
 * lower-cased scheme and host.
 */
#include "engine/system/url.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace eng {
namespace {

// Plain ASCII ranges, so the locale has no say and bytes above 127 fail.
bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The characters a URL may hold as they are (RFC 3986), '%' escapes apart.
bool isUrlChar(char c) {
    if (isAlpha(c) || isDigit(c)) return true;
    switch (c) {
        case '-':
        case '.':
        case '_':
        case '~':  // unreserved
        case ':':
        case '/':
        case '?':
        case '#':
        case '[':
        case ']':
        case '@':  // general delimiters
        case '!':
        case '$':
        case '&':
        case '\'':
        case '(':
        case ')':
        case '*':
        case '+':  // sub-delimiters
        case ',':
        case ';':
        case '=':
        case '%': return true;
        default: return false;
    }
}

// tolower is undefined for negative values, hence the unsigned char.
std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

// i + 2 is the place of the second hex digit, so an escape cut off by the end, as in "a%2", is
// refused before anything past the end is read.
bool validEscapes(std::string_view s) {
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] == '%' && (i + 2 >= s.size() || !isHex(s[i + 1]) || !isHex(s[i + 2]))) return false;
    return true;
}

}  // namespace

std::optional<UrlParts> parseUrl(std::string_view url) {
    if (url.empty() || url.size() > 8192) return std::nullopt;
    if (!std::all_of(url.begin(), url.end(), isUrlChar) || !validEscapes(url)) return std::nullopt;
    size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0 || !isAlpha(url[0])) return std::nullopt;
    std::string_view scheme = url.substr(0, colon);
    for (char c : scheme)
        if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
    if (url.substr(colon + 1, 2) != "//") return std::nullopt;
    std::string_view rest = url.substr(colon + 3);
    // The authority ends at the first of these, or with the URL, so an '@' or ':' in the path or
    // query is not taken for user info or a port.
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));

    UrlParts parts;
    parts.scheme = lower(scheme);
    // Only the presence of user info is kept. A second '@' is refused, since it would leave open
    // where the host begins.
    if (size_t at = authority.find('@'); at != std::string_view::npos) {
        if (authority.find('@', at + 1) != std::string_view::npos) return std::nullopt;
        parts.hasUserInfo = true;
        authority.remove_prefix(at + 1);
    }
    std::string_view host = authority, port;
    // An IPv6 host has colons of its own, so the port is looked for only after the bracket:
    // "[::1]:8080" gives host "[::1]" and port "8080".
    if (authority.starts_with('[')) {
        size_t close = authority.find(']');
        if (close == std::string_view::npos || close == 1) return std::nullopt;
        for (char c : authority.substr(1, close - 1))
            if (!isHex(c) && c != ':' && c != '.') return std::nullopt;
        host = authority.substr(0, close + 1);
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return std::nullopt;
            port = after.substr(1);
        }
    } else {
        if (authority.find_first_of("[]") != std::string_view::npos) return std::nullopt;
        // Cuts at the first colon; with "a:1:2" the port would be "1:2", which the number check
        // below refuses.
        size_t portColon = authority.find(':');
        if (portColon != std::string_view::npos) {
            host = authority.substr(0, portColon);
            port = authority.substr(portColon + 1);
        }
        if (host.find('%') != std::string_view::npos) return std::nullopt;  // an escaped host hides what it names
    }
    if (host.empty()) return std::nullopt;
    if (!port.empty()) {
        unsigned value = 0;
        auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
        if (ec != std::errc() || end != port.data() + port.size() || port.size() > 5 || value > 65535)
            return std::nullopt;
    }
    parts.host = lower(host);
    parts.port = std::string(port);
    return parts;
}

// Expects a lower-cased host, as parseUrl gives it: "LOCALHOST" does not match.
bool isLoopbackHost(std::string_view host) {
    if (host == "localhost" || host == "[::1]") return true;
    int first = -1;
    size_t pos = 0;
    for (int i = 0; i < 4; ++i) {
        // The first three parts end at a dot and the last takes all that remains. So "127.1" fails
        // for want of dots, and "127.0.0.1.5" fails because its last part, "1.5", is not a whole
        // number.
        size_t end = i < 3 ? host.find('.', pos) : host.size();
        if (end == std::string_view::npos) return false;
        std::string_view part = host.substr(pos, end - pos);
        int value = 0;
        auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
        // Leading zeros read as octal to some parsers: refused.
        if (part.empty() || part.size() > 3 || (part.size() > 1 && part[0] == '0') || ec != std::errc() ||
            ptr != part.data() + part.size() || value > 255)
            return false;
        if (i == 0) first = value;
        pos = end + 1;
    }
    return first == 127;
}

bool requestUrlAllowed(const UrlParts& url) {
    // Tested before the scheme, so that https gets no exception.
    if (url.hasUserInfo) return false;
    if (url.scheme == "https") return true;
    return url.scheme == "http" && isLoopbackHost(url.host);
}

}  // namespace eng
