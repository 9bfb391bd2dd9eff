/*
 * Renders the catalog's icon entry at eight pixel sizes and once more as vector output, into a
 * hicolor folder tree. writeDesktopIcons() looks the entry up, scales it for each PNG through
 * render(), and then lets writeSvg() run the same painter on an SVG surface. A failed file doesn't
 * stop the others; the failures are gathered into one result.
 */
#include "tools/assetgen/desktop_icons.h"

#include <cairo-svg.h>
#include <cairo.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <system_error>

#include "tools/assetgen/catalog.h"
#include "tools/assetgen/render.h"

namespace fs = std::filesystem;

namespace assetgen {
namespace {

constexpr int kSizes[] = {16, 24, 32, 48, 64, 128, 256, 512};

const Entry* iconEntry() {
    // The pointer stays valid because the catalog is a static list that never changes.
    for (const Entry& e : catalog())
        if (e.name == "assets/icon.png") return &e;
    return nullptr;
}

bool writeSvg(const Entry& e, const fs::path& path) {
    cairo_surface_t* s = cairo_svg_surface_create(path.c_str(), e.w, e.h);
    // Version 1.1 and no dates: the same bytes on every run.
    cairo_svg_surface_restrict_to_version(s, CAIRO_SVG_VERSION_1_1);
    cairo_t* cr = cairo_create(s);
    // No scaling is needed, since the surface was created in the entry's own content units.
    e.paint(cr, Cell{e.w, e.h, 1, 1});
    cairo_status_t st = cairo_status(cr);
    cairo_destroy(cr);
    // Finishing writes out what is still pending, so the surface status is read only afterwards,
    // to catch write errors too.
    cairo_surface_finish(s);
    if (st == CAIRO_STATUS_SUCCESS) st = cairo_surface_status(s);
    cairo_surface_destroy(s);
    if (st != CAIRO_STATUS_SUCCESS)
        std::fprintf(stderr, "assetgen: %s: %s\n", path.c_str(), cairo_status_to_string(st));
    return st == CAIRO_STATUS_SUCCESS;
}

}  // namespace

bool writeDesktopIcons(const fs::path& out) {
    const Entry* icon = iconEntry();
    if (!icon) return false;
    const fs::path base = out / "icons" / "hicolor";
    bool ok = true;
    std::error_code ec;
    for (int size : kSizes) {
        std::string dir = std::to_string(size) + "x" + std::to_string(size);
        fs::create_directories(base / dir / "apps", ec);
        // The scale is pixels per content unit: with an icon 128 wide, 16 pixels give 0.125 and
        // 512 give 4.
        Picture pic = render(*icon, size / icon->w);
        std::vector<uint8_t> bytes = pic.png();
        std::ofstream f(base / dir / "apps" / "zubzubs.png", std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        ok = ok && !bytes.empty() && static_cast<bool>(f);
    }
    fs::create_directories(base / "scalable" / "apps", ec);
    // writeSvg() comes first in the condition so that the SVG is written even after a PNG has
    // failed.
    return writeSvg(*icon, base / "scalable" / "apps" / "zubzubs.svg") && ok;
}

}  // namespace assetgen
