// The game's icon for the desktop: hicolor PNGs from 16 to 512 pixels and a
// scalable SVG, drawn by the same painter as assets/icon.png.
#pragma once
#include <filesystem>

namespace assetgen {

// Writes OUTDIR/icons/hicolor/NxN/apps/zubzubs.png and
// OUTDIR/icons/hicolor/scalable/apps/zubzubs.svg.
bool writeDesktopIcons(const std::filesystem::path& out);

}  // namespace assetgen
