/*
 * Runs the SDL backend's HTTP client against small servers on the loopback address, so no test
 * needs a network. LoopbackServer answers with text made by the test, and StalledServer accepts
 * connections but stays silent, to bring out deadlines and queueing. The client answers through
 * callbacks, which fetch() and Pending turn into futures that the test thread waits on. A server
 * must outlive the requests sent to it, so it is declared before the client.
 */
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
#include <vector>

#include "engine/backend/sdl/http_client.h"

namespace {

// A one-request-at-a-time HTTP server on 127.0.0.1 for the test's own replies.
class LoopbackServer {
public:
    using Handler = std::function<std::string(const std::string& request)>;
    // The socket is already listening when the constructor returns. A client may therefore connect
    // before the thread reaches accept(), and its connection waits in the backlog.
    explicit LoopbackServer(Handler h) : handler_(std::move(h)) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free one, so tests running side by side do not clash.
        // getsockname() below reads back which one it was.
        a.sin_port = 0;
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd_, 8);
        socklen_t len = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        // Started last, because serve() uses the socket and the handler straight away. The handler
        // runs on this thread and not on the test's.
        thread_ = std::thread([this] { serve(); });
    }
    ~LoopbackServer() {
        stop_ = true;
        // The thread is usually blocked in accept(), and shutting the socket down makes that call
        // return with an error on Linux. The join must come before the members that the thread
        // uses are destroyed.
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
                // The headers may arrive in several pieces, so it reads on until the blank line is
                // there.
                if (end == std::string::npos) continue;
                size_t cl = req.find("Content-Length: ");
                // "Content-Length: " is 16 characters long, so the number starts at cl + 16, and
                // stoul stops at the line's end. A request without that header, such as a GET, has
                // no body to wait for.
                size_t want = cl == std::string::npos ? 0 : std::stoul(req.substr(cl + 16));
                // Headers, the 4 bytes of the blank line, then the body. For the 17-byte form
                // posted below it reads until end + 21 bytes are in.
                if (req.size() >= end + 4 + want) break;
            }
            std::string reply = handler_(req);
            // send() may take only part of the data, which matters for replies of a mebibyte.
            // MSG_NOSIGNAL turns a client that hung up early into an error return, where SIGPIPE
            // would end the whole test program.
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

// Takes connections into its backlog and never answers them.
class StalledServer {
public:
    // The system completes connections from the backlog by itself, so a client connects and sends
    // without trouble and then waits for a reply that never comes.
    StalledServer() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd_, 16);
        socklen_t len = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~StalledServer() { close(fd_); }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/stall"; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// `extra` must end each of its header lines with \r\n, because the blank line follows it directly.
std::string reply(int status, const std::string& body, const std::string& extra = "") {
    return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n" + extra + "\r\n" + body;
}

eng::HttpResponse fetch(eng::sdl::HttpClient& client, eng::HttpRequest req) {
    std::promise<eng::HttpResponse> p;
    auto f = p.get_future();
    // The answer may come on another thread, so it travels through a promise. The 20 seconds are
    // far above the deadlines set in these tests and turn a lost answer into a failed check
    // instead of a hang.
    client.start(req, [&p](eng::HttpResponse r) { p.set_value(std::move(r)); });
    if (f.wait_for(std::chrono::seconds(20)) != std::future_status::ready) return {true, 0, "", "test: no answer"};
    return f.get();
}

TEST(SdlHttpTest, RefusesPlainHttpToOtherHostsWithoutSending) {
    eng::sdl::HttpClient client;
    // Plain http is allowed to the loopback host only, and other schemes are refused even for that
    // host.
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
    // A 404 is a complete answer, so it is no error to the client. isError is for requests that
    // got no usable reply.
    EXPECT_FALSE(r.isError);
    EXPECT_EQ(r.status, 404);
}

TEST(SdlHttpTest, RepliesOverOneMebibyteFailAndAtTheCapPass) {
    LoopbackServer server([](const std::string& req) {
        // One byte past the cap against exactly the cap, to pin the limit on both sides.
        size_t n =
            req.rfind("GET /big", 0) == 0 ? eng::sdl::HttpClient::kMaxReply + 1 : eng::sdl::HttpClient::kMaxReply;
        return reply(200, std::string(n, 'z'));
    });
    eng::sdl::HttpClient client;
    eng::HttpResponse big = fetch(client, {"GET", server.url("/big"), ""});
    EXPECT_TRUE(big.isError);
    EXPECT_NE(big.error.find("1 MiB"), std::string::npos) << big.error;
    // A reply that is too long is dropped whole: the caller does not get the part that had already
    // arrived.
    EXPECT_TRUE(big.body.empty());
    eng::HttpResponse cap = fetch(client, {"GET", server.url("/cap"), ""});
    EXPECT_FALSE(cap.isError) << cap.error;
    EXPECT_EQ(cap.body.size(), eng::sdl::HttpClient::kMaxReply);
}

