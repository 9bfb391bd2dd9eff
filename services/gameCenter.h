#pragma once

// The platform's game services (leaderboards, achievements).
namespace gameCenter {

void init(bool iosFlag, bool googleFlag);

}  // namespace gameCenter
