#pragma once
#include <string>
#include <vector>

// The entry module: runs once per process, brings the shared services up in
// a fixed order (later steps use the globals of earlier ones) and opens the menu.
namespace main_ {

void start();
// The steps the last start() took, in order (for tests and `dump state`).
const std::vector<std::string>& steps();
void reset();
// True when the module is as at process start (the app reset's test).
bool atRest();

}  // namespace main_
