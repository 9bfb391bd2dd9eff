#include "app/screens.h"

namespace app {
namespace {
struct State {
    std::string screen;
    std::optional<std::string> overlay;
};
State& state() {
    static State s;
    return s;
}
}  // namespace

void setScreen(std::string moduleName) {
    state().screen = std::move(moduleName);
    state().overlay.reset();  // an overlay never outlives the screen it lies on
}
const std::string& currentScreen() { return state().screen; }
void setOverlay(std::optional<std::string> moduleName) { state().overlay = std::move(moduleName); }
const std::optional<std::string>& currentOverlay() { return state().overlay; }
void resetScreens() { state() = State{}; }

}  // namespace app
