/*
 * Defines two process-wide values and resets them to empty and zero.
 */
#include "kernel/globals.h"

std::string PLAYER_NAME;
eng::SoundId goble_music = 0;

void resetGlobals() {
    PLAYER_NAME.clear();
    goble_music = 0;
}

bool globalsAtRest() { return PLAYER_NAME.empty() && goble_music == 0; }
