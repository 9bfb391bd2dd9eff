#include "engine/backend/sdl/http_client.h"

#include <curl/curl.h>

namespace eng::sdl {
namespace {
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

void globalInit() {
    static const bool ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)ok;
}

// curl and its TLS library take about a millisecond to start: a curl whose
// start is thread-safe does it on the worker, at its first request.
bool initOnWorker() {
    const curl_version_info_data* v = curl_version_info(CURLVERSION_NOW);
    return v && (v->features & CURL_VERSION_THREADSAFE);
}
}  // namespace

HttpClient::HttpClient() {
    if (!initOnWorker()) globalInit();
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
        globalInit();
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
    CURL* c = curl_easy_init();
    if (!c) {
        out.isError = true;
        out.error = "cannot start a transfer";
        return out;
    }
    Transfer t;
    t.stopping = &abort_;
    char errbuf[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_URL, req.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_TIMEOUT, 10L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onData);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(c, CURLOPT_USERAGENT, "zubzubs/1.0");
    if (req.method == "POST") {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req.body.size()));
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, req.body.c_str());
    } else if (req.method != "GET") {
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, req.method.c_str());
        if (!req.body.empty()) {
            curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req.body.size()));
            curl_easy_setopt(c, CURLOPT_POSTFIELDS, req.body.c_str());
        }
    }
    CURLcode rc = curl_easy_perform(c);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(c);
    if (rc != CURLE_OK) {
        out.isError = true;
        out.status = static_cast<int>(status);
        out.error = t.tooLarge ? "reply larger than 1 MiB" : (errbuf[0] ? errbuf : curl_easy_strerror(rc));
        return out;
    }
    out.status = static_cast<int>(status);
    out.body = std::move(t.body);
    return out;
}

}  // namespace eng::sdl
