#pragma once
#include <SDL.h>

#include <vector>

#include "engine/display/types.h"

namespace eng::sdl {

// Local units to output pixels: p' = (a*x + c*y + tx, b*x + d*y + ty).
struct Xform {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    SDL_FPoint apply(float x, float y) const { return {a * x + c * y + tx, b * x + d * y + ty}; }
    // This transform followed by a child's translate/rotate/scale.
    Xform then(float x, float y, float rotationDeg, float sx, float sy) const;
};

// One SDL call as made, so a benchmark can replay the same calls bare.
struct DrawCall {
    enum class Op { Clear, Clip, NoClip, Copy, FillRect, Geometry } op = Op::Clear;
    SDL_Texture* tex = nullptr;
    bool hasSrc = false;
    SDL_Rect src{};
    SDL_FRect dst{};
    double angle = 0;
    SDL_FPoint center{};
    SDL_RendererFlip flip = SDL_FLIP_NONE;
    SDL_Color color{};
    SDL_Rect clip{};
    std::vector<SDL_Vertex> verts;
    std::vector<int> indices;
};

// Thin layer over an SDL_Renderer: textured boxes and filled shapes under an
// Xform, with reused vertex buffers (no allocation per frame once warm).
class Painter {
public:
    explicit Painter(SDL_Renderer* r) : r_(r) {}
    SDL_Renderer* renderer() const { return r_; }
    void record(std::vector<DrawCall>* out) { rec_ = out; }

    void clear(SDL_Color c);
    void clip(const SDL_Rect* rect);  // nullptr: no clip
    // A texture's source rect (nullptr: whole) into the local box, through xf.
    // An opaque texture at full alpha is copied without blending (the same
    // pixels, without the software renderer's blending pass).
    void image(SDL_Texture* tex, const SDL_Rect* src, const Bounds& box, const Xform& xf, SDL_Color mod,
               bool opaque = false);
    void box(const Bounds& box, const Xform& xf, SDL_Color c);
    // A ring around the box, `width` local units wide, centred on its edge.
    void boxOutline(const Bounds& box, float width, const Xform& xf, SDL_Color c);
    void roundBox(const Bounds& box, float radius, const Xform& xf, SDL_Color c);
    void disc(float radius, const Xform& xf, SDL_Color c);
    void ring(float rInner, float rOuter, const Xform& xf, SDL_Color c);
    void polyline(const std::vector<Point>& pts, float width, const Xform& xf, SDL_Color c);
    // Magenta and black checks over the box: an image whose file is missing.
    void placeholder(const Bounds& box, const Xform& xf, float alpha);

private:
    void quad(SDL_FPoint p0, SDL_FPoint p1, SDL_FPoint p2, SDL_FPoint p3, SDL_Color c);
    void flush();
    int segmentsFor(float radiusPx) const;
    SDL_Renderer* r_;
    std::vector<DrawCall>* rec_ = nullptr;
    std::vector<SDL_Vertex> verts_;
    std::vector<int> idx_;
};

}  // namespace eng::sdl
