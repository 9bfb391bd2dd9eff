#include "game/tools.h"

namespace gameView {

void toolLanding(game::Mode) {}

void restartTool() {}

void removeToolObjects() {}

}  // namespace gameView
