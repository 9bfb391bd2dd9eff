/*
 * Flips through a stack of images by hiding one and showing the next on each tick. Frame numbers
 * run from 1. Playing sets the range, shows the start image and puts the stepping on the tick,
 * where it stays until a stop, the end of a counted loop or the removal of the group.
 */
#include "game/movieclip.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "engine/engine.h"
#include "engine/system/log.h"

namespace movieclip {

namespace {
constexpr float kImageSize = 300.5f;
}

Anim& newAnim(eng::Group* parent, const std::vector<std::string>& paths) {
    Anim& anim = eng::scene().add(parent, std::make_unique<Anim>());
    if (paths.size() != 4) eng::log("[movieclip] newAnim wants four images, got " + std::to_string(paths.size()));
    for (const std::string& path : paths) {
        eng::Image& image = eng::scene().newImageRect(&anim, path, kImageSize, kImageSize);
        image.isVisible = false;
        anim.images_.push_back(image);
    }
    anim.endFrame_ = int(anim.images_.size());
    return anim;
}

void Anim::show(int frame, bool on) {
    if (frame < 1 || frame > frameCount()) return;
    if (eng::Image* image = images_[size_t(frame - 1)].get()) image->isVisible = on;
}

void Anim::stop() {
    if (listener_) eng::ticks().remove(listener_);
    listener_ = 0;
}

void Anim::play(const PlayOptions& o) {
    // A listener left on the tick would go on stepping beside the new one, two frames per tick.
    stop();
    const int n = frameCount();
    show(current_, false);
    startFrame_ = 1;
    endFrame_ = n;
    loop_ = 0;
    loopsDone_ = 0;
    remove_ = false;
    hadOptions_ = true;
    // Written as "not inside" so that NaN falls back too.
    auto inside = [n](double f) { return f >= 1 && f <= n; };
    if (o.startFrame) startFrame_ = inside(*o.startFrame) ? int(*o.startFrame) : 1;
    if (o.endFrame) endFrame_ = inside(*o.endFrame) ? int(*o.endFrame) : n;
    // 0 loops without end, and NaN or a negative count lands there too. The cap keeps the cast to
    // int in range.
    if (o.loop) loop_ = *o.loop > 0 ? int(std::min(*o.loop, double(INT_MAX))) : 0;
    if (o.remove) remove_ = *o.remove;
    start();
}

void Anim::play() {
    stop();
    // Stepping may have left another image than the start frame on show.
    show(current_, false);
    if (!hadOptions_) {
        startFrame_ = 1;
        endFrame_ = frameCount();
        loop_ = 0;
        loopsDone_ = 0;
        remove_ = false;
    }
    start();
}

void Anim::start() {
    if (images_.empty()) return;
    current_ = startFrame_;
    show(current_, true);
    eng::Ref<Anim> self(this);
    // The listener drops itself once the animation is gone (removed with its run).
    auto id = std::make_shared<eng::ListenerId>(0);
    *id = eng::ticks().add([self, id](const eng::FrameEvent&) {
        if (Anim* a = self.get())
            a->step();
        else
            eng::ticks().remove(*id);
    });
    listener_ = *id;
}

void Anim::step() {
    const int n = frameCount();
    show(current_, false);
    ++current_;
    // With start 2, end 3 and loop 2 the images run 2, 3, 2, 3; the next tick counts the second
    // loop, steps back to 3 and stops there.
    if (current_ == endFrame_ + 1) {
        if (loop_ > 0) {
            ++loopsDone_;
            if (loopsDone_ >= loop_) {
                --current_;
                show(current_, true);
                stop();
                // Comes last, since no member may be touched once the object is removed.
                if (remove_) removeSelf();
                return;
            }
        }
        current_ = startFrame_;
        show(current_, true);
    } else if (current_ > n) {
        // Reached when the end lies before the start: with four images, start 3 and end 1, the
        // order is 3, 4, 1, 3.
        current_ = 1;
        show(current_, true);
    } else {
        show(current_, true);
    }
}

}  // namespace movieclip
