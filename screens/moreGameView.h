#pragma once

// The more-games screen: the maker's other apps in three categories, a page
// each, whose icons open the apps' store pages.
namespace moreGameView {

void new_();
// Back to the state of a fresh process (tests).
void reset();
// True when the module is as at process start (the app reset's test).
bool atRest();

}  // namespace moreGameView
