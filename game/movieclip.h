#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/display/scene.h"

// Frame-flip animation: a group of same-sized images of which one is shown,
// stepped on the per-frame tick. The reach ring is one.
namespace movieclip {

struct PlayOptions {
    std::optional<double> startFrame, endFrame, loop;
    std::optional<bool> remove;
};

class Anim : public eng::Group {
public:
    // (Re)starts stepping; without options an earlier call's options stay.
    void play(const PlayOptions& options);
    void play();
    void stop();  // stops stepping, the current image stays

    int currentFrame() const { return current_; }
    int frameCount() const { return int(images_.size()); }
    bool isStepping() const { return listener_ != 0; }

private:
    friend Anim& newAnim(eng::Group*, const std::vector<std::string>&);
    void start();
    void step();
    void show(int frame, bool on);

    std::vector<eng::Ref<eng::Image>> images_;
    int current_ = 1, startFrame_ = 1, endFrame_ = 1, loop_ = 0, loopsDone_ = 0;
    bool remove_ = false, hadOptions_ = false;
    eng::ListenerId listener_ = 0;
};

// Every image shown at 300.5 x 300.5, hidden, not stepping.
Anim& newAnim(eng::Group* parent, const std::vector<std::string>& paths);

}  // namespace movieclip
