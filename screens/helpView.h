#pragma once

// The help screen: three pictures the player pages through by swiping.
namespace helpView {

void new_();
// Back to the state of a fresh process (tests).
void reset();
// True when the module is as at process start (the app reset's test).
bool atRest();

}  // namespace helpView
