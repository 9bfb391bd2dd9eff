// HTTP in the page: the browser's fetch (web/src/library_zubzubs.js) with the
// desktop client's rules: only https (http to this machine), a 10 s deadline,
// a 1 MiB reply counted as it arrives, redirects only to https. The browser
// follows redirects itself and cannot be held to three.
#include <emscripten.h>

#include <map>
#include <string>
#include <utility>

#include "engine/backend/sdl/http_client.h"
#include "engine/system/url.h"

extern "C" void zz_fetch_start(int id, const char* method, const char* url, const char* body, int bodyLength,
                               int maxBytes, int timeoutMs);

namespace eng::sdl {
namespace {
// Requests the page has not answered yet, by id. Single-threaded: the page
// answers on the event thread, between frames.
struct InFlight {
    int nextId = 1;
    std::map<int, std::function<void(HttpResponse)>> waiting;
};
InFlight& inFlight() {
    static InFlight f;
    return f;
}
constexpr int kTimeoutMs = 10000;
}  // namespace

HttpClient::HttpClient(std::string caFile) : caFile_(std::move(caFile)) {}

// Answers that come after this are dropped.
HttpClient::~HttpClient() { inFlight().waiting.clear(); }

void HttpClient::start(const HttpRequest& request, std::function<void(HttpResponse)> deliver) {
    std::string why;
    if (!curlAllowsRequest(request.url, &why)) {
        HttpResponse r;
        r.isError = true;
        r.error = "refused: only https (or http to this machine) is allowed: " + request.url;
        deliver(std::move(r));
        return;
    }
    InFlight& f = inFlight();
    int id = f.nextId++;
    f.waiting.emplace(id, std::move(deliver));
    zz_fetch_start(id, request.method.c_str(), request.url.c_str(), request.body.data(),
                   static_cast<int>(request.body.size()), static_cast<int>(kMaxReply), kTimeoutMs);
}

// The browser reads URLs by the same standard our parser follows.
bool curlAllowsRequest(const std::string& url, std::string* why) {
    if (eng::httpUrlAllowed(url)) return true;
    if (why) *why = "not https, nor http to this machine";
    return false;
}

}  // namespace eng::sdl

extern "C" EMSCRIPTEN_KEEPALIVE void zz_fetch_answer(int id, int isError, int status, const char* body, int length,
                                                     const char* error) {
    auto& waiting = eng::sdl::inFlight().waiting;
    auto it = waiting.find(id);
    if (it == waiting.end()) return;
    auto deliver = std::move(it->second);
    waiting.erase(it);
    eng::HttpResponse r;
    r.isError = isError != 0;
    r.status = status;
    if (body && length > 0) r.body.assign(body, static_cast<size_t>(length));
    if (error) r.error = error;
    deliver(std::move(r));
}
