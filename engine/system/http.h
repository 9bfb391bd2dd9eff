#pragma once
#include <cstddef>
#include <functional>
#include <string>

namespace eng {

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::string body;
};

struct HttpResponse {
    bool isError = false;  // no answer at all (refused, timed out, too large, bad scheme)
    int status = 0;
    std::string body;
    std::string error;
};

// The largest reply a request may bring; a longer one is an error answer.
inline constexpr size_t kHttpMaxReplyBytes = size_t(1) << 20;

// Answers arrive on the event thread at a later tick, never inside the call.
// Only https (and http to loopback) is allowed, at most 3 redirects, a 10 s
// deadline and a 1 MiB reply.
void httpRequest(const HttpRequest& request, std::function<void(const HttpResponse&)> onDone);

// True when the URL's scheme and host are allowed for requests.
bool httpUrlAllowed(const std::string& url);

}  // namespace eng
