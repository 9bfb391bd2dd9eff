/*
 * Refuses disallowed URLs, passes the rest to the backend and caps the size of what comes back.
 * Refusals, a missing backend and real replies all end in answerLater, so the caller's callback is
 * posted to the event thread and does not run inside httpRequest.
 */
#include "engine/system/http.h"

#include <optional>

#include "engine/backend/backend.h"
#include "engine/system/event_thread.h"
#include "engine/system/log.h"
#include "engine/system/url.h"

namespace eng {
namespace {

void answerLater(std::function<void(const HttpResponse&)> onDone, HttpResponse response) {
    if (!onDone) return;
    postToEventThread([onDone = std::move(onDone), response = std::move(response)] { onDone(response); });
}

}  // namespace

bool httpUrlAllowed(const std::string& url) {
    std::optional<UrlParts> parts = parseUrl(url);
    // A URL that does not parse is refused, and the test on parts must come first because it
    // guards the dereference.
    return parts && requestUrlAllowed(*parts);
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
        if (response.body.size() > kHttpMaxReplyBytes)
            response = {true, response.status, {}, "reply larger than 1 MiB"};
        // The callback is copied, not moved, so the closure still holds it afterwards.
        answerLater(onDone, std::move(response));
    });
}

}  // namespace eng
