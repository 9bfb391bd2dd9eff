#pragma once
#include <string>
#include <vector>

#include "engine/display/types.h"

namespace eng {

enum class ScaleMode { Letterbox, Stretch };

// A higher- or lower-resolution file beside the plain one ("@2x"), used
// when the screen has at least minPixelsPerUnit device pixels per content unit.
struct ImageVariant {
    std::string suffix;
    float minPixelsPerUnit = 1;
};

struct ContentConfig {
    float width = 320, height = 480;
    ScaleMode scale = ScaleMode::Letterbox;
    std::vector<ImageVariant> variants;
};

// Where the content area lands in a window of pixelW x pixelH.
struct Viewport {
    float offsetX = 0, offsetY = 0;  // pixels of the letterbox bars
    float scaleX = 1, scaleY = 1;    // pixels per content unit
};

// The logical screen: content size, its scaling onto the physical screen,
// and the choice of image variants. Fixed before the first screen is built.
class Display {
public:
    void configure(const ContentConfig& config, int pixelW, int pixelH);
    const ContentConfig& config() const { return config_; }
    float contentWidth() const { return config_.width; }
    float contentHeight() const { return config_.height; }
    int pixelWidth() const { return pixelW_; }
    int pixelHeight() const { return pixelH_; }
    // Device pixels per content unit (the smaller axis under stretch).
    float pixelsPerUnit() const;
    // The file to load for an image at a stated size: the best variant that
    // exists beside it, else the plain file. Returns a path relative to the resource dir.
    std::string chooseVariant(const std::string& file) const;
    // The window may be resized; the content area keeps its units. The
    // device's screen (pixelWidth x pixelHeight) sits letterboxed in the
    // window and the scale mode applies inside it.
    Viewport viewport(int windowW, int windowH) const;
    bool pixelToContent(const Viewport& vp, float px, float py, float& cx, float& cy) const;  // false on the bars

private:
    ContentConfig config_;
    int pixelW_ = 320, pixelH_ = 480;
};

Display& display();

}  // namespace eng
