#pragma once
#include "engine/display/scene.h"

namespace ui {

// Takes a screen's group off the stage with the timers and tweens it owns, so
// nothing of the screen runs after it is left. No group: nothing to do.
void tearDown(eng::Group* group);

}  // namespace ui
