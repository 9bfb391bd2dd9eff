#pragma once
#include "engine/display/content.h"
#include "engine/system/platform.h"

// The logical screen by device model: content area, scaling, image variants.
namespace display_setup {

eng::ContentConfig configFor(const eng::PlatformInfo& info);
// Puts configFor(info) in force on the engine's display.
void configure(const eng::PlatformInfo& info);

}  // namespace display_setup
