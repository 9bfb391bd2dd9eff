/*
 * Sets up images and sheets by finding their files and sizes; it reads PNG headers but decodes no
 * pixels. Natural sizes come from the plain file, whereas stated sizes let the display choose a
 * variant and need only a file that exists. A missing file is logged and marked, and the caller
 * still gets an object with usable dimensions.
 */
#include "engine/display/image.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/display/content.h"
#include "engine/system/log.h"
#include "engine/system/missing_files.h"
#include "engine/system/paths.h"

namespace eng {
namespace {

// A natural-size image whose file is missing has no size of its own to show.
constexpr float kPlaceholderSize = 20;

bool exists(const std::string& relative) {
    std::error_code ec;
    return std::filesystem::is_regular_file(resourcePath(relative), ec);
}

// An existing file without a readable PNG header fails here as well, so callers treat it as
// missing.
bool naturalSize(const std::string& file, float& w, float& h) {
    int pw = 0, ph = 0;
    if (!pngSize(resourcePath(file).string(), pw, ph)) return false;
    w = float(pw);
    h = float(ph);
    return true;
}

// Each byte is widened to unsigned before the shift, as shifting a high byte into the sign bit of
// an int must be avoided. Bytes 0, 0, 1, 64 give 320.
uint32_t bigEndian(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

}  // namespace

bool pngSize(const std::string& resolvedPath, int& width, int& height) {
    std::ifstream in(resolvedPath, std::ios::binary);
    // A PNG starts with an 8-byte signature, then the chunk length (4), the type at offset 12, the
    // width at 16 and the height at 20, which makes 24 bytes.
    unsigned char head[24];
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return false;
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (std::memcmp(head, kSignature, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0) return false;
    uint32_t w = bigEndian(head + 16), h = bigEndian(head + 20);
    // The limit of 1,048,576 a side keeps both values well inside int. On failure width and height
    // are left as they were.
    if (w == 0 || h == 0 || w > 1u << 20 || h > 1u << 20) return false;
    width = int(w);
    height = int(h);
    return true;
}

// The box is centred on the origin, so the default anchor of 0.5 falls on (0, 0).
Bounds Image::localBounds() const { return {-width / 2, -height / 2, width / 2, height / 2}; }

void setImageFile(Image& image, const std::string& file) {
    image.file = file;
    image.resolvedFile = file;
    // The image may have been showing a sheet frame before, and that link must not outlive the
    // change of file.
    image.sheet.reset();
    image.sheetFrame = 0;
    // One pixel of the file becomes one content unit.
    image.missing = !naturalSize(file, image.width, image.height);
    if (image.missing) {
        logMissingOnce("image", file);
        image.width = image.height = kPlaceholderSize;
    }
}

void setImageFile(Image& image, const std::string& file, float width, float height) {
    image.file = file;
    image.resolvedFile = display().chooseVariant(file);
    image.sheet.reset();
    image.sheetFrame = 0;
    image.width = width;
    image.height = height;
    // A name that differs from the plain one was already found on disk by chooseVariant, so only
    // the plain file needs checking. A variant alone is enough for the image not to be missing.
    image.missing = image.resolvedFile == file && !exists(file);
    if (image.missing) logMissingOnce("image", file);
}

std::shared_ptr<const ImageSheet> newImageSheet(const std::string& file, float frameWidth, float frameHeight,
                                                int numFrames) {
    auto sheet = std::make_shared<ImageSheet>();
    sheet->file = file;
    sheet->resolvedFile = display().chooseVariant(file);
    float w = 0, h = 0;
    // Measured on the plain file even when a variant will be drawn, so frame positions do not
    // depend on the screen's density.
    if (!naturalSize(file, w, h)) {
        logMissingOnce("image", file);
        sheet->missing = true;
        w = frameWidth > 0 ? frameWidth : kPlaceholderSize;
        h = frameHeight > 0 ? frameHeight : kPlaceholderSize;
    }
    sheet->contentWidth = w;
    sheet->contentHeight = h;
    // Written as a negated comparison so that NaN is caught too. One bad dimension replaces both.
    if (!(frameWidth > 0) || !(frameHeight > 0)) {
        log("[display] sheet " + file + " has no frame size; using the whole image as one frame");
        frameWidth = w;
        frameHeight = h;
    }
    // Frames may be fractional (108.5 units): count columns in floating point,
    // with a little slack for rounding.
    int columns = std::max(1, int(std::floor(double(w) / double(frameWidth) + 1e-6)));
    if (sheet->missing) columns = 1;
    if (numFrames <= 0) {
        int rows = std::max(1, int(std::floor(double(h) / double(frameHeight) + 1e-6)));
        numFrames = columns * rows;
    }
    numFrames = std::min(numFrames, 65536);
    sheet->frames.reserve(size_t(numFrames));
    for (int i = 0; i < numFrames; ++i) {
        if (sheet->missing) {
            // Placeholders all sit at the origin, but there are as many as requested, so frame
            // numbers used elsewhere still find an entry.
            sheet->frames.push_back({0, 0, frameWidth, frameHeight});
            continue;
        }
        // Frames run left to right, then down. With 4 columns of 32 x 32, i = 5 is column 1, row
        // 1, at (32, 32). This i starts at 0, while Image::sheetFrame starts at 1.
        float fx = float(double(i % columns) * frameWidth), fy = float(double(i / columns) * frameHeight);
        sheet->frames.push_back({fx, fy, frameWidth, frameHeight});
    }
    return sheet;
}

// The frames and the content size are taken as given, without opening the file to measure it.
std::shared_ptr<const ImageSheet> newImageSheet(const std::string& file, std::vector<SheetFrame> frames,
                                                float sheetContentWidth, float sheetContentHeight) {
    auto sheet = std::make_shared<ImageSheet>();
    sheet->file = file;
    sheet->resolvedFile = display().chooseVariant(file);
    sheet->contentWidth = sheetContentWidth;
    sheet->contentHeight = sheetContentHeight;
    sheet->frames = std::move(frames);
    sheet->missing = sheet->resolvedFile == file && !exists(file);
    if (sheet->missing) logMissingOnce("image", file);
    return sheet;
}

}  // namespace eng
