/*
 * Cancels a group's timed work by handle, then removes it.
 */
#include "ui/teardown.h"

#include "engine/engine.h"

namespace ui {

void tearDown(eng::Group* group) {
    if (!group) return;
    // Runs before removeSelf, while group can still give its handle.
    eng::timers().cancelOwnedBy(group->handle());
    eng::tweens().cancelOwnedBy(group->handle());
    group->removeSelf();
}

}  // namespace ui
