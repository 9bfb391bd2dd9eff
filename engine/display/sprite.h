#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/display/image.h"

namespace eng {

// One frame of a sprite's frame list; frames of several sheets may mix.
struct FrameRef {
    std::shared_ptr<const ImageSheet> sheet;
    int frame = 1;  // 1-based within the sheet
};

struct SpriteSequence {
    std::string name;
    std::vector<int> frames;  // 1-based indexes into the sprite's frame list
    int timeMs = 1000;        // for the whole sequence
    int loopCount = 0;        // 0 = without end
};

class Sprite : public DisplayObject {
public:
    Sprite() : DisplayObject(ObjectKind::Sprite) {}
    Bounds localBounds() const override;

    std::vector<FrameRef> frames;
    std::vector<SpriteSequence> sequences;

    // Selects a sequence (stopped, on its first frame). Unknown names are logged and ignored.
    void setSequence(const std::string& name);
    void play();
    void pause();
    // Shows frame i (1-based) of the current sequence, stopped.
    void setFrame(int i);

    bool isPlaying() const { return playing_; }
    const std::string& sequence() const;
    int frame() const { return frameInSequence_; }  // 1-based within the sequence
    const FrameRef& currentFrame() const;           // the sheet frame shown
    // Advances the animation; the engine calls it once per tick.
    void advance(uint64_t nowMs);

private:
    int sequenceIndex_ = 0;
    int frameInSequence_ = 1;
    bool playing_ = false;
    uint64_t startedAtMs_ = 0;
    bool startPending_ = false;  // the clock is read at the first advance after play()
    int loopsDone_ = 0;
    uint64_t nextChangeMs_ = 0;  // nothing to do before this time
};

}  // namespace eng
