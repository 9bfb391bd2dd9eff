// cvdsim IN.png OUT.png: the picture as people with deuteranopia and with
// protanopia see it, beside the picture itself (left to right: as drawn,
// deuteranopia, protanopia), to check that the art reads without colour.
// The matrices are the full-severity ones of Machado, Oliveira and Fernandes
// (2009), applied to linear RGB.
#include <cairo.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

using Matrix = std::array<std::array<double, 3>, 3>;

// Rows give the new red, green and blue, columns the weights of the old ones. Each row adds up to
// 1 within rounding, so greys stay grey.
constexpr Matrix kDeuteranopia = {
    {{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}};
constexpr Matrix kProtanopia = {
    {{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}};

// Undoes the sRGB curve for one channel in 0..1, because the matrices have to work on linear
// light.
double toLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double toSrgb(double c) {
    // The negative and above-one weights can push a channel out of range: pure blue gives a red of
    // -0.227968 under deuteranopia. Without this clamp the value could not be packed into its
    // byte.
    c = c < 0 ? 0 : c > 1 ? 1 : c;
    return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}

// Cairo's ARGB32 is premultiplied; the simulation works on the straight colour.
uint32_t simulate(uint32_t px, const Matrix& m) {
    const uint32_t a = px >> 24;
    // A fully transparent pixel has no colour to recover, and dividing by its alpha would be a
    // division by zero.
    if (a == 0) return px;
    double rgb[3];
    for (int i = 0; i < 3; ++i) {
        // The shift is 16, 8 and 0 for red, green and blue. A stored 64 under an alpha of 128 is a
        // straight 0.5.
        const double c = double((px >> (16 - 8 * i)) & 0xff) / double(a);
        rgb[i] = toLinear(c);
    }
    uint32_t out = a << 24;
    for (int i = 0; i < 3; ++i) {
        const double v = m[size_t(i)][0] * rgb[0] + m[size_t(i)][1] * rgb[1] + m[size_t(i)][2] * rgb[2];
        // Multiplies by alpha again to get back to premultiplied form. As the channel is at most
        // 1, the result never exceeds the alpha and fits in 8 bits.
        const auto c = uint32_t(std::lround(toSrgb(v) * double(a)));
        out |= c << (16 - 8 * i);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: cvdsim IN.png OUT.png\n");
        return 2;
    }
    cairo_surface_t* in = cairo_image_surface_create_from_png(argv[1]);
    if (cairo_surface_status(in) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "cvdsim: cannot read %s\n", argv[1]);
        cairo_surface_destroy(in);
        return 1;
    }
    const int w = cairo_image_surface_get_width(in), h = cairo_image_surface_get_height(in);
    // A PNG may load in another pixel format, so it is painted onto an ARGB32 surface, the layout
    // the loop below reads.
    cairo_surface_t* flat = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(flat);
    cairo_set_source_surface(cr, in, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Cairo requires a flush before the pixels are read directly, and mark_dirty after they have
    // been written that way.
    cairo_surface_flush(flat);

    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w * 3, h);
    // Rows are stepped by Cairo's stride in bytes, not by the width, since a row may be padded.
    const int inStride = cairo_image_surface_get_stride(flat), outStride = cairo_image_surface_get_stride(out);
    const unsigned char* src = cairo_image_surface_get_data(flat);
    unsigned char* dst = cairo_image_surface_get_data(out);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(src + y * inStride);
        auto* o = reinterpret_cast<uint32_t*>(dst + y * outStride);
        for (int x = 0; x < w; ++x) {
            o[x] = row[x];
            // With a width of 100, column 5 lands at 5, 105 and 205.
            o[w + x] = simulate(row[x], kDeuteranopia);
            o[2 * w + x] = simulate(row[x], kProtanopia);
        }
    }
    cairo_surface_mark_dirty(out);
    const cairo_status_t written = cairo_surface_write_to_png(out, argv[2]);
    cairo_surface_destroy(out);
    cairo_surface_destroy(flat);
    cairo_surface_destroy(in);
    if (written != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "cvdsim: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
