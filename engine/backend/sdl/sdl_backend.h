#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/backend/backend.h"
#include "engine/backend/sdl/http_client.h"
#include "engine/backend/sdl/mixer_device.h"
#include "engine/system/handle.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace eng::sdl {

class SceneRenderer;

struct BackendOptions {
    int width = 360, height = 540;  // window size until fitWindowToContent()
    bool hidden = false;
};

// The desktop platform: one window with an SDL_Renderer, the mouse as one
// finger, Escape as the back key, window state as suspend/resume/exit,
// SDL2_mixer sound, SDL2_ttf text, libcurl requests, in-window alerts and
// text fields. SDL's video subsystem must be up before it is made.
class SdlBackend : public Backend {
public:
    explicit SdlBackend(const BackendOptions& options = {});
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    bool ok() const { return renderer_ != nullptr; }

    void pumpEvents() override;
    void present() override;
    AudioDevice& audio() override { return mixer_; }
    TextSize measureText(const std::string& text, bool bold, float size) override;
    bool openURL(const std::string& url) override;
    void startHttp(const HttpRequest& request, std::function<void(HttpResponse)> deliver) override;
    void playVideo(const std::string& resolvedPath, bool showControls, std::function<void()> onEnd) override;
    int64_t wallSeconds() override;

    // Sizes the window so the content area fills about 90% of the desktop's
    // height, centres and shows it.
    void fitWindowToContent(bool fullscreen);
    // The window's icon; decoding it waits until the first frame is up.
    void setIcon();
    void setFullscreen(bool on);
    void toggleFullscreen();
    bool isMinimized() const;
    // present() is draw() then show(); between the two the frame can be read back.
    void draw();
    void show();
    bool savePng(const std::string& path);

    bool closeRequested() const { return closeRequested_; }
    void setMuted(bool muted) { mixer_.setMuted(muted); }
    MixerDevice& mixer() { return mixer_; }
    SDL_Window* window() const { return window_; }
    SDL_Renderer* renderer() const { return renderer_; }
    SceneRenderer& sceneRenderer() { return *scene_; }

private:
    void handle(const SDL_Event& e);
    void onMouseDown(float px, float py);
    void onMouseMove(float px, float py);
    void onMouseUp(float px, float py);
    void onKey(const SDL_Event& e);
    void setSuspended(bool suspended);
    void cancelTouch();
    bool toContent(float wx, float wy, float& cx, float& cy) const;
    // The 1-based button of the top alert under a content point (0: none); *id gets that alert.
    int topAlertButtonAt(float cx, float cy, AlertId* id) const;
    void updateMovie();
    void endMovie();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SceneRenderer> scene_;
    MixerDevice mixer_;
    HttpClient http_;

    bool closeRequested_ = false;
    bool suspended_ = false;
    bool textInputOn_ = false;
    bool escapeSkippedMovie_ = false;
    // The finger: a left press inside the content area until its release.
    bool touchDown_ = false;
    bool pressIgnored_ = false;  // began on the letterbox bars
    float lastX_ = 0, lastY_ = 0;
    // A press on an alert's button: answered when released over the same one.
    AlertId alertPressed_ = 0;
    int alertButton_ = 0;
    bool alertHover_ = false;

    struct Movie {
        bool active = false;
        uint64_t endsAt = 0;
        std::string label;
        std::function<void()> onEnd;
    } movie_;
};

}  // namespace eng::sdl
