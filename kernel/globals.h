#pragma once
// The game's own process-wide values. The service globals (`database`, `ui`,
// `as`, `iAds`, `nps`, `gameCenter`, `googleCall`) are namespaces in their
// own layers' headers; `RE` is in kernel/RuntimeEnvironment.h.
#include <string>

#include "engine/system/handle.h"

// The name the high-score entry offers first: "PLAYER" at start-up, then the last one entered.
extern std::string PLAYER_NAME;
// The menu music, loaded once at start-up.
extern eng::SoundId goble_music;

void resetGlobals();
bool globalsAtRest();
