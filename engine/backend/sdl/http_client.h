#pragma once
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "engine/system/http.h"

namespace eng::sdl {

// libcurl on one worker thread. Only https (and http to loopback) is sent,
// with TLS verification on, at most 3 redirects (https only), a 10 s
// deadline and a 1 MiB reply cap counted as the bytes arrive.
class HttpClient {
public:
    static constexpr size_t kMaxReply = 1 << 20;

    // caFile: trust only the certificates in that PEM file instead of the
    // system's (tests against a loopback server with a certificate of their own).
    explicit HttpClient(std::string caFile = {});
    ~HttpClient();  // aborts the transfer in flight; queued requests are dropped
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // `deliver` runs on the worker thread (or at once for a refused URL).
    void start(const HttpRequest& request, std::function<void(HttpResponse)> deliver);

private:
    struct Job {
        HttpRequest request;
        std::function<void(HttpResponse)> deliver;
    };
    void run();
    HttpResponse perform(const HttpRequest& request);

    std::mutex mu_;
    std::condition_variable cv_;
    std::deque<Job> queue_;
    bool stopping_ = false;
    std::atomic<bool> abort_{false};
    const std::string caFile_;
    std::thread worker_;
};

// The request rule applied to the scheme, host and user info as libcurl's own
// URL parser reads them: the check each transfer passes before it starts.
// False, with the reason in `why`, when the rule or libcurl refuses the URL.
bool curlAllowsRequest(const std::string& url, std::string* why = nullptr);

}  // namespace eng::sdl
