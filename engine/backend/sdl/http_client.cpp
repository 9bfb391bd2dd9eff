#include "engine/backend/sdl/http_client.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <optional>
#include <string>

#include "engine/system/url.h"

namespace eng::sdl {
namespace {
// libcurl is opened at the first request rather than linked: loading it and
// its few dozen dependencies would cost every start-up about 7 ms.
constexpr const char* kCurlLibrary = "libcurl.so.4";

struct Curl {
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_setopt) setopt = nullptr;
    decltype(&curl_easy_perform) perform = nullptr;
    decltype(&curl_easy_getinfo) getinfo = nullptr;
    decltype(&curl_easy_cleanup) cleanup = nullptr;
    decltype(&curl_easy_strerror) errorText = nullptr;
    decltype(&curl_url) urlNew = nullptr;
    decltype(&curl_url_set) urlSet = nullptr;
    decltype(&curl_url_get) urlGet = nullptr;
    decltype(&curl_url_cleanup) urlCleanup = nullptr;
    decltype(&curl_free) free = nullptr;
    std::string error;  // empty when all of the above are there and started
};

template <typename F>
void symbol(void* lib, const char* name, F& fn, std::string& error) {
    fn = reinterpret_cast<F>(dlsym(lib, name));
    if (!fn && error.empty()) error = std::string("no ") + name + " in " + kCurlLibrary;
}

Curl load() {
    Curl c;
    void* lib = dlopen(kCurlLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        const char* why = dlerror();
        c.error = std::string("cannot load ") + kCurlLibrary + ": " + (why ? why : "unknown error");
        return c;
    }
    symbol(lib, "curl_global_init", c.globalInit, c.error);
    symbol(lib, "curl_easy_init", c.easyInit, c.error);
    symbol(lib, "curl_easy_setopt", c.setopt, c.error);
    symbol(lib, "curl_easy_perform", c.perform, c.error);
    symbol(lib, "curl_easy_getinfo", c.getinfo, c.error);
    symbol(lib, "curl_easy_cleanup", c.cleanup, c.error);
    symbol(lib, "curl_easy_strerror", c.errorText, c.error);
    symbol(lib, "curl_url", c.urlNew, c.error);
    symbol(lib, "curl_url_set", c.urlSet, c.error);
    symbol(lib, "curl_url_get", c.urlGet, c.error);
    symbol(lib, "curl_url_cleanup", c.urlCleanup, c.error);
    symbol(lib, "curl_free", c.free, c.error);
    if (c.error.empty() && c.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) c.error = "libcurl did not start";
    return c;  // never closed: the process keeps it
}

// Loaded once, on the worker thread.
const Curl& curl() {
    static const Curl c = load();
    return c;
}

// A URL as libcurl parsed it; the transfer is handed this very parse.
struct ParsedUrl {
    CURLU* handle = nullptr;
    ParsedUrl() = default;
    ParsedUrl(const ParsedUrl&) = delete;
    ParsedUrl& operator=(const ParsedUrl&) = delete;
    ~ParsedUrl() {
        if (handle) curl().urlCleanup(handle);
    }
    // The part, or nullopt when the URL has none.
    std::optional<std::string> part(CURLUPart which) const {
        char* text = nullptr;
        if (curl().urlGet(handle, which, &text, 0) != CURLUE_OK || !text) return std::nullopt;
        std::string out(text);
        curl().free(text);
        return out;
    }
};

// Parses with libcurl and applies the request rule to what it read.
bool parseAllowed(const std::string& url, ParsedUrl& parsed, std::string* why) {
    auto fail = [why](std::string reason) {
        if (why) *why = std::move(reason);
        return false;
    };
    const Curl& api = curl();
    if (!api.error.empty()) return fail(api.error);
    parsed.handle = api.urlNew();
    if (!parsed.handle) return fail("out of memory");
    if (api.urlSet(parsed.handle, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return fail("libcurl cannot read it");
    UrlParts parts;
    auto lower = [](std::string text) {
        for (char& ch : text)
            if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
        return text;
    };
    parts.scheme = lower(parsed.part(CURLUPART_SCHEME).value_or(""));
    parts.host = lower(parsed.part(CURLUPART_HOST).value_or(""));
    parts.hasUserInfo = parsed.part(CURLUPART_USER) || parsed.part(CURLUPART_PASSWORD);
    if (parts.host.empty()) return fail("no host");
    if (!requestUrlAllowed(parts))
        return fail("libcurl reads it as " + parts.scheme + " to " + parts.host +
                    (parts.hasUserInfo ? " with user info" : ""));
    return true;
}

struct Transfer {
    std::string body;
    bool tooLarge = false;
    const std::atomic<bool>* stopping = nullptr;
};

size_t onData(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (t->body.size() + n > HttpClient::kMaxReply) {
        t->tooLarge = true;
        return 0;  // curl stops with a write error
    }
    t->body.append(data, n);
    return n;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(user)->stopping->load() ? 1 : 0;
}

}  // namespace

HttpClient::HttpClient(std::string caFile) : caFile_(std::move(caFile)) {
    worker_ = std::thread([this] { run(); });
}

HttpClient::~HttpClient() {
    {
        std::lock_guard<std::mutex> lock(mu_);
        stopping_ = true;
        queue_.clear();
    }
    abort_ = true;
    cv_.notify_all();
    worker_.join();
}

void HttpClient::start(const HttpRequest& request, std::function<void(HttpResponse)> deliver) {
    if (!eng::httpUrlAllowed(request.url)) {
        HttpResponse r;
        r.isError = true;
        r.error = "refused: only https (or http to this machine) is allowed: " + request.url;
        deliver(std::move(r));
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mu_);
        queue_.push_back({request, std::move(deliver)});
    }
    cv_.notify_one();
}

void HttpClient::run() {
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mu_);
            cv_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        HttpResponse r = perform(job.request);
        {
            std::lock_guard<std::mutex> lock(mu_);
            if (stopping_) return;
        }
        job.deliver(std::move(r));
    }
}

