#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace eng {

// An absolute URL of the form scheme://authority[path][?query][#fragment],
// read strictly: anything two parsers could read differently is refused
// rather than guessed (a backslash, a blank or control character, a byte
// outside ASCII, a bad percent escape, a bracket that does not close, a
// port that is not a number). Scheme and host come back lower-cased; an IPv6
// host keeps its brackets.
struct UrlParts {
    std::string scheme;
    bool hasUserInfo = false;  // "user:pass@" before the host
    std::string host;
    std::string port;  // digits, or empty
};
std::optional<UrlParts> parseUrl(std::string_view url);

// "localhost", "[::1]" or a dotted 127.a.b.c with four decimal parts.
bool isLoopbackHost(std::string_view host);

// Requests may go to https hosts, and over plain http only to this machine;
// neither may carry user info.
bool requestUrlAllowed(const UrlParts& url);

}  // namespace eng
