/*
 * Relates a content area in abstract units to a screen in pixels. configure stores both sizes, and
 * the other methods derive scales from them on each call, so nothing cached can go stale. The
 * resulting density picks image variants, while viewport places the content in a window and
 * pixelToContent reverses that placement for a point.
 */
#include "engine/display/content.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/system/paths.h"

namespace eng {

void Display::configure(const ContentConfig& config, int pixelW, int pixelH) {
    config_ = config;
    // Each bad dimension falls back separately. With the pixel sizes held to at least 1, later
    // divisions by these sizes have no zero divisor.
    if (config_.width <= 0) config_.width = 320;
    if (config_.height <= 0) config_.height = 480;
    pixelW_ = std::max(1, pixelW);
    pixelH_ = std::max(1, pixelH);
}

// A 640 x 1136 screen with 320 x 480 content gives min(2, 2.37) = 2.
float Display::pixelsPerUnit() const {
    return std::min(float(pixelW_) / config_.width, float(pixelH_) / config_.height);
}

namespace {

// "assets/a.png" + "@2x" -> "assets/a@2x.png"
std::string withSuffix(const std::string& file, const std::string& suffix) {
    size_t slash = file.find_last_of('/');
    size_t dot = file.find_last_of('.');
    // A dot before the last slash belongs to a directory: "a.b/c" with "@2x" becomes "a.b/c@2x".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return file + suffix;
    return file.substr(0, dot) + suffix + file.substr(dot);
}

bool resourceExists(const std::string& relative) {
    std::error_code ec;
    return std::filesystem::is_regular_file(resourcePath(relative), ec);
}

}  // namespace

std::string Display::chooseVariant(const std::string& file) const {
    // The variant with the highest threshold the screen reaches, if its file exists.
    const float ppu = pixelsPerUnit();
    std::vector<const ImageVariant*> order;
    for (const ImageVariant& v : config_.variants)
        if (ppu >= v.minPixelsPerUnit) order.push_back(&v);
    // Highest threshold first, so a missing file falls through to the next lower one. At 2 pixels
    // per unit, thresholds 3, 1.5 and 1 leave 1.5 and then 1 to try.
    std::sort(order.begin(), order.end(),
              [](const ImageVariant* a, const ImageVariant* b) { return a->minPixelsPerUnit > b->minPixelsPerUnit; });
    for (const ImageVariant* v : order) {
        std::string candidate = withSuffix(file, v->suffix);
        if (resourceExists(candidate)) return candidate;
    }
    // The plain name is returned without a check that it exists; callers do that themselves.
    return file;
}

Viewport Display::viewport(int windowW, int windowH) const {
    // The window shows the device's own screen letterboxed; the scale mode
    // applies inside that screen, so a stretched phone keeps its own shape.
    float w = float(std::max(1, windowW)), h = float(std::max(1, windowH));
    // A 640 x 960 screen in a 1000 x 960 window gets factor min(1.56, 1) = 1. Content of 320 x 480
    // is then scaled by 2, and offsetX is (1000 - 640) / 2 = 180.
    float screen = std::min(w / float(pixelW_), h / float(pixelH_));
    float sw = float(pixelW_) * screen, sh = float(pixelH_) * screen;
    Viewport vp;
    if (config_.scale == ScaleMode::Stretch) {
        vp.scaleX = sw / config_.width;
        vp.scaleY = sh / config_.height;
    } else {
        vp.scaleX = vp.scaleY = std::min(sw / config_.width, sh / config_.height);
    }
    vp.offsetX = (w - config_.width * vp.scaleX) / 2;
    vp.offsetY = (h - config_.height * vp.scaleY) / 2;
    return vp;
}

// cx and cy are written even when the result is false, and points exactly on the edges count as
// inside.
bool Display::pixelToContent(const Viewport& vp, float px, float py, float& cx, float& cy) const {
    cx = (px - vp.offsetX) / vp.scaleX;
    cy = (py - vp.offsetY) / vp.scaleY;
    return cx >= 0 && cy >= 0 && cx <= config_.width && cy <= config_.height;
}

}  // namespace eng
