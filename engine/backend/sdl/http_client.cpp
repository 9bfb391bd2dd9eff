/*
 * Runs HTTP requests on one worker thread that drives libcurl's multi interface. start() checks
 * the URL, counts the request against the limits and queues it; run() turns queued jobs into
 * Transfers, performs them, and hands each result to its deliver function with no lock held. A URL
 * is judged twice: by the engine's own reading in start(), then in prepare() by what libcurl
 * parsed. mu_ guards the queue, the unanswered count, the stopping flag and the multi handle that
 * other threads use to wake the worker, while the Transfers are touched by the worker alone.
 */
#include "engine/backend/sdl/http_client.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/system/log.h"
#include "engine/system/url.h"

namespace eng::sdl {
namespace {
// libcurl is opened at the first request rather than linked: loading it and
// its few dozen dependencies would cost every start-up about 7 ms.
constexpr const char* kCurlLibrary = "libcurl.so.4";

// The pointer types are taken from curl's own declarations, so calls through this table are
// checked against the header although nothing is linked. The pointers may be null while `error` is
// set, so test `error` before calling through them.
struct Curl {
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_setopt) setopt = nullptr;
    decltype(&curl_easy_getinfo) getinfo = nullptr;
    decltype(&curl_easy_cleanup) cleanup = nullptr;
    decltype(&curl_easy_strerror) errorText = nullptr;
    decltype(&curl_url) urlNew = nullptr;
    decltype(&curl_url_set) urlSet = nullptr;
    decltype(&curl_url_get) urlGet = nullptr;
    decltype(&curl_url_cleanup) urlCleanup = nullptr;
    decltype(&curl_free) free = nullptr;
    decltype(&curl_multi_init) multiInit = nullptr;
    decltype(&curl_multi_add_handle) multiAdd = nullptr;
    decltype(&curl_multi_remove_handle) multiRemove = nullptr;
    decltype(&curl_multi_perform) multiPerform = nullptr;
    decltype(&curl_multi_poll) multiPoll = nullptr;
    decltype(&curl_multi_wakeup) multiWakeup = nullptr;
    decltype(&curl_multi_info_read) multiInfoRead = nullptr;
    decltype(&curl_multi_cleanup) multiCleanup = nullptr;
    decltype(&curl_multi_strerror) multiErrorText = nullptr;
    std::string error;  // empty when all of the above are there and started
};

// Casts the address to the type of the pointer it fills. Only the first missing name is kept, so
// load() can look up the whole table in a row and test once at the end.
template <typename F>
void symbol(void* lib, const char* name, F& fn, std::string& error) {
    fn = reinterpret_cast<F>(dlsym(lib, name));
    if (!fn && error.empty()) error = std::string("no ") + name + " in " + kCurlLibrary;
}

Curl load() {
    Curl c;
    // RTLD_NOW resolves everything here, so a broken library fails at this line and not in the
    // middle of a later call. RTLD_LOCAL keeps its symbols from being used to resolve those of
    // other libraries.
    void* lib = dlopen(kCurlLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        const char* why = dlerror();
        c.error = std::string("cannot load ") + kCurlLibrary + ": " + (why ? why : "unknown error");
        return c;
    }
    symbol(lib, "curl_global_init", c.globalInit, c.error);
    symbol(lib, "curl_easy_init", c.easyInit, c.error);
    symbol(lib, "curl_easy_setopt", c.setopt, c.error);
    symbol(lib, "curl_easy_getinfo", c.getinfo, c.error);
    symbol(lib, "curl_easy_cleanup", c.cleanup, c.error);
    symbol(lib, "curl_easy_strerror", c.errorText, c.error);
    symbol(lib, "curl_url", c.urlNew, c.error);
    symbol(lib, "curl_url_set", c.urlSet, c.error);
    symbol(lib, "curl_url_get", c.urlGet, c.error);
    symbol(lib, "curl_url_cleanup", c.urlCleanup, c.error);
    symbol(lib, "curl_free", c.free, c.error);
    symbol(lib, "curl_multi_init", c.multiInit, c.error);
    symbol(lib, "curl_multi_add_handle", c.multiAdd, c.error);
    symbol(lib, "curl_multi_remove_handle", c.multiRemove, c.error);
    symbol(lib, "curl_multi_perform", c.multiPerform, c.error);
    symbol(lib, "curl_multi_poll", c.multiPoll, c.error);
    symbol(lib, "curl_multi_wakeup", c.multiWakeup, c.error);
    symbol(lib, "curl_multi_info_read", c.multiInfoRead, c.error);
    symbol(lib, "curl_multi_cleanup", c.multiCleanup, c.error);
    symbol(lib, "curl_multi_strerror", c.multiErrorText, c.error);
    // Tested in this order because globalInit is null when its lookup failed.
    if (c.error.empty() && c.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) c.error = "libcurl did not start";
    return c;  // never closed: the process keeps it
}

// Loaded once, at the first request.
const Curl& curl() {
    // A static local is initialised once even when two threads arrive together, which matters
    // because the worker and callers of curlAllowsRequest() both come here. A failed load is kept
    // as well: it is not tried again.
    static const Curl c = load();
    return c;
}

// A URL as libcurl parsed it; the transfer is handed this very parse.
struct ParsedUrl {
    // Owned, and null until parseAllowed() fills it. Copying is deleted because two owners would
    // free it twice.
    CURLU* handle = nullptr;
    ParsedUrl() = default;
    ParsedUrl(const ParsedUrl&) = delete;
    ParsedUrl& operator=(const ParsedUrl&) = delete;
    ~ParsedUrl() {
        if (handle) curl().urlCleanup(handle);
    }
    // The part, or nullopt when the URL has none.
    std::optional<std::string> part(CURLUPart which) const {
        // libcurl allocates the text, so it is copied into a string and given back through
        // libcurl's own free.
        char* text = nullptr;
        if (curl().urlGet(handle, which, &text, 0) != CURLUE_OK || !text) return std::nullopt;
        std::string out(text);
        curl().free(text);
        return out;
    }
};

// Parses with libcurl and applies the request rule to what it read.
bool parseAllowed(const std::string& url, ParsedUrl& parsed, std::string* why) {
    // Lets each refusal be a single return statement; `why` may be null when the caller does not
    // want the reason.
    auto fail = [why](std::string reason) {
        if (why) *why = std::move(reason);
        return false;
    };
    const Curl& api = curl();
    if (!api.error.empty()) return fail(api.error);
    // Stored in `parsed` at once, so its destructor frees the handle on each refusal below.
    // `parsed` must come in empty, or the handle it held would be lost.
    parsed.handle = api.urlNew();
    if (!parsed.handle) return fail("out of memory");
    // With flags 0 libcurl does not guess a missing scheme, so "example.com/x" is refused here.
    if (api.urlSet(parsed.handle, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return fail("libcurl cannot read it");
    UrlParts parts;
    // Changes ASCII letters only and ignores the locale, so "Example.COM" reaches the rule as
    // "example.com" on every system.
    auto lower = [](std::string text) {
        for (char& ch : text)
            if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
        return text;
    };
    parts.scheme = lower(parsed.part(CURLUPART_SCHEME).value_or(""));
    parts.host = lower(parsed.part(CURLUPART_HOST).value_or(""));
    // Either half counts: "user@host" has a user but no password.
    parts.hasUserInfo = parsed.part(CURLUPART_USER) || parsed.part(CURLUPART_PASSWORD);
    if (parts.host.empty()) return fail("no host");
    if (!requestUrlAllowed(parts))
        return fail("libcurl reads it as " + parts.scheme + " to " + parts.host +
                    (parts.hasUserInfo ? " with user info" : ""));
    return true;
}

// Status 0 stands for a request that got no HTTP response code.
HttpResponse failure(std::string error, int status = 0) {
    HttpResponse r;
    r.isError = true;
    r.status = status;
    r.error = std::move(error);
    return r;
}

// One request from its start to its answer; libcurl borrows the URL, the body
// and the buffers, so they live here beside the handle.
struct Transfer {
    CURL* easy = nullptr;
    ParsedUrl url;
    // A copy of the request body. CURLOPT_POSTFIELDS keeps only the pointer, so this must stay
    // unchanged until the transfer ends.
    std::string sent;
    std::string body;
    // Lets answer() tell the size cap apart from other write errors, which carry the same curl
    // code.
    bool tooLarge = false;
    // Starts empty, so a first byte other than zero means libcurl wrote a message.
    char errbuf[CURL_ERROR_SIZE] = {};
    std::function<void(HttpResponse)> deliver;
    // This body runs before the members are destroyed, so the easy handle goes before the URL and
    // buffers it points to. The handle must already be off the multi handle, which run() sees to
    // wherever it drops a transfer.
    ~Transfer() {
        if (easy) curl().cleanup(easy);
    }
};

// libcurl calls this for each piece of a reply, from within multiPerform. The cap is tested before
// appending, so `body` never grows past it: with 1,048,000 bytes held, 576 more still fit and 577
// stop the transfer.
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

// Sets options until one fails; the first failure names the option.
struct Options {
    const Curl& api;
    CURL* easy;
    std::string failed;

    // setopt is variadic and converts nothing, so T must be exactly the type the option reads:
    // numbers are passed as 1L, not 1. Once an option has failed the later calls do nothing, which
    // lets prepare() test once at the end.
    template <typename T>
    void set(CURLoption option, const char* name, T value) {
        if (!failed.empty()) return;
        CURLcode rc = api.setopt(easy, option, value);
        if (rc != CURLE_OK) failed = std::string("cannot set ") + name + ": " + api.errorText(rc);
    }
    // The protocol lists came in libcurl 7.85; before it only the bitmask
    // forms exist, which later versions still honour.
    void protocols(CURLoption list, const char* name, const char* protocols, CURLoption bits, long mask) {
        if (!failed.empty()) return;
        // A refused list is not a failure yet. The mask is tried next, and set() records the error
        // if that is refused too.
        if (api.setopt(easy, list, protocols) == CURLE_OK) return;
        set(bits, name, mask);
    }
};

}  // namespace

HttpClient::HttpClient(std::string caFile) : HttpClient(std::move(caFile), Limits{}) {}

HttpClient::HttpClient(std::string caFile, Limits limits) : caFile_(std::move(caFile)), limits_(limits) {
    // Started in the body, when the members run() reads are all initialised.
    worker_ = std::thread([this] { run(); });
}

// Must not run on the worker thread, for instance from a deliver function, because a thread cannot
// join itself.
HttpClient::~HttpClient() {
    {
        std::lock_guard<std::mutex> lock(mu_);
        stopping_ = true;
        queue_.clear();
        // The worker sleeps either in multiPoll or on cv_, so both are woken. run() clears multi_
        // under this lock before it frees the handle, so a handle seen here is still alive.
        if (multi_) curl().multiWakeup(static_cast<CURLM*>(multi_));
    }
    cv_.notify_all();
    worker_.join();
}

void HttpClient::start(const HttpRequest& request, std::function<void(HttpResponse)> deliver) {
    // Refused before any lock or libcurl call; deliver then runs on the caller's thread, before
    // start() returns.
    if (!eng::httpUrlAllowed(request.url)) {
        deliver(failure("refused: only https (or http to this machine) is allowed: " + request.url));
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mu_);
        // With the default limits this is 4 + 8 = 12. A finished transfer whose answer is not yet
        // handed out still counts.
        size_t bound = limits_.running + limits_.waiting;
        if (unanswered_ < bound) {
            ++unanswered_;
            // The same span is added to each job, and the clock is read under the lock, so the
            // queue is in deadline order. run() relies on that when it looks only at the front.
            queue_.push_back({request, std::move(deliver), std::chrono::steady_clock::now() + limits_.deadline});
            if (multi_) curl().multiWakeup(static_cast<CURLM*>(multi_));
            cv_.notify_one();
            return;
        }
    }
    // Outside the lock: `deliver` may ask again.
    deliver(failure("refused: too many requests at once (" + std::to_string(limits_.running + limits_.waiting) +
                    " unanswered)"));
}

namespace {

// A transfer ready to hand to the multi handle, or the answer that refuses it.
std::unique_ptr<Transfer> prepare(const HttpRequest& req, long timeoutMs, const std::string& caFile,
                                  HttpResponse& refused) {
    const Curl& api = curl();
    if (!api.error.empty()) {
        refused = failure(api.error);
        return nullptr;
    }
    auto t = std::make_unique<Transfer>();
    // What libcurl itself reads as the scheme and host decides, not our reading.
    std::string why;
    if (!parseAllowed(req.url, t->url, &why)) {
        refused = failure("refused: only https (or http to this machine) is allowed: " + why);
        return nullptr;
    }
    t->easy = api.easyInit();
    if (!t->easy) {
        refused = failure("cannot start a transfer");
        return nullptr;
    }
    t->sent = req.body;
    Options o{api, t->easy, {}};
    o.set(CURLOPT_CURLU, "CURLOPT_CURLU", t->url.handle);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    // http is let through here because parseAllowed() has already judged the scheme together with
    // the host.
    o.protocols(CURLOPT_PROTOCOLS_STR, "CURLOPT_PROTOCOLS", "http,https", CURLOPT_PROTOCOLS,
                static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    // libcurl follows redirects by itself without coming back to parseAllowed(), so their limit to
    // https has to be set on the handle.
    o.protocols(CURLOPT_REDIR_PROTOCOLS_STR, "CURLOPT_REDIR_PROTOCOLS", "https", CURLOPT_REDIR_PROTOCOLS,
                static_cast<long>(CURLPROTO_HTTPS));
#pragma GCC diagnostic pop
    o.set(CURLOPT_FOLLOWLOCATION, "CURLOPT_FOLLOWLOCATION", 1L);
    o.set(CURLOPT_MAXREDIRS, "CURLOPT_MAXREDIRS", 3L);
    // Covers the whole transfer, redirects included. libcurl takes 0 as no limit at all, so the
    // caller must pass a positive value; run() answers jobs with nothing left before they get
    // here.
    o.set(CURLOPT_TIMEOUT_MS, "CURLOPT_TIMEOUT_MS", timeoutMs);
    o.set(CURLOPT_SSL_VERIFYPEER, "CURLOPT_SSL_VERIFYPEER", 1L);
    // VERIFYPEER checks the certificate's chain only; this also requires the certificate to name
    // the host being asked.
    o.set(CURLOPT_SSL_VERIFYHOST, "CURLOPT_SSL_VERIFYHOST", 2L);
    if (!caFile.empty()) o.set(CURLOPT_CAINFO, "CURLOPT_CAINFO", caFile.c_str());
    // Without it libcurl may use signals to time out name lookups, which does not work in a
    // program with several threads.
    o.set(CURLOPT_NOSIGNAL, "CURLOPT_NOSIGNAL", 1L);
    o.set(CURLOPT_WRITEFUNCTION, "CURLOPT_WRITEFUNCTION", onData);
    o.set(CURLOPT_WRITEDATA, "CURLOPT_WRITEDATA", t.get());
    o.set(CURLOPT_ERRORBUFFER, "CURLOPT_ERRORBUFFER", t->errbuf);
    o.set(CURLOPT_USERAGENT, "CURLOPT_USERAGENT", "zubzubs/1.0");
    bool post = req.method == "POST";
    if (post) o.set(CURLOPT_POST, "CURLOPT_POST", 1L);
    // GET is libcurl's default and needs no option; a method such as PUT or DELETE is sent by
    // name.
    if (!post && req.method != "GET") o.set(CURLOPT_CUSTOMREQUEST, "CURLOPT_CUSTOMREQUEST", req.method.c_str());
    // A POST sets its body even when empty, as libcurl would otherwise read one through its read
    // callback, by default from stdin. The explicit size keeps a body with zero bytes in it from
    // being cut short.
    if (post || (req.method != "GET" && !t->sent.empty())) {
        o.set(CURLOPT_POSTFIELDSIZE_LARGE, "CURLOPT_POSTFIELDSIZE_LARGE", static_cast<curl_off_t>(t->sent.size()));
        o.set(CURLOPT_POSTFIELDS, "CURLOPT_POSTFIELDS", t->sent.c_str());
    }
    if (!o.failed.empty()) {
        // Without every limit in place the request is not sent at all.
        eng::logWarning("http: request refused, libcurl " + o.failed);
        refused = failure("refused: libcurl " + o.failed);
        return nullptr;
    }
    return t;
}

// An HTTP status such as 404 is not an error here: rc is CURLE_OK and the caller gets the status
// and body. When rc is an error the status is still passed on if one arrived. The body is moved
// out, so call this once per transfer.
HttpResponse answer(Transfer& t, CURLcode rc) {
    const Curl& api = curl();
    long status = 0;
    if (api.getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK) status = 0;
    if (rc != CURLE_OK)
        return failure(t.tooLarge ? "reply larger than 1 MiB" : (t.errbuf[0] ? t.errbuf : api.errorText(rc)),
                       static_cast<int>(status));
    HttpResponse out;
    out.status = static_cast<int>(status);
    out.body = std::move(t.body);
    return out;
}

}  // namespace

// Each turn takes jobs under the lock, then starts, performs and delivers without it, so start()
// is not held up by a transfer.
void HttpClient::run() {
    using Clock = std::chrono::steady_clock;
    // The worker's own copy, usable without the lock; multi_ exists so that other threads can wake
    // the poll.
    CURLM* multi = nullptr;
    std::vector<std::unique_ptr<Transfer>> active;
    std::vector<std::pair<std::function<void(HttpResponse)>, HttpResponse>> answers;
    // Answers go out one by one, unless the client is going away.
    auto deliverAll = [&] {
        for (auto& [deliver, response] : answers) {
            {
                std::lock_guard<std::mutex> lock(mu_);
                if (stopping_) return;
                // Lowered before deliver runs, so a callback that asks again finds its own place
                // free even when the limit was reached.
                --unanswered_;
            }
            deliver(std::move(response));
        }
        answers.clear();
    };
    for (;;) {
        std::vector<Job> starting;
        int sleepMs = 100;
        {
            std::unique_lock<std::mutex> lock(mu_);
            // Sleeps here only with no transfer under way; otherwise the loop must go on
            // performing them and waits in multiPoll.
            if (active.empty()) cv_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) {
                // Cleared under the lock, so no other thread can wake a handle that is about to be
                // freed. The local `multi` still does the cleanup below.
                multi_ = nullptr;
                break;
            }
            Clock::time_point now = Clock::now();
            // Time spent waiting counts against the deadline.
            while (!queue_.empty() && queue_.front().deadline <= now) {
                answers.emplace_back(
                    std::move(queue_.front().deliver),
                    failure("timed out after " + std::to_string(limits_.deadline.count()) + " ms waiting for a turn"));
                queue_.pop_front();
            }
            // Jobs taken in this turn count as running: with 3 active and a limit of 4, only one
            // more is taken.
            while (!queue_.empty() && active.size() + starting.size() < limits_.running) {
                starting.push_back(std::move(queue_.front()));
                queue_.pop_front();
            }
            if (!queue_.empty()) {
                auto left = std::chrono::duration_cast<std::chrono::milliseconds>(queue_.front().deadline - now);
                // The cast drops fractions, so 1 is added to wake after the deadline and not just
                // before it: 40.7 ms left gives 41.
                sleepMs = std::min<int>(sleepMs, static_cast<int>(left.count()) + 1);
            }
            // Made for the first job that is to start, and tried again with a later job if it
            // failed. It is set under mu_ because the other threads read multi_.
            if (!multi && !starting.empty()) {
                const Curl& api = curl();
                if (api.error.empty()) multi_ = multi = api.multiInit();
            }
        }
        const Curl& api = curl();
        for (Job& job : starting) {
            // Measured again because loading libcurl or preparing earlier jobs may have taken time
            // since `now`.
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(job.deadline - Clock::now()).count();
            HttpResponse refused;
            std::unique_ptr<Transfer> t;
            if (left <= 0)
                refused =
                    failure("timed out after " + std::to_string(limits_.deadline.count()) + " ms waiting for a turn");
            else if (!api.error.empty())
                refused = failure(api.error);
            else if (!multi)
                refused = failure("cannot start libcurl's transfers");
            else
                t = prepare(job.request, static_cast<long>(left), caFile_, refused);
            if (t) {
                CURLMcode mc = api.multiAdd(multi, t->easy);
                if (mc == CURLM_OK) {
                    // Moved only after multiAdd succeeded, so the refusal below still has
                    // job.deliver to answer with.
                    t->deliver = std::move(job.deliver);
                    active.push_back(std::move(t));
                    continue;
                }
                refused = failure(std::string("cannot start a transfer: ") + api.multiErrorText(mc));
            }
            answers.emplace_back(std::move(job.deliver), std::move(refused));
        }
        if (!active.empty()) {
            int running = 0;
            CURLMcode mc = api.multiPerform(multi, &running);
            int left = 0;
            while (CURLMsg* msg = api.multiInfoRead(multi, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                // Both values are copied out first, because the message is no longer valid once
                // the handle is removed.
                CURL* easy = msg->easy_handle;
                CURLcode rc = msg->data.result;
                for (auto it = active.begin(); it != active.end(); ++it) {
                    if ((*it)->easy != easy) continue;
                    api.multiRemove(multi, easy);
                    answers.emplace_back(std::move((*it)->deliver), answer(**it, rc));
                    // Destroys the Transfer, which frees the easy handle just removed. The
                    // iterator is invalid afterwards, hence the break.
                    active.erase(it);
                    break;
                }
            }
            if (mc != CURLM_OK) {
                // The multi handle is broken: every transfer on it fails now.
                std::string why = std::string("transfer failed: ") + api.multiErrorText(mc);
                for (auto& t : active) {
                    api.multiRemove(multi, t->easy);
                    answers.emplace_back(std::move(t->deliver), failure(why));
                }
                active.clear();
            }
        }
        // Callbacks share this thread with the transfers, so one that blocks holds them all up.
        deliverAll();
        if (!active.empty()) api.multiPoll(multi, nullptr, 0, sleepMs, nullptr);
    }
    // Transfers still active are dropped without an answer. Easy handles are removed and freed
    // before the multi handle they were on.
    if (multi) {
        for (auto& t : active) curl().multiRemove(multi, t->easy);
        active.clear();
        curl().multiCleanup(multi);
    }
}

// May load libcurl on the calling thread, but sends nothing.
bool curlAllowsRequest(const std::string& url, std::string* why) {
    ParsedUrl parsed;
    return parseAllowed(url, parsed, why);
}

}  // namespace eng::sdl
