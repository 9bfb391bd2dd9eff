// Synthesizers for every sound the game plays (sfx.cpp, music.cpp).
#pragma once
#include <vector>

namespace assetgen {

using Buffer = std::vector<float>;

// Effects.
void sfxClick(Buffer& out, int rate);
void sfxStart(Buffer& out, int rate);
void sfxMoving(Buffer& out, int rate);
void sfxBlast(Buffer& out, int rate);
void sfxSprint(Buffer& out, int rate);
void sfxBolted(Buffer& out, int rate);
void sfxFreeze(Buffer& out, int rate);
void sfxWhale(Buffer& out, int rate);
void sfxCountUp(Buffer& out, int rate);
void sfxNewScore(Buffer& out, int rate);
void sfxEnd(Buffer& out, int rate);

// Loops: each fills exactly its buffer, whose length is a whole number of bars.
void musicMenu(Buffer& out, int rate);
void musicGameA(Buffer& out, int rate);
void musicGameB(Buffer& out, int rate);

// Mastering: no DC; the level raised until the peak reaches `peak` or the
// RMS reaches `rms` (both linear, below full scale); short fades at both ends.
void master(Buffer& b, int rate, double peak, double rms, double fadeMs);

}  // namespace assetgen
