#include "kernel/audio_channels.h"

#include "engine/engine.h"
#include "kernel/globals.h"
#include "progress/database.h"

namespace channels {

void click(const std::string& file) {
    eng::Mixer& m = eng::audio();
    m.play(m.load(file), kClick);
}

bool playIfIdle(const std::string& file, int channel) {
    eng::Mixer& m = eng::audio();
    if (m.isPlaying(channel)) return false;
    return m.play(m.load(file), channel);
}

void startMenuMusic() {
    // Already playing (a menu entered with the sound off, then switched on):
    // leave it, the volumes make it audible.
    if (eng::audio().isPlaying(kMenuMusic)) return;
    eng::audio().play(goble_music, kMenuMusic, -1);
}

void soundOff() {
    eng::Mixer& m = eng::audio();
    for (int ch = 1; ch <= eng::Mixer::kChannels; ++ch) {
        m.setVolume(ch, 0);
        if (m.isPlaying(ch)) m.stop(ch);
    }
    database::updateSound("off");
}

void soundOn() {
    eng::Mixer& m = eng::audio();
    for (int ch = 1; ch <= eng::Mixer::kChannels; ++ch) m.setVolume(ch, 1);
    database::updateSound("on");
}

}  // namespace channels
