#pragma once
#include <vector>

// Every module of the game with process state, in one table: the app's reset
// walks it, and a test proves that after it each module is as at process start.
namespace app {

struct Module {
    const char* name;
    void (*reset)();
    bool (*atRest)();
};
const std::vector<Module>& modules();

// The screens by module name: one line each in app/modules.cpp.
void registerScreens();

}  // namespace app
