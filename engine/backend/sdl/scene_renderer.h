#pragma once
#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/backend/sdl/painter.h"
#include "engine/backend/sdl/textures.h"
#include "engine/display/content.h"
#include "engine/display/display_object.h"
#include "engine/native/native.h"

namespace eng {
class Image;
class Sprite;
class Text;
class TextField;
struct ImageSheet;
}  // namespace eng

namespace eng::sdl {

// What the window shows besides the scene.
struct FrameState {
    int pressedAlertButton = 0;  // 1-based, on the top alert; 0 none
    bool caretVisible = true;
    std::string composition;  // what an input method is composing for the focused field
};

// Draws the stage, the text fields in it and the open alert onto one
// SDL_Renderer. The window and the offscreen screenshot share it.
class SceneRenderer {
public:
    explicit SceneRenderer(SDL_Renderer* renderer);

    // Clears and draws a whole frame at the renderer's output size.
    void drawFrame(const FrameState& state);
    // Shows the frame drawn last in the renderer's window. On the software
    // renderer only the content area goes to the window system while the
    // rest is known to be as shown already (the bars stay black): at full HD
    // that is most of the copying a frame. `everything` (something drew over
    // the bars) and showWholeNext() (the window system lost the picture) show
    // it all.
    void present(bool everything = false);
    void showWholeNext() { wholeNext_ = true; }
    // Where the content area lies in the output right now.
    Viewport viewport() const;
    void outputSize(int& w, int& h) const;

    // A one-line label of `size` content units; (x, y) is the point at the
    // anchor fraction of its box, in the local units of xf.
    void label(uint64_t key, const std::string& text, bool bold, float size, float x, float y, float anchorX,
               float anchorY, SDL_Color color, const Xform& xf);

    Painter& painter() { return painter_; }
    TextureCache& textures() { return textures_; }

private:
    void drawChildren(const Group& g, const Xform& xf, float alpha);
    void drawObject(const DisplayObject& obj, const Xform& parent, float alpha);
    void drawFrameOf(const ImageSheet* sheet, int frame, const std::string& file, const Bounds& box, const Xform& xf,
                     float alpha);
    void drawShowing(const Texture& t, SDL_Rect src, const Bounds& box, const Xform& xf, SDL_Color mod);
    SDL_Texture* resized(const Texture& t, const SDL_Rect& src, const Bounds& part, const Xform& xf);
    SDL_Texture* makeResized(const Texture& t, const SDL_Rect& src, int w, int h);
    // True when the box lies wholly outside the content area being drawn.
    bool outsideContent(const Bounds& box, const Xform& xf) const;
    void drawTextField(const TextField& f, const Bounds& box, const Xform& xf, float alpha);
    void drawAlert(const Alert& a);
    const Texture& image(const std::string& file);
    void preloadScene();

    SDL_Renderer* r_;
    Painter painter_;
    TextureCache textures_;
    Viewport vp_;
    int outW_ = 0, outH_ = 0;
    bool preloadedThisFrame_ = false;
    SDL_Rect content_{};  // the content area while the scene is drawn; empty: nothing is left out
    SDL_Rect changed_{};  // what the last frame may have changed in the window
    bool alertShown_ = false;
    bool wholeNext_ = true;
    bool everythingBefore_ = false;  // the last frame shown was shown whole on purpose
    bool software_ = false;
    int shownW_ = 0, shownH_ = 0;
    const FrameState* state_ = nullptr;
};

}  // namespace eng::sdl
