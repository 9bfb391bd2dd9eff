// The contact sheet: every image at 1x with its name and size, for review.
#pragma once
#include <cstdint>
#include <vector>

#include "tools/assetgen/catalog.h"
#include "tools/assetgen/render.h"

namespace assetgen {

std::vector<uint8_t> contactSheet(const std::vector<Entry>& entries, const std::vector<Picture>& plain);

}  // namespace assetgen
