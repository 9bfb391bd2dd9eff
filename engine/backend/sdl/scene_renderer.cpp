/*
 * Draws a frame by walking the display tree from the stage, multiplying opacity and chaining
 * transforms on the way down, and handing boxes, lines and textures to the painter. drawFrame()
 * fixes the output size, viewport and content rectangle that the other methods read, and notes in
 * changed_ which part of the window may differ; present() must follow it, since it relies on that.
 * Pictures come from the texture cache, whose first miss in a frame triggers a preload of the
 * whole scene. On a software renderer, pictures that rest at one size are swapped for copies
 * scaled beforehand.
 */
#include "engine/backend/sdl/scene_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/backend/sdl/alert_box.h"
#include "engine/backend/sdl/fonts.h"
#include "engine/display/content.h"
#include "engine/display/scene.h"
#include "engine/native/text_field.h"

namespace eng::sdl {
namespace {
// Counts the frames in which a picture was drawn at one size, the first included, so the tenth
// such frame makes the scaled copy and already draws with it.
constexpr int kFramesBeforeResizing = 10;
// Cache keys of texts that belong to no display object.
constexpr uint64_t kOverlayKey = 1ull << 63;
// These two are set on top of a field's own key, so its text and its composition get separate
// cache entries. They land on bits 30 and 29 of the handle's index, which must stay below 1 << 29
// for the keys to remain distinct.
constexpr uint64_t kFieldKey = 1ull << 62;
constexpr uint64_t kCompositionKey = 1ull << 61;
// A field shows at most this much of its end: enough for any field's width,
// and never a text too wide to become one texture.
constexpr size_t kFieldTailBytes = 256;

// The index fills the upper half and gen the lower, so a handle with the same index but another
// gen does not pick up the earlier one's text.
uint64_t keyOf(Handle h) { return (static_cast<uint64_t>(h.index) << 32) | h.gen; }

// Cuts at a UTF-8 character boundary: for 300 bytes the cut starts at byte 44 and moves forward
// while it stands on a continuation byte (10xxxxxx), so the result can be slightly shorter than
// the limit but does not begin inside a character.
std::string visibleTail(const std::string& text) {
    if (text.size() <= kFieldTailBytes) return text;
    size_t from = text.size() - kFieldTailBytes;
    while (from < text.size() && (static_cast<unsigned char>(text[from]) & 0xC0) == 0x80) ++from;
    return text.substr(from);
}

Uint8 u8(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }
// The inherited opacity multiplies the colour's own alpha: 0.5 and 0.5 make 0.25, stored as 64.
SDL_Color toSdl(const Color& c, float alpha) { return {u8(c.r), u8(c.g), u8(c.b), u8(c.a * alpha)}; }

// Text is rendered at the pixel size it shows at, in quarter-octave steps so
// a scaling tween re-renders it only now and then.
float quantizedScale(float s) {
    // The logarithm needs a positive scale. For example, 1.05 rounds to step 0 and gives 1, while
    // 1.1 rounds to step 1 and gives about 1.19.
    if (s <= 0) return 1;
    return std::exp2(std::round(std::log2(s) * 4) / 4);
}

// Returns one of its arguments by reference, so the result must not outlive them.
const std::string& fileOf(const std::string& resolved, const std::string& plain) {
    return resolved.empty() ? plain : resolved;
}
}  // namespace

SceneRenderer::SceneRenderer(SDL_Renderer* renderer) : r_(renderer), painter_(renderer), textures_(renderer) {
    SDL_RendererInfo info{};
    // If the query fails the renderer counts as not software, which turns off both the partial
    // present and the scaled copies.
    software_ = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

// Chooses between updating just changed_ and presenting the whole output. The partial way needs a
// software renderer, an unchanged output size since the last whole present, and no reason to
// redraw the bars; wholeNext_ starts out true, so the first frame goes out whole.
void SceneRenderer::present(bool everything) {
    SDL_Window* window = SDL_RenderGetWindow(r_);
    const bool same = outW_ == shownW_ && outH_ == shownH_;
    // What drew over the bars (a movie) is taken away from them in the frame after it too.
    const bool wholeNow = everything || everythingBefore_ || wholeNext_;
    // Stored after wholeNow is worked out, because that needs the previous frame's value.
    everythingBefore_ = everything;
    if (software_ && window && !wholeNow && same && changed_.w > 0 && changed_.h > 0) {
        SDL_RenderFlush(r_);  // the software renderer draws into the window's own surface
        SDL_UpdateWindowSurfaceRects(window, &changed_, 1);
        return;
    }
    SDL_RenderPresent(r_);
    // Only a whole present settles the request and records the size; the partial path is taken
    // just when both already hold.
    wholeNext_ = false;
    shownW_ = outW_;
    shownH_ = outH_;
}

void SceneRenderer::outputSize(int& w, int& h) const {
    // A failed query yields 0 by 0 rather than whatever the caller's variables held.
    if (SDL_GetRendererOutputSize(r_, &w, &h) != 0) w = h = 0;
}

// Asks for the output size afresh, whereas drawing uses vp_, taken once at the start of the frame.
Viewport SceneRenderer::viewport() const {
    int w = 0, h = 0;
    outputSize(w, h);
    return eng::display().viewport(w, h);
}

const Texture& SceneRenderer::image(const std::string& file) {
    if (const Texture* t = textures_.find(file)) return *t;
    // The first miss of a frame decodes everything the scene holds at once, in parallel.
    if (!preloadedThisFrame_) {
        // Set before the walk and cleared by drawFrame(), so the tree is walked at most once a
        // frame. Later misses, and a file the preload did not put in the cache, go through the
        // cache one by one.
        preloadedThisFrame_ = true;
        preloadScene();
        if (const Texture* t = textures_.find(file)) return *t;
    }
    return textures_.image(file);
}

void SceneRenderer::preloadScene() {
    // What this frame draws is decoded now; pictures hidden or fully
    // transparent, and a sprite's other frames, in the background for later frames.
    std::vector<std::string> now, later;
    // Leaves out empty names and files already cached. A file shared by several objects can be
    // listed more than once, even in both lists.
    auto want = [&](const std::string& f, bool drawn) {
        if (!f.empty() && !textures_.find(f)) (drawn ? now : later).push_back(f);
    };
    // An explicit stack replaces recursion. The flag beside each object says whether its parent is
    // drawn, so one hidden group moves everything beneath it to the later list instead of dropping
    // it.
    std::vector<std::pair<const DisplayObject*, bool>> stack{{&eng::scene().stage(), true}};
    while (!stack.empty()) {
        auto [o, parentDrawn] = stack.back();
        stack.pop_back();
        // The same tests by which drawObject() skips an object.
        bool drawn = parentDrawn && o->isVisible && o->alpha > 0;
        switch (o->kind()) {
            case ObjectKind::Group: {
                auto& g = static_cast<const Group&>(*o);
                for (size_t i = 0; i < g.numChildren(); ++i) stack.push_back({g.child(i), drawn});
                break;
            }
            case ObjectKind::Image: {
                auto& img = static_cast<const Image&>(*o);
                // An image marked missing is drawn as a placeholder, so there is no file to
                // decode.
                if (!img.missing) want(img.sheet ? img.sheet->resolvedFile : fileOf(img.resolvedFile, img.file), drawn);
                break;
            }
            case ObjectKind::Sprite: {
                auto& sp = static_cast<const Sprite&>(*o);
                // Among a sprite's sheets just the current frame's is needed now; all frames that
                // share that sheet count as drawn too.
                const ImageSheet* shown = sp.frames.empty() ? nullptr : sp.currentFrame().sheet.get();
                for (const auto& fr : sp.frames)
                    if (fr.sheet) want(fr.sheet->resolvedFile, drawn && fr.sheet.get() == shown);
                break;
            }
            default: break;
        }
    }
    // The needed files go first, since image() looks its file up again as soon as this returns.
    textures_.preload(now);
    textures_.prefetch(later);
}

void SceneRenderer::drawFrame(const FrameState& state) {
    textures_.collect();
    // Borrowed from the caller for the length of this call and cleared at the end; the text field
    // and alert code read it and test it for null.
    state_ = &state;
    preloadedThisFrame_ = false;
    outputSize(outW_, outH_);
    vp_ = eng::display().viewport(outW_, outH_);
    const Display& disp = eng::display();
    painter_.clear({0, 0, 0, 255});
    // The content area in output pixels. Content of 320 by 480 at scale 2 with an offset of 40
    // across and 0 down becomes x 40, y 0, width 640, height 960.
    SDL_Rect content{static_cast<int>(std::lround(vp_.offsetX)), static_cast<int>(std::lround(vp_.offsetY)),
                     static_cast<int>(std::lround(disp.contentWidth() * vp_.scaleX)),
                     static_cast<int>(std::lround(disp.contentHeight() * vp_.scaleY))};
    // Letterbox bars stay black: nothing draws outside the content area.
    painter_.clip(&content);
    content_ = content;
    // Maps content units to output pixels with scale and offset alone; each object's transform is
    // chained onto it.
    Xform base{vp_.scaleX, 0, 0, vp_.scaleY, vp_.offsetX, vp_.offsetY};
    drawObject(eng::scene().stage(), base, 1);
    painter_.clip(nullptr);
    // An empty rectangle makes outsideContent() leave nothing out once the scene is done.
    content_ = SDL_Rect{};
    const auto& alerts = eng::openAlerts();
    // Just the newest alert is drawn, the same one the backend sends presses to.
    if (!alerts.empty()) drawAlert(alerts.back());
    // An alert's shade covers the bars too, and so does taking it away.
    const bool alert = !alerts.empty();
    changed_ = alert || alertShown_ ? SDL_Rect{0, 0, outW_, outH_} : content;
    // Kept for the next frame, which has to repaint the bars if the alert has closed by then.
    alertShown_ = alert;
    textures_.endFrame();
    state_ = nullptr;
}

void SceneRenderer::drawChildren(const Group& g, const Xform& xf, float alpha) {
    // Later children paint over earlier ones; the backend's fieldAt() searches in reverse to find
    // the topmost.
    for (size_t i = 0; i < g.numChildren(); ++i) drawObject(*g.child(i), xf, alpha);
}

void SceneRenderer::drawObject(const DisplayObject& o, const Xform& parent, float alpha) {
    if (!o.isVisible) return;
    // Opacity multiplies down the tree, so a child at 0.5 in a group at 0.5 draws at 0.25, and a
    // fully transparent group ends the walk of its whole subtree here.
    alpha *= o.alpha;
    if (alpha <= 0) return;
    Xform xf = parent.then(o.x, o.y, o.rotation, o.xScale, o.yScale);
    if (o.kind() == ObjectKind::Group) {
        drawChildren(static_cast<const Group&>(o), xf, alpha);
        return;
    }
    if (o.kind() == ObjectKind::Line) {  // sits at its first point, no anchor
        auto& l = static_cast<const Line&>(o);
        painter_.polyline(l.points, l.strokeWidth, xf, toSdl(l.color, alpha));
        return;
    }
    // Everything else turns and scales about its anchor point.
    Bounds box = o.localBounds();
    // Shifts the origin so that the anchor point lands on the object's x and y. The shift passes
    // through the matrix because rotation and scale are already in it: with a box from 0 to 100,
    // anchor 0.5 and scale 2, ax is 50 and tx moves back by 100.
    float ax = box.xMin + o.anchorX * box.width(), ay = box.yMin + o.anchorY * box.height();
    xf.tx -= xf.a * ax + xf.c * ay;
    xf.ty -= xf.b * ax + xf.d * ay;
    switch (o.kind()) {
        case ObjectKind::Image: {
            auto& img = static_cast<const Image&>(o);
            if (img.missing)
                painter_.placeholder(box, xf, alpha);
            else
                drawFrameOf(img.sheet.get(), img.sheetFrame, fileOf(img.resolvedFile, img.file), box, xf, alpha);
            break;
        }
        case ObjectKind::Sprite: {
            auto& sp = static_cast<const Sprite&>(o);
            // Checked first, so currentFrame() is not asked of a sprite without frames.
            if (sp.frames.empty()) {
                painter_.placeholder(box, xf, alpha);
                break;
            }
            const FrameRef& fr = sp.currentFrame();
            // The empty file name means that a frame without a sheet ends up as a placeholder.
            drawFrameOf(fr.sheet.get(), fr.frame, std::string(), box, xf, alpha);
            break;
        }
        case ObjectKind::Circle: {
            auto& c = static_cast<const Circle&>(o);
            // Moves the origin to the centre of the box, around which the disc and the ring are
            // drawn.
            Xform at = xf.then(box.centerX(), box.centerY(), 0, 1, 1);
            painter_.disc(c.radius, at, toSdl(c.fill, alpha));
            // The stroke straddles the edge: radius 20 with a stroke of 4 covers 18 to 22.
            if (c.strokeWidth > 0)
                painter_.ring(c.radius - c.strokeWidth / 2, c.radius + c.strokeWidth / 2, at, toSdl(c.stroke, alpha));
            break;
        }
        case ObjectKind::Rect: {
            auto& r = static_cast<const Rect&>(o);
            painter_.box(box, xf, toSdl(r.fill, alpha));
            if (r.strokeWidth > 0) painter_.boxOutline(box, r.strokeWidth, xf, toSdl(r.stroke, alpha));
            break;
        }
        case ObjectKind::Text: {
            auto& t = static_cast<const Text&>(o);
            // Centre is matched to centre, so a difference between the measured box and the
            // rendered texture is split evenly between the sides.
            label(keyOf(t.handle()), t.text(), t.font == Font::Bold, t.size, box.centerX(), box.centerY(), 0.5f, 0.5f,
                  toSdl(t.color, alpha), xf);
            break;
        }
        case ObjectKind::TextField: drawTextField(static_cast<const TextField&>(o), box, xf, alpha); break;
        default: break;
    }
}

// A sheet takes precedence over the plain file name. Without a name or a usable texture, or with a
// frame number outside the sheet, the box is filled with a placeholder, so a broken asset still
// shows where it belongs.
void SceneRenderer::drawFrameOf(const ImageSheet* sheet, int frame, const std::string& file, const Bounds& box,
                                const Xform& xf, float alpha) {
    const std::string& f = sheet ? sheet->resolvedFile : file;
    // Gives the reference below something to bind to when there is no file name.
    static const Texture none;
    const Texture& t = f.empty() ? none : image(f);
    if (!t.tex) {
        painter_.placeholder(box, xf, alpha);
        return;
    }
    // White leaves the picture's colours alone, so just the opacity takes effect.
    SDL_Color mod{255, 255, 255, u8(alpha)};
    if (!sheet) {
        drawShowing(t, SDL_Rect{0, 0, t.w, t.h}, box, xf, mod);
        return;
    }
    // Frame numbers count from 1; both 0 and one past the last frame are refused before they are
    // used as an index.
    if (frame < 1 || frame > static_cast<int>(sheet->frames.size())) {
        painter_.placeholder(box, xf, alpha);
        return;
    }
    // Frames are in the sheet's content units; the file may be a @2x or @0.5x variant.
    const SheetFrame& sf = sheet->frames[static_cast<size_t>(frame - 1)];
    // Ratio of file pixels to sheet units. A sheet 512 units wide in a file of 1024 pixels gives
    // 2, so a frame at x 100 is read from pixel 200. A sheet that states no size is taken pixel
    // for pixel.
    float fx = sheet->contentWidth > 0 ? static_cast<float>(t.w) / sheet->contentWidth : 1;
    float fy = sheet->contentHeight > 0 ? static_cast<float>(t.h) / sheet->contentHeight : 1;
    SDL_Rect src{static_cast<int>(std::lround(sf.x * fx)), static_cast<int>(std::lround(sf.y * fy)),
                 static_cast<int>(std::lround(sf.width * fx)), static_cast<int>(std::lround(sf.height * fy))};
    drawShowing(t, src, box, xf, mod);
}

// Only the part of `src` where the picture shows, in the same place: the
// rest is clear and would change no pixel.
void SceneRenderer::drawShowing(const Texture& t, SDL_Rect src, const Bounds& box, const Xform& xf, SDL_Color mod) {
    // showing() narrows src in place, so the full rectangle is kept to work out where the
    // remaining part belongs in the box.
    const SDL_Rect whole = src;
    if (!t.showing(src)) return;
    if (outsideContent(box, xf)) return;  // a node scrolled off the screen: not even a draw call
    if (src.x == whole.x && src.y == whole.y && src.w == whole.w && src.h == whole.h) {
        // A scaled copy holds exactly this part, so it is drawn without a source rectangle.
        SDL_Texture* copy = resized(t, src, box, xf);
        painter_.image(copy ? copy : t.tex, copy ? nullptr : &src, box, xf, mod, t.opaque);
        return;
    }
    // Units per source pixel, used to trim the box as src was trimmed. If 100 pixels fill 50
    // units, losing 20 pixels on the left moves the left edge in by 10 units.
    const float ux = box.width() / static_cast<float>(whole.w), uy = box.height() / static_cast<float>(whole.h);
    const Bounds part{box.xMin + static_cast<float>(src.x - whole.x) * ux,
                      box.yMin + static_cast<float>(src.y - whole.y) * uy,
                      box.xMin + static_cast<float>(src.x + src.w - whole.x) * ux,
                      box.yMin + static_cast<float>(src.y + src.h - whole.y) * uy};
    if (SDL_Texture* copy = resized(t, src, part, xf)) {
        painter_.image(copy, nullptr, part, xf, mod, t.opaque);
        return;
    }
    painter_.image(t.tex, &src, part, xf, mod, t.opaque);
}

// On the software renderer, the part scaled once to the size it is drawn at,
// once it has been drawn at that size for a few frames: a node or a
// background at rest, not a ring that shrinks a little every frame nor a
// panel sliding in. The same scaling SDL does at each draw, done once: the
// same pixels.
SDL_Texture* SceneRenderer::resized(const Texture& t, const SDL_Rect& src, const Bounds& part, const Xform& xf) {
    // Copies fit just upright, unmirrored drawing; null tells the caller to draw from the
    // original.
    if (!software_ || xf.b != 0 || xf.c != 0 || xf.a <= 0 || xf.d <= 0) return nullptr;
    // The size SDL's software renderer gives the box: it drops the fractions.
    const int w = static_cast<int>(part.width() * xf.a), h = static_cast<int>(part.height() * xf.d);
    // Nothing is gained when the size already matches. Copies stop at 4194304 pixels, which 2048
    // by 2048 just reaches; the product is taken in 64 bits so it cannot overflow.
    if (w <= 0 || h <= 0 || (w == src.w && h == src.h) || int64_t(w) * h > (int64_t(1) << 22)) return nullptr;
    // Both the target size and the source part must match, since one sheet serves many frames and
    // one frame may be shown at several sizes.
    auto same = [&](const Texture::Resized& r) {
        return r.w == w && r.h == h && r.src.x == src.x && r.src.y == src.y && r.src.w == src.w && r.src.h == src.h;
    };
    auto it = std::find_if(t.resized.begin(), t.resized.end(), same);
    if (it == t.resized.end()) {
        // A few per picture: the oldest goes first.
        if (t.resized.size() >= 24) {
            auto oldest = std::min_element(t.resized.begin(), t.resized.end(),
                                           [](const auto& a, const auto& b) { return a.lastFrame < b.lastFrame; });
            if (oldest->tex) SDL_DestroyTexture(oldest->tex);
            t.resized.erase(oldest);
        }
        // The first sighting only opens an entry with a count of 1; the picture is still scaled at
        // draw time.
        t.resized.push_back({src, w, h, nullptr, textures_.frame(), 1});
        return nullptr;
    }
    // Counts frames, not draws: a picture drawn five times in one frame advances by one. If making
    // the copy fails, tex stays null and the next frame tries again.
    if (it->lastFrame != textures_.frame()) {
        it->lastFrame = textures_.frame();
        if (!it->tex && ++it->frames >= kFramesBeforeResizing) it->tex = makeResized(t, src, w, h);
    }
    return it->tex;
}

SDL_Texture* SceneRenderer::makeResized(const Texture& t, const SDL_Rect& src, int w, int h) {
    Uint32 format = 0;
    if (SDL_QueryTexture(t.tex, &format, nullptr, nullptr, nullptr) != 0) return nullptr;
    // A render target, so that the renderer itself can do the scaling into it.
    SDL_Texture* copy = SDL_CreateTexture(r_, format, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!copy) return nullptr;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    SDL_GetTextureBlendMode(t.tex, &blend);
    SDL_SetTextureBlendMode(t.tex, SDL_BLENDMODE_NONE);  // the pixels as they are, alpha too
    // A tint or opacity left from an earlier draw would otherwise be baked into the copy and then
    // applied a second time when the copy is drawn.
    SDL_SetTextureColorMod(t.tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(t.tex, 255);
    const bool ok = SDL_SetRenderTarget(r_, copy) == 0 && SDL_RenderCopy(r_, t.tex, &src, nullptr) == 0;
    // Done whether or not the copy worked, or the rest of the frame would be drawn into the copy
    // instead of the output.
    SDL_SetRenderTarget(r_, nullptr);
    SDL_SetTextureBlendMode(t.tex, blend);
    if (!ok) {
        SDL_DestroyTexture(copy);
        return nullptr;
    }
    SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_BLEND);
    return copy;
}

bool SceneRenderer::outsideContent(const Bounds& box, const Xform& xf) const {
    if (content_.w <= 0 || content_.h <= 0) return false;
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    // All four corners are transformed because a rotated box can reach furthest with any of them.
    // The test uses the upright rectangle around them, so it may keep a box that just misses the
    // area but does not drop one that shows.
    for (SDL_FPoint p : {xf.apply(box.xMin, box.yMin), xf.apply(box.xMax, box.yMin), xf.apply(box.xMax, box.yMax),
                         xf.apply(box.xMin, box.yMax)}) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    // A pixel of slack: what filtering spreads past the box's edge.
    return x1 < static_cast<float>(content_.x) - 1 || y1 < static_cast<float>(content_.y) - 1 ||
           x0 > static_cast<float>(content_.x + content_.w) + 1 || y0 > static_cast<float>(content_.y + content_.h) + 1;
}

// Renders the text at a whole pixel size near its size on screen, then places it in local units
// and lets the transform scale it the rest of the way.
void SceneRenderer::label(uint64_t key, const std::string& text, bool bold, float size, float x, float y, float ax,
                          float ay, SDL_Color color, const Xform& xf) {
    if (text.empty() || size <= 0) return;
    // The length of the transformed x axis, which rotation does not change.
    float scale = quantizedScale(std::hypot(xf.a, xf.b));
    int px = std::clamp(static_cast<int>(std::lround(size * scale)), 1, 512);
    const Texture& t = textures_.text(key, text, bold, px);
    if (!t.tex) return;
    // Natural size in local units, placed by the anchor.
    float perUnit = static_cast<float>(px) / size;
    float w = static_cast<float>(t.w) / perUnit, h = static_cast<float>(t.h) / perUnit;
    Bounds box{x - ax * w, y - ay * h, x + (1 - ax) * w, y + (1 - ay) * h};
    painter_.image(t.tex, nullptr, box, xf, color);
}

void SceneRenderer::drawTextField(const TextField& f, const Bounds& b, const Xform& xf, float alpha) {
    painter_.box(b, xf, toSdl({1, 1, 1, 1}, alpha));
    bool focused = f.hasFocus();
    painter_.boxOutline(b, focused ? 2 : 1, xf,
                        toSdl(focused ? Color{0.2f, 0.5f, 1, 1} : Color{0.55f, 0.55f, 0.6f, 1}, alpha));
    float pad = 5;
    const bool bold = f.font == Font::Bold;
    // Measured with the display's pixelsPerUnit, as the backend's measureText() does; an empty
    // text has no width to ask for.
    auto widthOf = [&](const std::string& s) {
        return s.empty() ? 0.0f : Fonts::get().measure(s, bold, f.fontSize, eng::display().pixelsPerUnit()).width;
    };
    // Text an input method has not committed yet follows the field's own, underlined.
    const std::string composing = focused && state_ ? state_->composition : std::string();
    bool empty = f.text.empty() && composing.empty();
    // The placeholder gives way as soon as there is text or a composition.
    const std::string shown = empty ? f.placeholder : visibleTail(f.text);
    // The two widths decide how far the text shifts left. A field 200 wide has 190 between its
    // pads, so 230 of text starts 40 further left and the clip hides what sticks out.
    float textW = widthOf(shown), composeW = widthOf(composing);
    // Long text keeps its end in view, where the caret is.
    float x = b.xMin + pad - std::max(0.0f, textW + composeW - (b.width() - 2 * pad));
    bool axisAligned = xf.b == 0 && xf.c == 0;
    // An SDL clip is an upright rectangle in output pixels, so it is set just for a field that is
    // not turned.
    if (axisAligned) {
        SDL_FPoint p0 = xf.apply(b.xMin, b.yMin), p1 = xf.apply(b.xMax, b.yMax);
        // Minimum and absolute difference keep the rectangle valid when a negative scale swaps the
        // corners.
        SDL_Rect clip{static_cast<int>(std::min(p0.x, p1.x)), static_cast<int>(std::min(p0.y, p1.y)),
                      static_cast<int>(std::fabs(p1.x - p0.x)), static_cast<int>(std::fabs(p1.y - p0.y))};
        painter_.clip(&clip);
    }
    SDL_Color ink = empty ? toSdl({0.6f, 0.6f, 0.62f, 1}, alpha) : toSdl({0.08f, 0.08f, 0.1f, 1}, alpha);
    label(keyOf(f.handle()) | kFieldKey, shown, bold, f.fontSize, x, b.centerY(), 0, 0.5f, ink, xf);
    if (!composing.empty()) {
        // Begins where the committed text ends, under a key of its own so the two do not displace
        // each other in the cache.
        label(keyOf(f.handle()) | kCompositionKey, composing, bold, f.fontSize, x + textW, b.centerY(), 0, 0.5f, ink,
              xf);
        const float under = b.centerY() + f.fontSize * 0.6f;
        painter_.box({x + textW, under, x + textW + composeW, under + 1}, xf, ink);
    }
    if (focused && state_ && state_->caretVisible) {
        // Over a placeholder the caret stands at the start, where typing will begin.
        float cx = empty ? x : x + textW + composeW + 1;
        float ch = f.fontSize * 1.2f;
        painter_.box({cx, b.centerY() - ch / 2, cx + 1.5f, b.centerY() + ch / 2}, xf,
                     toSdl({0.1f, 0.3f, 0.9f, 1}, alpha));
    }
    if (axisAligned) {
        // Setting the field's clip replaced the frame's, so the content rectangle from drawFrame()
        // is put back; without it the objects drawn next would be cut to this field.
        SDL_Rect content{static_cast<int>(std::lround(vp_.offsetX)), static_cast<int>(std::lround(vp_.offsetY)),
                         static_cast<int>(std::lround(eng::display().contentWidth() * vp_.scaleX)),
                         static_cast<int>(std::lround(eng::display().contentHeight() * vp_.scaleY))};
        painter_.clip(&content);
    }
}

void SceneRenderer::drawAlert(const Alert& a) {
    const Display& disp = eng::display();
    // The modal shade covers the whole window, bars included.
    painter_.box({0, 0, static_cast<float>(outW_), static_cast<float>(outH_)}, Xform{}, {0, 0, 0, 110});
    // The arguments match those the backend uses to find the button under a press, so the buttons
    // are drawn where they are hit.
    AlertLayout l = layoutAlert(a, disp.contentWidth(), disp.contentHeight(), disp.pixelsPerUnit());
    Xform xf{vp_.scaleX, 0, 0, vp_.scaleY, vp_.offsetX, vp_.offsetY};
    Bounds shadow{l.box.xMin + 1, l.box.yMin + 2, l.box.xMax + 1, l.box.yMax + 3};
    painter_.roundBox(shadow, 12, xf, {0, 0, 0, 70});
    painter_.roundBox(l.box, 12, xf, {246, 246, 248, 255});
    float cx = l.box.centerX();
    // Title lines, message lines and buttons draw from one run of keys. With one title line and
    // two message lines, the first button gets kOverlayKey + 3.
    uint64_t key = kOverlayKey;
    float y = l.titleTop;
    for (const auto& line : l.title) {
        label(key++, line, true, AlertLayout::kTitleSize, cx, y, 0.5f, 0, {20, 20, 24, 255}, xf);
        y += AlertLayout::kTitleSize * AlertLayout::kLine;
    }
    y = l.messageTop;
    for (const auto& line : l.message) {
        label(key++, line, false, AlertLayout::kMessageSize, cx, y, 0.5f, 0, {40, 40, 46, 255}, xf);
        y += AlertLayout::kMessageSize * AlertLayout::kLine;
    }
    int pressed = state_ ? state_->pressedAlertButton : 0;
    SDL_Color rule{200, 200, 206, 255};
    for (size_t i = 0; i < l.buttons.size(); ++i) {
        const Bounds& b = l.buttons[i];
        // Button numbers start at 1, so a pressed value of 0 matches none.
        if (static_cast<int>(i) + 1 == pressed) {
            Bounds fill{b.xMin + 1, b.yMin + 1, b.xMax - 1, b.yMax - 1};
            painter_.box(fill, xf, {214, 214, 222, 255});
        }
        // The line above a button stops 6 units short where the button touches the side of the
        // alert box.
        painter_.box({b.xMin + (i == 0 || b.xMin == l.box.xMin ? 6.0f : 0.0f), b.yMin - 0.5f,
                      b.xMax - (b.xMax == l.box.xMax ? 6.0f : 0.0f), b.yMin + 0.5f},
                     xf, rule);
        // An equal top edge means the two buttons stand side by side and need an upright line
        // between them; stacked buttons get none.
        if (i > 0 && b.yMin == l.buttons[i - 1].yMin)
            painter_.box({b.xMin - 0.5f, b.yMin, b.xMin + 0.5f, b.yMax - 4}, xf, rule);
        // The last button's label is bold.
        bool last = i + 1 == l.buttons.size();
        label(key++, a.buttons[i], last, AlertLayout::kButtonSize, b.centerX(), b.centerY(), 0.5f, 0.5f,
              {10, 96, 220, 255}, xf);
    }
}

}  // namespace eng::sdl
