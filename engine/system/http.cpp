#include "engine/system/http.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "engine/backend/backend.h"
#include "engine/system/event_thread.h"
#include "engine/system/log.h"

namespace eng {
namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

// "127.x.y.z" with four decimal parts of 0..255.
bool isLoopbackV4(std::string_view host) {
    int parts[4];
    size_t pos = 0;
    for (int i = 0; i < 4; ++i) {
        size_t end = host.find('.', pos);
        if (i < 3 && end == std::string_view::npos) return false;
        if (i == 3) {
            if (end != std::string_view::npos) return false;
            end = host.size();
        }
        std::string_view part = host.substr(pos, end - pos);
        if (part.empty() || part.size() > 3) return false;
        auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), parts[i]);
        if (ec != std::errc() || ptr != part.data() + part.size() || parts[i] > 255) return false;
        pos = end + 1;
    }
    return parts[0] == 127;
}

// The host of an absolute URL, lower-cased, without user info and port.
// Empty when there is none.
std::string hostOf(std::string_view url, size_t authorityStart) {
    std::string_view rest = url.substr(authorityStart);
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#\\"));
    if (size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    if (authority.starts_with('[')) {
        size_t close = authority.find(']');
        if (close == std::string_view::npos) return {};
        return lower(authority.substr(0, close + 1));
    }
    return lower(authority.substr(0, authority.find(':')));
}

void answerLater(std::function<void(const HttpResponse&)> onDone, HttpResponse response) {
    if (!onDone) return;
    postToEventThread([onDone = std::move(onDone), response = std::move(response)] { onDone(response); });
}

}  // namespace

bool httpUrlAllowed(const std::string& url) {
    if (url.find_first_of(" \t\r\n") != std::string::npos) return false;
    std::string scheme = lower(url.substr(0, url.find("://")));
    if (url.find("://") == std::string::npos) return false;
    std::string host = hostOf(url, scheme.size() + 3);
    if (host.empty()) return false;
    if (scheme == "https") return true;
    if (scheme == "http") return host == "localhost" || host == "[::1]" || isLoopbackV4(host);
    return false;
}

void httpRequest(const HttpRequest& request, std::function<void(const HttpResponse&)> onDone) {
    if (!httpUrlAllowed(request.url)) {
        log("[http] refusing request to " + request.url + " (only https, or http to this machine)");
        answerLater(std::move(onDone), {true, 0, {}, "refused: only https is allowed"});
        return;
    }
    Backend* b = backend();
    if (!b) {
        answerLater(std::move(onDone), {true, 0, {}, "no network"});
        return;
    }
    b->startHttp(request, [onDone = std::move(onDone)](HttpResponse response) mutable {
        // Every backend keeps to the cap, whatever its transport does.
        if (response.body.size() > kHttpMaxReplyBytes) response = {true, response.status, {}, "reply larger than 1 MiB"};
        answerLater(onDone, std::move(response));
    });
}

}  // namespace eng
