/*
 * Turns boxes, discs, rings, lines and textures in local units into SDL render calls, mapping
 * points through an Xform on the CPU. Shapes that SDL cannot fill directly are built as triangles
 * in shared vertex and index buffers, and each drawing method hands its batch to SDL before
 * returning, so nothing is left queued and calls reach SDL in painting order. While a recording
 * list is set, a copy of each clear, clip, copy, fill and geometry call is appended to it just
 * before the call is made.
 */
#include "engine/backend/sdl/painter.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace eng::sdl {
namespace {
constexpr float kPi = 3.14159265358979f;

// Unit circle tables for the few segment counts in use.
const std::vector<SDL_FPoint>& unitCircle(int segments) {
    static std::array<std::vector<SDL_FPoint>, 17> tables;
    auto& t = tables[static_cast<size_t>(segments / 8)];
    if (t.empty()) {
        for (int i = 0; i <= segments; ++i) {
            float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
            t.push_back({std::cos(a), std::sin(a)});
        }
    }
    return t;
}
}  // namespace

Xform Xform::then(float x, float y, float rotationDeg, float sx, float sy) const {
    float cs = 1, sn = 0;
    // Skipping the trigonometry keeps b and c exactly zero under an unrotated parent, which the
    // fast path in box() tests for.
    if (rotationDeg != 0) {
        float r = rotationDeg * kPi / 180;
        cs = std::cos(r);
        sn = std::sin(r);
    }
    // The child scales first, then rotates, then moves, and the parent applies to the result. With
    // a parent of scale 2 and tx 10, a child at x = 5 lands at 2 * 5 + 10 = 20.
    float la = cs * sx, lb = sn * sx, lc = -sn * sy, ld = cs * sy;
    return {a * la + c * lb, b * la + d * lb, a * lc + c * ld, b * lc + d * ld, a * x + c * y + tx, b * x + d * y + ty};
}

void Painter::clear(SDL_Color c) {
    if (rec_) {
        DrawCall dc;
        dc.op = DrawCall::Op::Clear;
        dc.color = c;
        rec_->push_back(std::move(dc));
    }
    SDL_SetRenderDrawColor(r_, c.r, c.g, c.b, c.a);
    SDL_RenderClear(r_);
    // Later fills use this draw blend mode, so translucent colours mix with what is below.
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
}

void Painter::clip(const SDL_Rect* rect) {
    if (rec_) {
        DrawCall dc;
        dc.op = rect ? DrawCall::Op::Clip : DrawCall::Op::NoClip;
        if (rect) dc.clip = *rect;
        rec_->push_back(std::move(dc));
    }
    SDL_RenderSetClipRect(r_, rect);
}

