#pragma once

// The main menu: the hub screen that start-up opens and every screen returns to.
namespace mainView {

void new_();
// Back to the state of a fresh process (tests).
void reset();
// True when the module is as at process start (the app reset's test).
bool atRest();

}  // namespace mainView
