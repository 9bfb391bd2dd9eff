/*
 * Passes each frame's event to a CallbackList of listeners, which may be tied to an owner in the
 * scene. The list gets ownerAlive at construction, so it can ask whether an owner still resolves.
 */
#include "engine/system/tick.h"

#include "engine/display/scene.h"

namespace eng {
namespace {
bool ownerAlive(Handle owner) { return scene().resolve(owner) != nullptr; }
}  // namespace

TickService::TickService() : listeners_(&ownerAlive) {}

ListenerId TickService::add(std::function<void(const FrameEvent&)> fn, Handle owner) {
    return listeners_.add(std::move(fn), owner);
}

void TickService::remove(ListenerId id) { listeners_.remove(id); }
void TickService::removeOwnedBy(Handle owner) { listeners_.removeOwnedBy(owner); }
void TickService::pauseOwnedBy(Handle owner) { listeners_.pauseOwnedBy(owner); }
void TickService::resumeOwnedBy(Handle owner) { listeners_.resumeOwnedBy(owner); }
bool TickService::has(ListenerId id) const { return listeners_.has(id); }

void TickService::run(const FrameEvent& ev) {
    // Without this guard, a listener that runs the tick again would start a second pass inside the
    // first.
    if (running_) return;  // a listener that steps the frame again gets nothing
    running_ = true;
    listeners_.run(ev);
    running_ = false;
}

void TickService::clear() { listeners_.clear(); }
size_t TickService::size() const { return listeners_.size(); }

}  // namespace eng
