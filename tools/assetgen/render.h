// Turns a catalog entry into pixels and PNG bytes.
#pragma once
#include <cairo.h>

#include <cstdint>
#include <vector>

#include "tools/assetgen/catalog.h"

namespace assetgen {

// An owned cairo image surface.
class Picture {
public:
    Picture() = default;
    explicit Picture(cairo_surface_t* s) : s_(s) {}
    Picture(Picture&& o) noexcept : s_(o.s_) { o.s_ = nullptr; }
    Picture& operator=(Picture&& o) noexcept;
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    ~Picture();

    bool ok() const;
    cairo_surface_t* surface() const { return s_; }
    std::vector<uint8_t> png() const;

private:
    cairo_surface_t* s_ = nullptr;
};

// The whole image or sheet at `scale` pixels per content unit.
Picture render(const Entry& e, double scale);
// One frame of the movie at its own size.
Picture renderFrame(const Entry& e, int frame);

}  // namespace assetgen
