#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/backend/headless/app_hooks.h"
#include "engine/backend/headless/automation.h"
#include "engine/backend/headless/headless_backend.h"

namespace eng::headless {

// A whole headless game for a test: puts the game (through its hooks) and
// the engine back as at process start, installs a fresh headless backend,
// a fresh temporary documents dir and the desktop platform preset; undoes it
// all when destroyed. One at a time per process.
//
//   eng::headless::Harness h(app::automationHooks());
//   h.start();
//   h.wait(500);
//   auto play = h.findImage("assets/main_play.png");
class Harness {
public:
    explicit Harness(AppHooks hooks = {});
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    // One protocol command; its answer.
    nlohmann::json run(const std::string& command);
    // Like run(), but a test failure (through the returned answer) is the caller's:
    // these throw std::runtime_error when the answer is not ok.
    nlohmann::json start();
    nlohmann::json wait(uint64_t ms);
    nlohmann::json tap(float x, float y);
    nlohmann::json tapImage(const std::string& file);  // `tap-image FILE`
    nlohmann::json tapText(const std::string& text);   // `tap-text "TEXT"`
    nlohmann::json must(const std::string& command);

    // The objects of `dump scene`.
    std::vector<nlohmann::json> scene();
    // The topmost shown object showing that image file / exactly that text.
    std::optional<nlohmann::json> findImage(const std::string& file);
    std::optional<nlohmann::json> findText(const std::string& text);
    std::vector<nlohmann::json> findAllImages(const std::string& file);
    nlohmann::json state();               // `dump state`
    std::vector<std::string> logLines();  // `dump log`

    HeadlessBackend& backend() { return backend_; }
    AutomationSession& session() { return *session_; }
    const std::filesystem::path& dataDir() const { return dataDir_; }

private:
    AppHooks hooks_;
    HeadlessBackend backend_;
    std::optional<AutomationSession> session_;
    std::filesystem::path dataDir_;
};

}  // namespace eng::headless
