// shot_compare WINDOW.png HEADLESS.png [MEAN [CELL]]: whether a picture of
// the real window shows what the headless build drew at the same moment.
// The headless picture is the device's screen; in the window it sits
// letterboxed at any size, so both are compared over a grid of cells (each
// the average of its pixels), and the bars beside it must be black. Passes
// when the mean cell difference is at most MEAN (default 6 of 255) and 98 in
// 100 cells differ by at most CELL (default 40).
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kCols = 40, kRows = 60;

struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* at(int x, int y) const { return &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4]; }
};

bool load(const char* path, Picture& out) {
    SDL_Surface* raw = IMG_Load(path);
    SDL_Surface* s = raw ? SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    if (raw) SDL_FreeSurface(raw);
    if (!s) {
        std::fprintf(stderr, "shot_compare: cannot read %s: %s\n", path, SDL_GetError());
        return false;
    }
    out.w = s->w;
    out.h = s->h;
    out.rgba.resize(size_t(s->w) * size_t(s->h) * 4);
    for (int y = 0; y < s->h; ++y)
        std::copy_n(static_cast<const uint8_t*>(s->pixels) + y * s->pitch, size_t(s->w) * 4,
                    out.rgba.begin() + ptrdiff_t(y) * s->w * 4);
    SDL_FreeSurface(s);
    return true;
}

// The average colour of a region, given in fractions of a rect.
void average(const Picture& p, double x0, double y0, double x1, double y1, double out[3]) {
    int ax = std::clamp(int(std::floor(x0)), 0, p.w - 1), ay = std::clamp(int(std::floor(y0)), 0, p.h - 1);
    int bx = std::clamp(int(std::ceil(x1)), ax + 1, p.w), by = std::clamp(int(std::ceil(y1)), ay + 1, p.h);
    double sum[3] = {0, 0, 0};
    for (int y = ay; y < by; ++y)
        for (int x = ax; x < bx; ++x)
            for (int c = 0; c < 3; ++c) sum[c] += p.at(x, y)[c];
    double n = double(bx - ax) * double(by - ay);
    for (int c = 0; c < 3; ++c) out[c] = sum[c] / n;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: shot_compare WINDOW.png HEADLESS.png [MEAN [CELL]]\n");
        return 2;
    }
    const double tolMean = argc > 3 ? std::atof(argv[3]) : 6, tolCell = argc > 4 ? std::atof(argv[4]) : 40;
    Picture win, ref;
    if (!load(argv[1], win) || !load(argv[2], ref)) return 2;

    // Where the device's screen lies in the window: letterboxed, centred.
    const double s = std::min(double(win.w) / ref.w, double(win.h) / ref.h);
    const double cw = ref.w * s, ch = ref.h * s, ox = (win.w - cw) / 2, oy = (win.h - ch) / 2;

    // The bars, two pixels clear of the edge: black.
    size_t barPixels = 0, lit = 0;
    for (int y = 0; y < win.h; ++y)
        for (int x = 0; x < win.w; ++x) {
            bool inside = x >= ox - 2 && x < ox + cw + 2 && y >= oy - 2 && y < oy + ch + 2;
            if (inside) continue;
            ++barPixels;
            const uint8_t* px = win.at(x, y);
            if (px[0] > 24 || px[1] > 24 || px[2] > 24) ++lit;
        }
    const bool barsBlack = lit * 100 <= barPixels;

    std::vector<double> diffs;
    double worst = 0;
    int worstCol = 0, worstRow = 0;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) {
            double a[3], b[3];
            double fx0 = double(c) / kCols, fx1 = double(c + 1) / kCols;
            double fy0 = double(r) / kRows, fy1 = double(r + 1) / kRows;
            average(win, ox + fx0 * cw, oy + fy0 * ch, ox + fx1 * cw, oy + fy1 * ch, a);
            average(ref, fx0 * ref.w, fy0 * ref.h, fx1 * ref.w, fy1 * ref.h, b);
            double d = (std::fabs(a[0] - b[0]) + std::fabs(a[1] - b[1]) + std::fabs(a[2] - b[2])) / 3;
            diffs.push_back(d);
            if (d > worst) worst = d, worstCol = c, worstRow = r;
        }
    double mean = 0;
    for (double d : diffs) mean += d;
    mean /= double(diffs.size());
    std::sort(diffs.begin(), diffs.end());
    const double p98 = diffs[diffs.size() * 98 / 100];
    const bool same = mean <= tolMean && p98 <= tolCell;
    std::printf(
        "shot_compare: window %dx%d, content %.0fx%.0f at %.0f,%.0f; mean %.2f, 98%% %.1f, worst %.1f at "
        "cell %d,%d; bars %s -> %s\n",
        win.w, win.h, cw, ch, ox, oy, mean, p98, worst, worstCol, worstRow, barsBlack ? "black" : "NOT black",
        same && barsBlack ? "same" : "DIFFERENT");
    return same && barsBlack ? 0 : 1;
}
