// The version check against a store lookup service on this machine over
// HTTPS, through the desktop build's HTTP client (libcurl, TLS verified
// against the server's own self-signed certificate).
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/backend/sdl/http_client.h"
#include "engine/engine.h"
#include "engine/native/native.h"
#include "tests/services/services_fixture.h"

// POSIX leaves this declaration to the program. It hands the server this process's environment.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// tests/services/lookup_server.py in a process of its own, ended with the test.
class LookupServer {
public:
    // Ties the child's input and output to two pipes, then waits for its first line, a JSON object
    // with the port and the certificate. If any step fails, port stays 0, which SetUp checks.
    LookupServer() {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        // The child must not hold the parent's ends. With a write end of its own input still open,
        // it would never see that input close when the destructor ends it.
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::string script = std::string(ZZ_TEST_SOURCE_DIR) + "/services/lookup_server.py";
        char* argv[] = {const_cast<char*>("python3"), script.data(), nullptr};
        // posix_spawnp returns an error number instead of setting errno. A pid of -1 tells the
        // destructor that there is no process to wait for.
        if (posix_spawnp(&pid_, "python3", &actions, nullptr, argv, environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        // With the parent's copies of the child's ends closed, a server that dies early gives end
        // of file on the read instead of using up the whole wait.
        close(in[0]);
        close(out[1]);
        toServer_ = in[1];
        fromServer_ = out[0];
        auto first = line(std::chrono::seconds(30));
        // Parsing without exceptions turns a missing or broken line into a discarded value, which
        // is not an object.
        auto j = nlohmann::json::parse(first.value_or(""), nullptr, false);
        if (j.is_object() && j.contains("port")) {
            port = j["port"].get<int>();
            cert = j["cert"].get<std::string>();
        }
    }
    ~LookupServer() {
        if (toServer_ >= 0) close(toServer_);  // the server cleans up and ends when its input closes
        if (pid_ > 0) {
            const auto limit = Clock::now() + std::chrono::seconds(5);
            // waitpid gives 0 while the server still runs. After five seconds it is killed, and
            // the blocking wait then collects it so that no zombie remains.
            while (waitpid(pid_, nullptr, WNOHANG) == 0) {
                if (Clock::now() > limit) {
                    kill(pid_, SIGKILL);
                    waitpid(pid_, nullptr, 0);
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        if (fromServer_ >= 0) close(fromServer_);
    }
    // The next line the server prints, if one comes within `limit`.
    std::optional<std::string> line(Clock::duration limit) {
        // The deadline is fixed once, so output that arrives in pieces does not lengthen the wait.
        const auto end = Clock::now() + limit;
        for (;;) {
            // One read may bring several lines or part of one. The buffer is searched before
            // reading, and what follows the newline stays for the next call.
            if (auto nl = buffer_.find('\n'); nl != std::string::npos) {
                std::string l = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return l;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            if (left <= 0 || fromServer_ < 0) return std::nullopt;
            pollfd p{fromServer_, POLLIN, 0};
            // A timeout (0) and an error (-1) both count as no line.
            if (poll(&p, 1, int(left)) <= 0) return std::nullopt;
            char buf[512];
            ssize_t n = read(fromServer_, buf, sizeof buf);
            // 0 means the server closed its output; an unfinished last line is not returned.
            if (n <= 0) return std::nullopt;
            buffer_.append(buf, size_t(n));
        }
    }
    std::string url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port) + path; }

    int port = 0;
    std::string cert;

private:
    pid_t pid_ = -1;
    int toServer_ = -1, fromServer_ = -1;
    std::string buffer_;
};

// The headless game, its HTTP requests sent by the desktop build's client.
class LiveNetwork : public eng::Backend {
public:
    // The inner backend is held by reference and must outlive this object.
    LiveNetwork(eng::headless::HeadlessBackend& inner, std::string caFile)
        : inner_(inner), client_(std::move(caFile)) {}
    void pumpEvents() override { inner_.pumpEvents(); }
    void present() override { inner_.present(); }
    eng::AudioDevice& audio() override { return inner_.audio(); }
    eng::TextSize measureText(const std::string& t, bool bold, float size) override {
        return inner_.measureText(t, bold, size);
    }
    void urlRequested(const std::string& url) override { inner_.urlRequested(url); }
    bool openURL(const std::string& url) override { return inner_.openURL(url); }
    // The one call that does not go to the headless backend: the request leaves through the real
    // client.
    void startHttp(const eng::HttpRequest& r, std::function<void(eng::HttpResponse)> deliver) override {
        client_.start(r, std::move(deliver));
    }
    void playVideo(const std::string& p, bool controls, std::function<void()> onEnd) override {
        inner_.playVideo(p, controls, std::move(onEnd));
    }
    int64_t wallSeconds() override { return inner_.wallSeconds(); }

private:
    eng::headless::HeadlessBackend& inner_;
    eng::sdl::HttpClient client_;
};

// One server process serves the whole suite, while settings, game and network are built anew by
// each launch(). They are optionals so that end() can destroy them in a set order.
class VersionOverHttps : public testing::Test {
protected:
    static void SetUpTestSuite() { server = new LookupServer(); }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    static LookupServer* server;

    std::optional<services_test::ScopedSettings> settings;
    std::optional<eng::headless::Harness> game;
    std::optional<LiveNetwork> network;
    std::vector<std::string> lines;  // the check's log lines so far
    Clock::duration longestFrame{};

    void SetUp() override {
        // A fatal failure here skips the test body, so no test runs without a server.
        ASSERT_GT(server->port, 0) << "the lookup server did not start (python3 and openssl are needed)";
    }
    void TearDown() override { end(); }
    void end() {
        // The order matters: the game's own backend is put back before the network is destroyed,
        // and the network goes before the game because it refers to the game's backend.
        if (game) eng::setBackend(&game->backend());
        network.reset();  // aborts a transfer in flight
        game.reset();
        settings.reset();
        lines.clear();
    }
    // An iPhone of app version 1.2 asking the server's `path`.
    void launch(const std::string& path, bool trustTheServer = true) {
        // A test may launch several times, so the previous game is taken down first.
        end();
        settings.emplace(services_test::serviceSettings(server->url(path)));
        game.emplace(app::automationHooks());
        network.emplace(game->backend(), trustTheServer ? server->cert : std::string());
        // Set before start(), so that the check's request goes to the real client and not to the
        // headless backend.
        eng::setBackend(&*network);
        game->must("device iphone");
        game->must("set app-version 1.2");
        game->start();
    }
    void frame() {
        auto t0 = Clock::now();
        game->wait(16);
        // Times the game's frame alone, without the log reading below or the sleeps between
        // frames.
        longestFrame = std::max(longestFrame, Clock::now() - t0);
        for (const auto& l : game->logLines())
            if (l.rfind("[VersionControl]: ", 0) == 0) lines.push_back(l);
    }
    // Equal versions log nothing, so the stored version is the second sign of an answer;
    // "/version/1.2.0" ends this way.
    bool answered() { return !lines.empty() || !game->must("dump services")["versionCheck"]["storeVersion"].is_null(); }
    // Runs frames until the check has its answer (or 20 s of real time pass).
    bool runUntilAnswered() {
        // The limit is in real time because the reply comes from another process, however far the
        // game's own clock has moved.
        const auto end = Clock::now() + std::chrono::seconds(20);
        while (!answered()) {
            if (Clock::now() > end) return false;
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    nlohmann::json alerts() { return game->must("dump alerts")["alerts"]; }
};

// Null until SetUpTestSuite starts the server.
LookupServer* VersionOverHttps::server = nullptr;

TEST_F(VersionOverHttps, EachReplyOfTheStoreEndsAsItShould) {
    struct Case {
        const char* path;
        std::string line;  // the check's one log line; a trailing "(" matches any reason
        bool alert;
    } cases[] = {
        {"/version/2.0", "[VersionControl]: [1.2][2.0] Major Upgrade!", true},
        {"/version/1.3", "[VersionControl]: [1.2][1.3] Minor Upgrade!", false},
        {"/version/1.2.0", "", false},
        {"/malformed", "[VersionControl]: no store version: the reply is not JSON.", false},
        {"/empty", "[VersionControl]: no store version: the reply has no results.", false},
        {"/status/500", "[VersionControl]: the store lookup failed (status 500).", false},
        {"/redirect", "[VersionControl]: the store lookup failed (", false},
        {"/huge", "[VersionControl]: the store lookup failed (reply larger than 1 MiB).", false},
    };
    for (const Case& c : cases) {
        launch(c.path);
        ASSERT_TRUE(runUntilAnswered()) << c.path;
        if (c.line.empty()) {
            EXPECT_TRUE(lines.empty()) << c.path;
        } else {
            ASSERT_EQ(lines.size(), 1u) << c.path;
            // For a line ending in "(" the reason comes after it and is left open, so the
            // comparison covers just that prefix; other lines must match in full.
            const bool anyReason = c.line.back() == '(';
            EXPECT_EQ(anyReason ? lines[0].substr(0, c.line.size()) : lines[0], c.line) << c.path;
        }
        auto open = alerts();
        // Of these replies only 2.0 against 1.2 is a major upgrade; 1.3 is logged without an
        // alert.
        EXPECT_EQ(open.size(), c.alert ? 1u : 0u) << c.path;
        if (c.alert) {
            EXPECT_EQ(open[0]["message"], "There's a major upgrade, you must upgrade now!");
        }
    }
}

TEST_F(VersionOverHttps, AMinorUpgradeSchedulesItsNotificationAtTheNextSuspend) {
    launch("/version/1.3");
    ASSERT_TRUE(runUntilAnswered());
    game->must("suspend");
    auto scheduled = game->must("dump services")["notifications"];
    ASSERT_EQ(scheduled.size(), 1u);
    // This link matches neither the fallback page nor the app id in the test settings, so it shows
    // that the link from the lookup reply is used.
    EXPECT_EQ(scheduled[0]["custom"]["url"], "https://apps.apple.com/app/id1");
}

TEST_F(VersionOverHttps, AServerTheClientDoesNotTrustIsRefused) {
    // The same path opens the upgrade alert when the certificate is trusted, so the difference
    // here comes from the trust alone.
    launch("/version/2.0", false);
    ASSERT_TRUE(runUntilAnswered());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("[VersionControl]: the store lookup failed (", 0), 0u) << lines[0];
    EXPECT_TRUE(alerts().empty());
}

// The frames go on while the store holds its answer, until the client's deadline ends the check.
TEST_F(VersionOverHttps, AStalledReplyNeverHoldsAFrame) {
    launch("/stall");
    const auto limit = Clock::now() + std::chrono::seconds(20);
    bool holding = false;
    while (!holding && Clock::now() < limit) {
        frame();
        // The server prints "holding" once it has the request. The wait for that line is short, so
        // frames keep running and the request can go out.
        holding = server->line(std::chrono::milliseconds(5)) == std::optional<std::string>("holding");
    }
    ASSERT_TRUE(holding) << "the request never reached the server";
    // A check that blocked a frame until the deadline would already have logged its failure by the
    // end of these frames.
    for (int i = 0; i < 120; ++i) frame();
    EXPECT_TRUE(lines.empty()) << "120 frames ran while the request was held";

    // The client's own deadline has to fall within the 20 seconds runUntilAnswered() allows.
    ASSERT_TRUE(runUntilAnswered());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("[VersionControl]: the store lookup failed (", 0), 0u) << lines[0];
    // The reason tells the deadline apart from a refused or broken connection.
    EXPECT_NE(lines[0].find("timed out"), std::string::npos) << lines[0];
    EXPECT_TRUE(alerts().empty());
    // Reported, not asserted: the machine's speed is no test of the game.
    RecordProperty(
        "longestFrameMs",
        std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(longestFrame).count() / 1000.0));
}

}  // namespace
