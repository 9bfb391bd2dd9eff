#pragma once

// The hardware back key (Escape on the desktop): asks before the app exits.
namespace androidizing {

// Registers the key listener for the life of the process.
void load();
bool alertOpen();
void reset();
// True when the module is as at process start (the app reset's test).
bool atRest();

}  // namespace androidizing
