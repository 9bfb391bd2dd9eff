#include "services/gameCenter.h"

#include <string>

#include "engine/system/log.h"

namespace gameCenter {

void init(bool iosFlag, bool googleFlag) {
    auto text = [](bool b) { return b ? std::string("true") : std::string("false"); };
    eng::log("[gameCenter] init ios=" + text(iosFlag) + " google=" + text(googleFlag) +
             ": sign-in is not built yet.");
}

}  // namespace gameCenter