TEST(SdlHttpTest, RedirectsOnlyToHttps) {
    // The path is relative, so the redirect leads back to this plain http server.
    LoopbackServer server([&](const std::string&) { return reply(302, "", "Location: /elsewhere\r\n"); });
    eng::sdl::HttpClient client;
    eng::HttpResponse r = fetch(client, {"GET", server.url("/start"), ""});
    EXPECT_TRUE(r.isError);  // http to http is not followed
}

using Clock = std::chrono::steady_clock;

// An answer and when it came, for requests started side by side.
struct Pending {
    // Must stay above `future`, whose initializer uses it: members are set up in the order they
    // are declared.
    std::promise<eng::HttpResponse> promise;
    std::future<eng::HttpResponse> future = promise.get_future();
    Clock::time_point asked = Clock::now();
    // -1 until the answer comes. It is atomic because the callback may write it on another thread
    // while the test reads it.
    std::atomic<int64_t> tookMs{-1};
    void start(eng::sdl::HttpClient& client, const std::string& url) {
        asked = Clock::now();
        // The callback holds `this`, so a Pending must not move while its request is under way.
        client.start({"GET", url, ""}, [this](eng::HttpResponse r) {
            // Stored before the promise is set, so whoever has returned from get() sees the final
            // time.
            tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked).count();
            promise.set_value(std::move(r));
        });
    }
    eng::HttpResponse get() {
        if (future.wait_for(std::chrono::seconds(20)) != std::future_status::ready)
            return {true, 0, "", "test: no answer"};
        return future.get();
    }
};

TEST(SdlHttpTest, AHangingServerDoesNotHoldBackTheOthers) {
    StalledServer hanging;
    // Sends back the requested path: from "GET /n3 HTTP/1.1" it cuts out "/n3", so a mixed-up
    // answer would show.
    LoopbackServer server([](const std::string& req) { return reply(200, req.substr(4, req.find(' ', 4) - 4)); });
    // A deadline of 2000 ms, 4 transfers at a time and up to 8 waiting. The stalled request keeps
    // one transfer slot, so the six others have to share the remaining three.
    eng::sdl::HttpClient client({}, {std::chrono::milliseconds(2000), 4, 8});
    Pending stalled;
    stalled.start(client, hanging.url());
    // Made at full size and not grown, so the elements keep the addresses their callbacks hold.
    std::vector<Pending> good(6);
    for (size_t i = 0; i < good.size(); ++i) good[i].start(client, server.url("/n" + std::to_string(i)));
    for (size_t i = 0; i < good.size(); ++i) {
        eng::HttpResponse r = good[i].get();
        EXPECT_FALSE(r.isError) << r.error;
        EXPECT_EQ(r.body, "/n" + std::to_string(i));
    }
    // All six answers are in and the stalled request has none yet, so they did not have to wait
    // for its deadline.
    EXPECT_EQ(stalled.tookMs, -1);  // still waiting for its own deadline
    eng::HttpResponse r = stalled.get();
    EXPECT_TRUE(r.isError);
    EXPECT_NE(r.error.find("timed out"), std::string::npos) << r.error;
}

TEST(SdlHttpTest, TheDeadlineCountsTimeSpentWaitingForATurn) {
    StalledServer hanging;
    const int deadlineMs = 1000;
    // One transfer at a time, so the second request cannot start before the first has timed out.
    eng::sdl::HttpClient client({}, {std::chrono::milliseconds(deadlineMs), 1, 4});
    Pending first, queued;
    first.start(client, hanging.url());
    queued.start(client, hanging.url());  // waits behind the first for the one transfer slot
    EXPECT_TRUE(first.get().isError);
    eng::HttpResponse r = queued.get();
    EXPECT_TRUE(r.isError);
    EXPECT_NE(r.error.find("timed out"), std::string::npos) << r.error;
    // A deadline counted from its own start would end it near two deadlines.
    EXPECT_LT(queued.tookMs, deadlineMs * 3 / 2);
}

TEST(SdlHttpTest, ARequestPastTheBoundFailsAtOnce) {
    StalledServer hanging;
    // One running and one waiting fill the client, so the third request is over the bound.
    eng::sdl::HttpClient client({}, {std::chrono::milliseconds(5000), 1, 1});
    Pending running, waiting;
    running.start(client, hanging.url());
    waiting.start(client, hanging.url());
    bool answered = false;
    eng::HttpResponse over;
    // The refusal calls back inside start(), on the calling thread. That is why a plain bool is
    // enough and is checked on the next line without waiting.
    client.start({"GET", hanging.url(), ""}, [&](eng::HttpResponse r) {
        answered = true;
        over = std::move(r);
    });
    EXPECT_TRUE(answered);
    EXPECT_TRUE(over.isError);
    EXPECT_NE(over.error.find("too many"), std::string::npos) << over.error;
}  // the client goes first: the two in flight are dropped unanswered

}  // namespace
