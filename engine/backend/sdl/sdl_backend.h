#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/backend/backend.h"
#include "engine/backend/sdl/desktop_settings.h"
#include "engine/backend/sdl/http_client.h"
#include "engine/backend/sdl/mixer_device.h"
#include "engine/system/handle.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;
struct SDL_TouchFingerEvent;

namespace eng {
class TextField;
}

namespace eng::sdl {

class SceneRenderer;
class Movie;

struct BackendOptions {
    int width = 360, height = 540;  // window size until fitWindowToContent()
    bool hidden = false;
};

// The desktop's window from the start: its place and size, fullscreen or not.
struct DesktopWindow {
    DesktopSettings::Place place;
    bool fullscreen = false;
};

// The desktop window's first place: the remembered one when it lies on a
// display, else sized so a screen of pixelW x pixelH (the device's) fills
// about 90% of the first display's height, centred there. SDL's video
// subsystem must be up.
DesktopWindow desktopWindow(int pixelW, int pixelH, bool fullscreen,
                            const std::optional<DesktopSettings::Place>& remembered);

// The desktop platform: one window with an SDL_Renderer, the mouse as one
// finger, Escape as the back key, window state as suspend/resume/exit,
// SDL2_mixer sound, SDL2_ttf text, libcurl requests, in-window alerts and
// text fields. SDL's video subsystem must be up before it is made.
class SdlBackend : public Backend {
public:
    explicit SdlBackend(const BackendOptions& options = {});
    // The desktop's: the window made hidden at its place and size (no resize
    // before the first frame; showWindow() shows it), and the sound device
    // waits for mixer().open(): until then sounds are kept, not dropped.
    explicit SdlBackend(const DesktopWindow& window);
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

    // Shows the window at the remembered place when that lies on a display,
    // else sized so the device's screen fills about 90% of the desktop's
    // height and centred; then fullscreen if asked.
    void fitWindowToContent(bool fullscreen, const std::optional<DesktopSettings::Place>& remembered = {});
    void showWindow();
    bool isFullscreen() const;
    // The window's place the last time it was a plain window (not
    // fullscreen, maximised or minimised).
    const std::optional<DesktopSettings::Place>& windowedPlace() const { return windowed_; }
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
    // Runs at the start of every input pump, before the window's events.
    void setPumpHook(std::function<void()> hook) { pumpHook_ = std::move(hook); }
    // While the gate says false, the player's input is dropped (see DesktopOptions::playerInput).
    void setPlayerInput(std::function<bool()> gate) { playerInput_ = std::move(gate); }
    // F12 was pressed since the last call.
    bool takeShotRequest() { return std::exchange(shotRequested_, false); }
    void setMuted(bool muted) { mixer_.setMuted(muted); }
    MixerDevice& mixer() { return mixer_; }
    SDL_Window* window() const { return window_; }
    SDL_Renderer* renderer() const { return renderer_; }
    SceneRenderer& sceneRenderer() { return *scene_; }

private:
    void openWindow(int x, int y, int width, int height, uint32_t flags);
    void handle(const SDL_Event& e);
    void onMouseDown(float px, float py);
    void onMouseMove(float px, float py);
    void onMouseUp(float px, float py);
    void onWheel(const SDL_Event& e);
    void onKey(const SDL_Event& e);
    // Tells the input method where the field is, so its candidates appear beside it.
    void placeTextInput(const TextField& field);
    void setSuspended(bool suspended);
    void noteWindowedPlace();
    void onFinger(const SDL_TouchFingerEvent& e);
    bool primaryFinger() const;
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

    std::optional<DesktopSettings::Place> windowed_;
    std::function<void()> pumpHook_;
    std::function<bool()> playerInput_;
    bool shotRequested_ = false;
    bool closeRequested_ = false;
    bool suspended_ = false;
    bool textInputOn_ = false;
    // The focused field SDL's text input serves, and what an input method is composing for it.
    Handle textInputFor_;
    std::string composition_;
    bool escapeSkippedMovie_ = false;
    // The finger: a left press inside the content area until its release.
    bool touchDown_ = false;
    bool pressIgnored_ = false;  // began on the letterbox bars
    // Fingers of a touch screen that are down. The first acts as the mouse
    // (touch 1); each further one is a touch of its own (2, 3, ...).
    struct Finger {
        int64_t touch = 0, finger = 0;
        int id = 0;
        bool primary = false;
        float lastX = 0, lastY = 0;
    };
    std::vector<Finger> fingers_;
    float lastX_ = 0, lastY_ = 0;
    // A press on an alert's button: answered when released over the same one.
    AlertId alertPressed_ = 0;
    int alertButton_ = 0;
    bool alertHover_ = false;

    // The movie in front of the game; its picture covers the window. Without
    // a player (the file would not play) it ends at the next pump.
    struct Playback {
        bool active = false;
        std::unique_ptr<Movie> player;
        uint64_t startedAt = 0;
        std::function<void()> onEnd;
    } movie_;
};

}  // namespace eng::sdl
