/*
 * Plays frame sequences by deriving the current frame from the clock, so a late tick skips frames
 * and does not slow the animation. play() only marks a start as pending; the next advance() fixes
 * the start time and works out loop and frame from the time elapsed. Sequences index into the
 * sprite's frame list, whose entries name a frame of a sheet, and both steps count from 1.
 */
#include "engine/display/sprite.h"

#include <algorithm>

#include "engine/system/log.h"

namespace eng {
namespace {
// Static, because currentFrame() and sequence() return references even when there is nothing to
// show.
const FrameRef kNoFrame{};
const std::string kNoName;
}  // namespace

// A sequence with an empty frame list runs through the whole frame list.
static int sequenceLength(const Sprite& s, const SpriteSequence& seq) {
    return seq.frames.empty() ? int(s.frames.size()) : int(seq.frames.size());
}

// With seq.frames {4, 5, 6}, position 2 gives 5; with an empty list it gives 2.
static int frameListIndex(const SpriteSequence& seq, int frameInSequence) {
    return seq.frames.empty() ? frameInSequence : seq.frames[size_t(frameInSequence - 1)];
}

Bounds Sprite::localBounds() const {
    const FrameRef& f = currentFrame();
    if (!f.sheet || f.frame < 1 || size_t(f.frame) > f.sheet->frames.size()) return {};
    const SheetFrame& sf = f.sheet->frames[size_t(f.frame - 1)];
    return {-sf.width / 2, -sf.height / 2, sf.width / 2, sf.height / 2};
}

void Sprite::setSequence(const std::string& name) {
    for (size_t i = 0; i < sequences.size(); ++i) {
        // The first match wins. An unknown name leaves the current sequence and its playback as
        // they are.
        if (sequences[i].name == name) {
            sequenceIndex_ = int(i);
            frameInSequence_ = 1;
            playing_ = false;
            startPending_ = false;
            loopsDone_ = 0;
            return;
        }
    }
    log("[sprite] no sequence named \"" + name + "\"");
}

void Sprite::play() {
    if (sequences.empty()) return;
    const SpriteSequence& seq = sequences[size_t(sequenceIndex_)];
    int count = sequenceLength(*this, seq);
    if (count == 0) return;
    // A finished once-through sequence starts over; a paused one goes on.
    bool finished = seq.loopCount > 0 && loopsDone_ >= seq.loopCount;
    if (finished) {
        frameInSequence_ = 1;
        loopsDone_ = 0;
    }
    playing_ = true;
    startPending_ = true;
}

void Sprite::pause() {
    playing_ = false;
    startPending_ = false;
}

void Sprite::setFrame(int i) {
    playing_ = false;
    startPending_ = false;
    loopsDone_ = 0;
    if (sequences.empty()) return;
    int count = sequenceLength(*this, sequences[size_t(sequenceIndex_)]);
    // Clamps to the sequence: of 4 frames, 9 becomes 4 and 0 becomes 1.
    frameInSequence_ = std::max(1, std::min(i, std::max(1, count)));
}

const std::string& Sprite::sequence() const {
    if (sequences.empty()) return kNoName;
    return sequences[size_t(sequenceIndex_)].name;
}

const FrameRef& Sprite::currentFrame() const {
    if (sequences.empty()) return frames.empty() ? kNoFrame : frames.front();
    const SpriteSequence& seq = sequences[size_t(sequenceIndex_)];
    if (sequenceLength(*this, seq) == 0) return kNoFrame;
    int index = frameListIndex(seq, frameInSequence_);
    if (index < 1 || size_t(index) > frames.size()) return kNoFrame;
    return frames[size_t(index - 1)];
}

void Sprite::advance(uint64_t nowMs) {
    if (!playing_ || sequences.empty()) return;
    const SpriteSequence& seq = sequences[size_t(sequenceIndex_)];
    const uint64_t count = uint64_t(sequenceLength(*this, seq));
    if (count == 0) return;
    const uint64_t timeMs = uint64_t(std::max(1, seq.timeMs));
    if (startPending_) {
        // The clock is read here, at the first advance after play(): a play()
        // from a tick listener starts on the same frame's time. A paused
        // sequence picks up where it stopped.
        uint64_t done = uint64_t(loopsDone_) * count + uint64_t(frameInSequence_ - 1);
        // Backdates the start by the part already played. With 4 frames in 1000 ms, stopped in the
        // second loop on frame 3, done is 6 and the offset 1500 ms.
        uint64_t offset = done * timeMs / count;
        startedAtMs_ = nowMs >= offset ? nowMs - offset : 0;
        startPending_ = false;
        nextChangeMs_ = 0;
    }
    if (nowMs < nextChangeMs_) return;
    uint64_t elapsed = nowMs > startedAtMs_ ? nowMs - startedAtMs_ : 0;
    uint64_t framesElapsed = elapsed * count / timeMs;
    uint64_t loops = framesElapsed / count;
    // Stays on the last frame; the full loop count tells play() to start over.
    if (seq.loopCount > 0 && loops >= uint64_t(seq.loopCount)) {
        frameInSequence_ = int(count);
        loopsDone_ = seq.loopCount;
        playing_ = false;
        return;
    }
    loopsDone_ = int(loops);
    frameInSequence_ = int(framesElapsed % count) + 1;
    // The first time at which elapsed * count / timeMs reaches the next frame.
    nextChangeMs_ = startedAtMs_ + ((framesElapsed + 1) * timeMs + count - 1) / count;
}

}  // namespace eng