HttpResponse HttpClient::perform(const HttpRequest& req) {
    HttpResponse out;
    const Curl& api = curl();
    if (!api.error.empty()) {
        out.isError = true;
        out.error = api.error;
        return out;
    }
    // What libcurl itself reads as the scheme and host decides, not our reading.
    ParsedUrl url;
    std::string why;
    if (!parseAllowed(req.url, url, &why)) {
        out.isError = true;
        out.error = "refused: only https (or http to this machine) is allowed: " + why;
        return out;
    }
    CURL* c = api.easyInit();
    if (!c) {
        out.isError = true;
        out.error = "cannot start a transfer";
        return out;
    }
    Transfer t;
    t.stopping = &abort_;
    char errbuf[CURL_ERROR_SIZE] = {};
    api.setopt(c, CURLOPT_CURLU, url.handle);
    api.setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    api.setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    api.setopt(c, CURLOPT_MAXREDIRS, 3L);
    api.setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    api.setopt(c, CURLOPT_TIMEOUT, 10L);
    api.setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    api.setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile_.empty()) api.setopt(c, CURLOPT_CAINFO, caFile_.c_str());
    api.setopt(c, CURLOPT_NOSIGNAL, 1L);
    api.setopt(c, CURLOPT_WRITEFUNCTION, onData);
    api.setopt(c, CURLOPT_WRITEDATA, &t);
    api.setopt(c, CURLOPT_NOPROGRESS, 0L);
    api.setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
    api.setopt(c, CURLOPT_XFERINFODATA, &t);
    api.setopt(c, CURLOPT_ERRORBUFFER, errbuf);
    api.setopt(c, CURLOPT_USERAGENT, "zubzubs/1.0");
    if (req.method == "POST") {
        api.setopt(c, CURLOPT_POST, 1L);
        api.setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req.body.size()));
        api.setopt(c, CURLOPT_POSTFIELDS, req.body.c_str());
    } else if (req.method != "GET") {
        api.setopt(c, CURLOPT_CUSTOMREQUEST, req.method.c_str());
        if (!req.body.empty()) {
            api.setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req.body.size()));
            api.setopt(c, CURLOPT_POSTFIELDS, req.body.c_str());
        }
    }
    CURLcode rc = api.perform(c);
    long status = 0;
    api.getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    api.cleanup(c);
    if (rc != CURLE_OK) {
        out.isError = true;
        out.status = static_cast<int>(status);
        out.error = t.tooLarge ? "reply larger than 1 MiB" : (errbuf[0] ? errbuf : api.errorText(rc));
        return out;
    }
    out.status = static_cast<int>(status);
    out.body = std::move(t.body);
    return out;
}

bool curlAllowsRequest(const std::string& url, std::string* why) {
    ParsedUrl parsed;
    return parseAllowed(url, parsed, why);
}

}  // namespace eng::sdl