void Painter::image(SDL_Texture* tex, const SDL_Rect* src, const Bounds& bx, const Xform& xf, SDL_Color mod,
                    bool opaque) {
    // Split the transform into rotation and axis scales; a flip shows as a negative scale.
    float sx = std::hypot(xf.a, xf.b);
    if (sx <= 1e-6f) return;
    // The determinant over sx is the signed y scale. A horizontal mirror a = -2, d = 3 gives sx =
    // 2, sy = -3 and an angle of 180: a half turn plus a vertical flip. Skew has no place in this
    // split and is dropped.
    float sy = (xf.a * xf.d - xf.b * xf.c) / sx;
    if (std::fabs(sy) <= 1e-6f) return;
    double angle = std::atan2(xf.b, xf.a) * 180.0 / kPi;
    SDL_RendererFlip flip = SDL_FLIP_NONE;
    float x0 = bx.xMin * sx, x1 = bx.xMax * sx;
    float y0 = bx.yMin * sy, y1 = bx.yMax * sy;
    if (sy < 0) {
        flip = SDL_FLIP_VERTICAL;
        // A negative scale reverses the edges: y from 0 to 10 at sy = -2 gives 0 and -20, swapped
        // so the height is +20.
        std::swap(y0, y1);
    }
    SDL_FRect dst{xf.tx + x0, xf.ty + y0, x1 - x0, y1 - y0};
    // SDL measures the pivot from dst's corner, so this puts it at (tx, ty), the local origin.
    SDL_FPoint center{-x0, -y0};
    // Rounding noise in the angle would otherwise force the slower rotated copy.
    if (std::fabs(angle) < 1e-4) angle = 0;
    if (rec_) {
        DrawCall dc;
        dc.op = DrawCall::Op::Copy;
        dc.tex = tex;
        dc.hasSrc = src != nullptr;
        if (src) dc.src = *src;
        dc.dst = dst;
        dc.angle = angle;
        dc.center = center;
        dc.flip = flip;
        dc.color = mod;
        rec_->push_back(std::move(dc));
    }
    SDL_SetTextureColorMod(tex, mod.r, mod.g, mod.b);
    SDL_SetTextureAlphaMod(tex, mod.a);
    // The plain copy skips the rotation work of the software renderer.
    bool plain = angle == 0 && flip == SDL_FLIP_NONE;
    // The mode stays on the texture between draws, so both cases set it: a faded draw after a full
    // one must blend again.
    if (opaque) SDL_SetTextureBlendMode(tex, plain && mod.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    if (plain)
        SDL_RenderCopyF(r_, tex, src, &dst);
    else
        SDL_RenderCopyExF(r_, tex, src, &dst, angle, &center, flip);
}

void Painter::quad(SDL_FPoint p0, SDL_FPoint p1, SDL_FPoint p2, SDL_FPoint p3, SDL_Color c) {
    // Indices count from the vertices already queued, so many quads share one batch: the second
    // uses 4, 5, 6 and 4, 6, 7. Corners must go round the outline, because the triangles share the
    // p0 to p2 diagonal.
    int base = static_cast<int>(verts_.size());
    for (SDL_FPoint p : {p0, p1, p2, p3}) verts_.push_back({p, c, {0, 0}});
    for (int i : {0, 1, 2, 0, 2, 3}) idx_.push_back(base + i);
}

void Painter::flush() {
    if (verts_.empty()) return;
    if (rec_) {
        DrawCall dc;
        dc.op = DrawCall::Op::Geometry;
        dc.verts = verts_;
        dc.indices = idx_;
        rec_->push_back(std::move(dc));
    }
    SDL_RenderGeometry(r_, nullptr, verts_.data(), static_cast<int>(verts_.size()), idx_.data(),
                       static_cast<int>(idx_.size()));
    // Clearing keeps the capacity for the next shape.
    verts_.clear();
    idx_.clear();
}

void Painter::box(const Bounds& bx, const Xform& xf, SDL_Color c) {
    if (c.a == 0) return;
    // Only an upright, unmirrored box fits SDL's rectangle fill; others become two triangles.
    if (xf.b == 0 && xf.c == 0 && xf.a > 0 && xf.d > 0) {
        SDL_FRect r{xf.tx + bx.xMin * xf.a, xf.ty + bx.yMin * xf.d, bx.width() * xf.a, bx.height() * xf.d};
        if (rec_) {
            DrawCall dc;
            dc.op = DrawCall::Op::FillRect;
            dc.dst = r;
            dc.color = c;
            rec_->push_back(std::move(dc));
        }
        SDL_SetRenderDrawColor(r_, c.r, c.g, c.b, c.a);
        SDL_RenderFillRectF(r_, &r);
        return;
    }
    quad(xf.apply(bx.xMin, bx.yMin), xf.apply(bx.xMax, bx.yMin), xf.apply(bx.xMax, bx.yMax), xf.apply(bx.xMin, bx.yMax),
         c);
    flush();
}

void Painter::boxOutline(const Bounds& bx, float w, const Xform& xf, SDL_Color c) {
    if (c.a == 0 || w <= 0) return;
    float h = w / 2;
    Bounds o{bx.xMin - h, bx.yMin - h, bx.xMax + h, bx.yMax + h};
    Bounds i{bx.xMin + h, bx.yMin + h, bx.xMax - h, bx.yMax - h};
    // Top and bottom strips span the full width and the sides fit between them, so a translucent
    // colour is not blended twice at the corners.
    box({o.xMin, o.yMin, o.xMax, i.yMin}, xf, c);
    box({o.xMin, i.yMax, o.xMax, o.yMax}, xf, c);
    box({o.xMin, i.yMin, i.xMin, i.yMax}, xf, c);
    box({i.xMax, i.yMin, o.xMax, i.yMax}, xf, c);
}

int Painter::segmentsFor(float radiusPx) const {
    // Aims at edges of about 6 pixels, rounded up to a multiple of 8 for unitCircle(). Radius 40
    // gives 251.3 / 6 / 8 = 5.2, so 6 * 8 = 48 segments.
    int n = static_cast<int>(std::ceil(2 * kPi * radiusPx / 6 / 8)) * 8;
    return std::clamp(n, 16, 128);
}

void Painter::roundBox(const Bounds& bx, float radius, const Xform& xf, SDL_Color c) {
    if (c.a == 0) return;
    // Half the shorter side is the most the corners can take before they cross.
    radius = std::min({radius, bx.width() / 2, bx.height() / 2});
    const auto& u = unitCircle(16);  // 4 segments per corner
    SDL_FPoint centre = xf.apply(bx.centerX(), bx.centerY());
    int base = static_cast<int>(verts_.size());
    verts_.push_back({centre, c, {0, 0}});
    const float cx[4] = {bx.xMax - radius, bx.xMin + radius, bx.xMin + radius, bx.xMax - radius};
    const float cy[4] = {bx.yMax - radius, bx.yMax - radius, bx.yMin + radius, bx.yMin + radius};
    // Each quarter includes both its end points, so neighbouring corners share a direction but not
    // a centre, and the straight sides appear between them. That makes 20 rim points, fanned from
    // the middle.
    for (int q = 0; q < 4; ++q)
        for (int k = 0; k <= 4; ++k) {
            SDL_FPoint p = u[static_cast<size_t>(q * 4 + k)];
            verts_.push_back({xf.apply(cx[q] + p.x * radius, cy[q] + p.y * radius), c, {0, 0}});
        }
    int n = static_cast<int>(verts_.size()) - base - 1;
    for (int i = 0; i < n; ++i) {
        idx_.push_back(base);
        idx_.push_back(base + 1 + i);
        idx_.push_back(base + 1 + (i + 1) % n);
    }
    flush();
}

void Painter::disc(float radius, const Xform& xf, SDL_Color c) {
    if (c.a == 0 || radius <= 0) return;
    // The larger axis stretch sets the segment count, so a disc scaled unevenly stays smooth along
    // its long side.
    float rpx = radius * std::max(std::hypot(xf.a, xf.b), std::hypot(xf.c, xf.d));
    const auto& u = unitCircle(segmentsFor(rpx));
    int base = static_cast<int>(verts_.size());
    verts_.push_back({xf.apply(0, 0), c, {0, 0}});
    // The repeated last point is left out; the modulo below closes the fan.
    for (size_t i = 0; i + 1 < u.size(); ++i) verts_.push_back({xf.apply(u[i].x * radius, u[i].y * radius), c, {0, 0}});
    int n = static_cast<int>(u.size()) - 1;
    for (int i = 0; i < n; ++i) {
        idx_.push_back(base);
        idx_.push_back(base + 1 + i);
        idx_.push_back(base + 1 + (i + 1) % n);
    }
    flush();
}

void Painter::ring(float rIn, float rOut, const Xform& xf, SDL_Color c) {
    if (c.a == 0 || rOut <= 0) return;
    rIn = std::max(0.0f, rIn);
    float rpx = rOut * std::max(std::hypot(xf.a, xf.b), std::hypot(xf.c, xf.d));
    const auto& u = unitCircle(segmentsFor(rpx));
    for (size_t i = 0; i + 1 < u.size(); ++i) {
        SDL_FPoint a = u[i], b = u[i + 1];
        quad(xf.apply(a.x * rIn, a.y * rIn), xf.apply(a.x * rOut, a.y * rOut), xf.apply(b.x * rOut, b.y * rOut),
             xf.apply(b.x * rIn, b.y * rIn), c);
    }
    flush();
}

void Painter::polyline(const std::vector<Point>& pts, float width, const Xform& xf, SDL_Color c) {
    if (c.a == 0 || width <= 0 || pts.size() < 2) return;
    float hw = width / 2;
    auto normal = [](Point p, Point q) {
        float dx = q.x - p.x, dy = q.y - p.y, len = std::hypot(dx, dy);
        return len > 1e-6f ? Point{-dy / len, dx / len} : Point{0, 0};
    };
    // Mitred offsets at every point, so the segments join without gaps.
    SDL_FPoint prevL{}, prevR{};
    for (size_t i = 0; i < pts.size(); ++i) {
        // The end points have one segment each and use its normal alone.
        Point n0 = i > 0 ? normal(pts[i - 1], pts[i]) : normal(pts[i], pts[i + 1]);
        Point n1 = i + 1 < pts.size() ? normal(pts[i], pts[i + 1]) : n0;
        Point m{n0.x + n1.x, n0.y + n1.y};
        float ml = std::hypot(m.x, m.y);
        // The normals cancel where the line doubles back, leaving no direction to normalise, so
        // the outgoing one serves.
        if (ml < 1e-6f) m = n1, ml = 1;
        m = {m.x / ml, m.y / ml};
        float dot = m.x * n1.x + m.y * n1.y;
        // Dividing by dot keeps the thickness even through a bend: at a right angle dot is 0.707,
        // so width 4 gives 2 / 0.707 = 2.83. The floor of 0.5 stops spikes on turns sharper than
        // 120 degrees.
        float len = hw / std::max(dot, 0.5f);  // miter limit 2
        SDL_FPoint l = xf.apply(pts[i].x + m.x * len, pts[i].y + m.y * len);
        SDL_FPoint r = xf.apply(pts[i].x - m.x * len, pts[i].y - m.y * len);
        if (i > 0) quad(prevL, l, r, prevR, c);
        prevL = l;
        prevR = r;
    }
    flush();
}

void Painter::placeholder(const Bounds& bx, const Xform& xf, float alpha) {
    auto a = static_cast<Uint8>(std::clamp(alpha, 0.0f, 1.0f) * 255);
    if (a == 0 || bx.width() <= 0 || bx.height() <= 0) return;
    SDL_Color magenta{255, 0, 255, a}, black{0, 0, 0, a};
    // Checks are about 8 local units wide, stretched to fill the box exactly: width 100 gives 12
    // columns of 8.33. The limits keep one check in a tiny box and at most 256 in a large one.
    int nx = std::clamp(static_cast<int>(bx.width() / 8), 1, 16);
    int ny = std::clamp(static_cast<int>(bx.height() / 8), 1, 16);
    float cw = bx.width() / static_cast<float>(nx), ch = bx.height() / static_cast<float>(ny);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            float x0 = bx.xMin + cw * static_cast<float>(i), y0 = bx.yMin + ch * static_cast<float>(j);
            quad(xf.apply(x0, y0), xf.apply(x0 + cw, y0), xf.apply(x0 + cw, y0 + ch), xf.apply(x0, y0 + ch),
                 (i + j) % 2 ? black : magenta);
        }
    flush();
}

}  // namespace eng::sdl
