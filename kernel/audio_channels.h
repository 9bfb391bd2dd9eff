#pragma once
#include <string>

// The audio channel plan: music and each kind of effect own a channel, so
// an effect never overlaps itself, while a click always plays.
namespace channels {

inline constexpr int kGameTrack = 1;   // "music/bg_music_1.mp3" / "music/bg_music_2.mp3"
inline constexpr int kMenuMusic = 2;   // goble_music, looping
inline constexpr int kScores = 3;      // "music/scores.mp3"
inline constexpr int kEnd = 4;         // "music/end.mp3"
inline constexpr int kNodeTouch = 10;  // "music/button_start.mp3"
inline constexpr int kMoving = 11;     // "music/moving.mp3"
inline constexpr int kBlast = 15;      // "music/Squid expansion.mp3"
inline constexpr int kSprint = 20;     // "music/sprint tool.mp3"
inline constexpr int kBolted = 21;     // "music/bolted tool.mp3"
inline constexpr int kFreeze = 22;     // "music/freeze tool.mp3"
inline constexpr int kWhale = 23;      // "music/whale of force  tool.mp3"
inline constexpr int kNewScores = 26;  // "music/new scores.mp3"
inline constexpr int kClick = 32;      // every button click

inline constexpr const char* kClickSound = "music/buttton_others.mp3";
inline constexpr const char* kStartSound = "music/button_start.mp3";
inline constexpr const char* kMenuMusicFile = "music/background_all.mp3";

// A button click on channel 32; it always plays.
void click(const std::string& file = kClickSound);
// An effect on its own channel, started only when that channel is idle.
bool playIfIdle(const std::string& file, int channel);
// The menu music on channel 2, looping, unless channel 2 already plays.
void startMenuMusic();

// The sound switch, on all 32 channels at once, stored as "off" / "on".
void soundOff();
void soundOn();

}  // namespace channels
