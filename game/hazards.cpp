#include "game/hazards.h"

namespace gameView {

void addHazardListeners() {}

void removeHazardListeners() {}

void pasueBomb() {}

void resumeBomb() {}

}  // namespace gameView
