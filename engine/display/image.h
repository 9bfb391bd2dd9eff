#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/display/display_object.h"

namespace eng {

// A frame of a sheet, in the sheet's content units.
struct SheetFrame {
    float x = 0, y = 0, width = 0, height = 0;
};

// An image file cut into frames. contentWidth/Height is the size of the
// whole sheet in content units, which lets "@2x"/"@0.5x" files map onto it.
struct ImageSheet {
    std::string file;          // as named by the game, e.g. "assets/dot.png"
    std::string resolvedFile;  // the variant actually used
    float contentWidth = 0, contentHeight = 0;
    std::vector<SheetFrame> frames;
    bool missing = false;  // the file was not found; frames are placeholders
};

// A grid of equal frames in reading order. The sheet's content size is its
// natural size; a missing file logs once and yields an empty placeholder sheet.
std::shared_ptr<const ImageSheet> newImageSheet(const std::string& file, float frameWidth, float frameHeight,
                                                int numFrames);
// Explicit frames over a sheet of the given content size (variant choice applies).
std::shared_ptr<const ImageSheet> newImageSheet(const std::string& file, std::vector<SheetFrame> frames,
                                                float sheetContentWidth, float sheetContentHeight);

class Image : public DisplayObject {
public:
    Image() : DisplayObject(ObjectKind::Image) {}
    Bounds localBounds() const override;

    std::string file;             // as named by the game
    std::string resolvedFile;     // the file drawn (a variant, or the plain one)
    float width = 0, height = 0;  // content size
    bool missing = false;         // drawn as a placeholder of its size
    // Set when the image shows one frame of a sheet.
    std::shared_ptr<const ImageSheet> sheet;
    int sheetFrame = 0;  // 1-based
};

// The natural pixel size of a PNG file (reads the header only).
bool pngSize(const std::string& resolvedPath, int& width, int& height);

// Points an image at a file: at its natural size (no variant choice), or at a
// stated content size with the display's variant choice. A missing file logs
// once and leaves a placeholder (missing = true). The scene's factories use these.
void setImageFile(Image& image, const std::string& file);
void setImageFile(Image& image, const std::string& file, float width, float height);

}  // namespace eng
