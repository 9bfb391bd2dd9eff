#pragma once

// The pause overlay over a paused run: resume, restart, back to the menu and
// the sound switch, above a strip that scrolls left without end. It pauses
// nothing itself and closes itself when the player leaves it.
namespace pauseView {

// Builds and shows the overlay; while one is open, nothing more.
void new_();
// Removes the strip, then the buttons; harmless when closed.
void close();
bool isOpen();

// Back to the state of a fresh process (tests).
void reset();
bool atRest();

}  // namespace pauseView
