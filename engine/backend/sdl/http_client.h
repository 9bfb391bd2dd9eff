#pragma once
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "engine/system/http.h"

namespace eng::sdl {

// libcurl's multi interface on one worker thread: requests run side by side.
// Only https (and http to loopback) is sent, with TLS verification on, at
// most 3 redirects (https only), a deadline counted from the moment a request
// is asked and a 1 MiB reply cap counted as the bytes arrive. A request that
// finds too many others unanswered fails at once.
class HttpClient {
public:
    static constexpr size_t kMaxReply = 1 << 20;

    struct Limits {
        std::chrono::milliseconds deadline{10000};
        size_t running = 4;  // transfers at once
        size_t waiting = 8;  // asked beyond those, waiting for a turn
    };

    // caFile: trust only the certificates in that PEM file instead of the
    // system's (tests against a loopback server with a certificate of their own).
    explicit HttpClient(std::string caFile = {});
    HttpClient(std::string caFile, Limits limits);
    ~HttpClient();  // aborts the transfers in flight; waiting requests are dropped
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // `deliver` runs on the worker thread (or at once for a refused request).
    void start(const HttpRequest& request, std::function<void(HttpResponse)> deliver);

private:
    struct Job {
        HttpRequest request;
        std::function<void(HttpResponse)> deliver;
        std::chrono::steady_clock::time_point deadline;
    };
    void run();

    std::mutex mu_;
    std::condition_variable cv_;
    std::deque<Job> queue_;  // asked, not started
    size_t unanswered_ = 0;  // asked, not yet delivered
    bool stopping_ = false;
    void* multi_ = nullptr;  // the worker's multi handle once it has one (under mu_)
    const std::string caFile_;
    const Limits limits_;
    std::thread worker_;
};

// The request rule applied to the scheme, host and user info as libcurl's own
// URL parser reads them: the check each transfer passes before it starts.
// False, with the reason in `why`, when the rule or libcurl refuses the URL.
bool curlAllowsRequest(const std::string& url, std::string* why = nullptr);

}  // namespace eng::sdl
