// Mock screens drawn on the contact sheet from the generated pictures.
#pragma once
#include <cairo.h>

#include <map>
#include <string>

namespace assetgen {

struct PictureRef {
    cairo_surface_t* surface = nullptr;
    double frameW = 0, frameH = 0;  // pixels of one frame at 1x (sheets)
};
using Pictures = std::map<std::string, PictureRef>;

double mockupsHeight();
void drawMockups(cairo_t* cr, const Pictures& pics, double x, double y, double gap);

}  // namespace assetgen
