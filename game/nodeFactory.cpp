#include "game/nodeFactory.h"

namespace nodeFactory {
namespace {

struct State {
    int speed = 2;      // units per 50 ms
    int bandSpeed = 2;  // what the bands last asked for
    bool isBombBluing = false;
    bool operator==(const State&) const = default;
};
State& state() {
    static State s;
    return s;
}

}  // namespace

void createBombNode(float, float) {}

void setSpeed(int step) {
    state().bandSpeed = step;
    state().speed = step;
}

void setIsBombBluing() {
    state().isBombBluing = false;
}

int speed() {
    return state().speed;
}
int bandSpeed() {
    return state().bandSpeed;
}
bool isBombBluing() {
    return state().isBombBluing;
}

void reset() {
    state() = State{};
}

bool atRest() { return state() == State{}; }

}  // namespace nodeFactory
