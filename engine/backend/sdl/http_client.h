#pragma once
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "engine/system/http.h"

namespace eng::sdl {

// libcurl on one worker thread. Only https (and http to loopback) is sent,
// with TLS verification on, at most 3 redirects (https only), a 10 s
// deadline and a 1 MiB reply cap counted as the bytes arrive.
class HttpClient {
public:
    static constexpr size_t kMaxReply = 1 << 20;

    HttpClient();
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
    std::thread worker_;
};

}  // namespace eng::sdl
