/*
 * Drives a whole game from a test by sending text commands to an AutomationSession and handing
 * back the parsed JSON answers. The constructor resets the process-wide state, installs its own
 * backend and temporary documents dir, then opens the session; the destructor undoes this. Most
 * helpers build a command line and pass it through must(), which turns a refused command into an
 * exception, and the find functions filter a fresh scene dump.
 */
#include "engine/backend/headless/harness.h"

#include <stdexcept>

#include "engine/backend/headless/temp_dir.h"
#include "engine/engine.h"
#include "engine/native/native.h"
#include "engine/system/log.h"
#include "engine/system/paths.h"
#include "engine/system/platform.h"
#include "engine/system/random.h"

namespace eng::headless {
namespace {

void resetProcess(const AppHooks& hooks) {
    if (hooks.resetAll) hooks.resetAll();
    resetEngine();
    setLaunchArgs({});
    setSeedOverride(std::nullopt);
    seedRandom(1);
    if (auto desktop = platformPreset("desktop")) setPlatformInfo(*desktop);
    setResourceDir({});  // back to the build tree
    takeLogLines();
}

}  // namespace

Harness::Harness(AppHooks hooks) : hooks_(std::move(hooks)) {
    resetProcess(hooks_);
    setBackend(&backend_);
    dataDir_ = makeTempDir("zubzubs-test");
    if (dataDir_.empty()) throw std::runtime_error("cannot make a temporary data dir");
    setDocumentsDir(dataDir_);
    setLogToStderr(false);
    // The session keeps a reference to backend_, which is declared before it and so outlives it.
    session_.emplace(backend_, hooks_);
}

Harness::~Harness() {
    try {
        // The session goes first, while the backend it refers to is still installed.
        session_.reset();
        resetProcess(hooks_);
        setBackend(nullptr);
        setDocumentsDir({});
        setLogRecording(false);
        setLogToStderr(true);
    } catch (...) {
        // A destructor must not throw; the next harness resets again.
    }
    // Outside the try block, so the directory is removed even when a reset step threw.
    removeTempDir(dataDir_);
}

nlohmann::json Harness::run(const std::string& command) {
    // Parse exceptions are off: an answer that is not JSON becomes a discarded value, which must()
    // rejects because it is not an object.
    return nlohmann::json::parse(session_->answer(command), nullptr, false);
}

nlohmann::json Harness::must(const std::string& command) {
    nlohmann::json answer = run(command);
    if (!answer.is_object() || answer.value("ok", false) != true)
        throw std::runtime_error("`" + command + "` answered " + answer.dump());
    return answer;
}

nlohmann::json Harness::start() { return must("start"); }
nlohmann::json Harness::wait(uint64_t ms) { return must("wait " + std::to_string(ms)); }
nlohmann::json Harness::tap(float x, float y) { return must("tap " + std::to_string(x) + " " + std::to_string(y)); }

nlohmann::json Harness::tapImage(const std::string& file) { return must("tap-image " + file); }
// dump() adds the outer quotes and escapes inner ones, so a text with spaces or quotes stays one
// JSON string.
nlohmann::json Harness::tapText(const std::string& text) { return must("tap-text " + nlohmann::json(text).dump()); }

std::vector<nlohmann::json> Harness::scene() {
    nlohmann::json answer = must("dump scene");
    return answer["objects"].get<std::vector<nlohmann::json>>();
}

std::vector<nlohmann::json> Harness::findAllImages(const std::string& file) {
    std::vector<nlohmann::json> out;
    for (auto& o : scene())
        if (o.value("file", std::string()) == file) out.push_back(o);
    return out;
}

std::optional<nlohmann::json> Harness::findImage(const std::string& file) {
    auto all = findAllImages(file);
    if (all.empty()) return std::nullopt;
    // The last match in dump order counts as the topmost one.
    return all.back();
}

std::optional<nlohmann::json> Harness::findText(const std::string& text) {
    std::optional<nlohmann::json> found;
    // Later matches overwrite earlier ones, so the last wins, as in findImage().
    for (auto& o : scene())
        if (o.value("kind", std::string()) == "text" && o.value("text", std::string()) == text) found = o;
    return found;
}

nlohmann::json Harness::state() { return must("dump state"); }

std::vector<std::string> Harness::logLines() { return must("dump log")["lines"].get<std::vector<std::string>>(); }

}  // namespace eng::headless
