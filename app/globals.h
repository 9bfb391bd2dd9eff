#pragma once
// The game's process-wide globals, under their names, in one include.
// The service modules are namespaces, so "loading" one is calling its
// load/init in the start-up order; the short names are namespace aliases.
#include <string>

#include "app/RuntimeEnvironment.h"  // RE
#include "engine/system/handle.h"
#include "progress/database.h"       // database
#include "services/NativePlugins.h"  // nps
#include "services/gameCenter.h"     // gameCenter
#include "services/googleCall.h"     // googleCall
#include "services/iAds.h"           // iAds
#include "ui/autoscreen.h"           // as
#include "ui/ui.h"                   // ui

// The name the high-score entry offers first: "PLAYER" at start-up, then the last one entered.
extern std::string PLAYER_NAME;
// The menu music, loaded once at start-up.
extern eng::SoundId goble_music;

void resetGlobals();
