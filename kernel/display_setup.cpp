#include "kernel/display_setup.h"

#include "engine/engine.h"

namespace display_setup {

eng::ContentConfig configFor(const eng::PlatformInfo& info) {
    const std::string& model = info.model;
    eng::ContentConfig c;
    if (model == "iPad" || model == "iPad Simulator") {
        c.width = 384;
        c.height = 512;
        c.scale = eng::ScaleMode::Letterbox;
        c.variants = {{"@2x", 2}};
    } else if (model == "iPhone" || model == "iPod touch" || model == "iPhone Simulator") {
        c.scale = eng::ScaleMode::Letterbox;
        if (info.pixelH > 960) {
            c.width = 320;
            c.height = 568;
        } else {
            c.width = 320;
            c.height = 480;
            c.variants = {{"@0.5x", 0.5f}};
        }
    } else if (model == "Desktop") {
        // A window or monitor of any shape: bars rather than an oval play button.
        c.width = 320;
        c.height = 480;
        c.scale = eng::ScaleMode::Letterbox;
        // "@1.5x" too: a window sized to the desktop often shows about 1.5 pixels a unit.
        c.variants = {{"@0.5x", 0.5f}, {"@1.5x", 1.5f}, {"@2x", 2}};
    } else {
        // Android screens come in every shape: fill them, whatever it costs the proportions.
        c.width = 320;
        c.height = 480;
        c.scale = eng::ScaleMode::Stretch;
        c.variants = {{"@0.5x", 0.5f}, {"@2x", 2}};
    }
    return c;
}

void configure(const eng::PlatformInfo& info) { eng::display().configure(configFor(info), info.pixelW, info.pixelH); }

}  // namespace display_setup
