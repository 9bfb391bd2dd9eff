#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "engine/backend/sdl/http_client.h"

namespace {

// A one-request-at-a-time HTTP server on 127.0.0.1 for the test's own replies.
class LoopbackServer {
public:
    using Handler = std::function<std::string(const std::string& request)>;
    explicit LoopbackServer(Handler h) : handler_(std::move(h)) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd_, 8);
        socklen_t len = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~LoopbackServer() {
        stop_ = true;
        shutdown(fd_, SHUT_RDWR);
        close(fd_);
        thread_.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    void serve() {
        while (!stop_) {
            int c = accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            std::string req;
            char buf[4096];
            // Headers, then as much body as Content-Length says.
            for (;;) {
                ssize_t n = recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                req.append(buf, static_cast<size_t>(n));
                size_t end = req.find("\r\n\r\n");
                if (end == std::string::npos) continue;
                size_t cl = req.find("Content-Length: ");
                size_t want = cl == std::string::npos ? 0 : std::stoul(req.substr(cl + 16));
                if (req.size() >= end + 4 + want) break;
            }
            std::string reply = handler_(req);
            for (size_t sent = 0; sent < reply.size();) {
                ssize_t n = send(c, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += static_cast<size_t>(n);
            }
            close(c);
        }
    }
    Handler handler_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

std::string reply(int status, const std::string& body, const std::string& extra = "") {
    return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n" + extra + "\r\n" + body;
}

eng::HttpResponse fetch(eng::sdl::HttpClient& client, eng::HttpRequest req) {
    std::promise<eng::HttpResponse> p;
    auto f = p.get_future();
    client.start(req, [&p](eng::HttpResponse r) { p.set_value(std::move(r)); });
    if (f.wait_for(std::chrono::seconds(20)) != std::future_status::ready) return {true, 0, "", "test: no answer"};
    return f.get();
}

TEST(SdlHttpTest, RefusesPlainHttpToOtherHostsWithoutSending) {
    eng::sdl::HttpClient client;
    for (const char* url : {"http://example.com/x", "ftp://127.0.0.1/x", "file:///etc/passwd", "not a url"}) {
        eng::HttpResponse r = fetch(client, {"GET", url, ""});
        EXPECT_TRUE(r.isError) << url;
        EXPECT_NE(r.error.find("refused"), std::string::npos) << url;
    }
}

TEST(SdlHttpTest, GetsAndPostsToLoopback) {
    LoopbackServer server([](const std::string& req) {
        if (req.rfind("POST /echo", 0) == 0) return reply(200, req.substr(req.find("\r\n\r\n") + 4));
        if (req.rfind("GET /hello", 0) == 0) return reply(200, "hi there");
        return reply(404, "nope");
    });
    eng::sdl::HttpClient client;
    eng::HttpResponse r = fetch(client, {"GET", server.url("/hello"), ""});
    EXPECT_FALSE(r.isError) << r.error;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "hi there");
    r = fetch(client, {"POST", server.url("/echo"), "name=zub&score=12"});
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "name=zub&score=12");
    r = fetch(client, {"GET", server.url("/other"), ""});
    EXPECT_FALSE(r.isError);
    EXPECT_EQ(r.status, 404);
}

TEST(SdlHttpTest, RepliesOverOneMebibyteFailAndAtTheCapPass) {
    LoopbackServer server([](const std::string& req) {
        size_t n = req.rfind("GET /big", 0) == 0 ? eng::sdl::HttpClient::kMaxReply + 1 : eng::sdl::HttpClient::kMaxReply;
        return reply(200, std::string(n, 'z'));
    });
    eng::sdl::HttpClient client;
    eng::HttpResponse big = fetch(client, {"GET", server.url("/big"), ""});
    EXPECT_TRUE(big.isError);
    EXPECT_NE(big.error.find("1 MiB"), std::string::npos) << big.error;
    EXPECT_TRUE(big.body.empty());
    eng::HttpResponse cap = fetch(client, {"GET", server.url("/cap"), ""});
    EXPECT_FALSE(cap.isError) << cap.error;
    EXPECT_EQ(cap.body.size(), eng::sdl::HttpClient::kMaxReply);
}

TEST(SdlHttpTest, RedirectsOnlyToHttps) {
    LoopbackServer server([&](const std::string&) { return reply(302, "", "Location: /elsewhere\r\n"); });
    eng::sdl::HttpClient client;
    eng::HttpResponse r = fetch(client, {"GET", server.url("/start"), ""});
    EXPECT_TRUE(r.isError);  // http to http is not followed
}

}  // namespace
