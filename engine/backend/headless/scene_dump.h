#pragma once
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/display/display_object.h"

namespace eng::headless {

// The shown display objects (visible, with every enclosing group visible)
// in drawing order: a group comes before its children.
std::vector<const DisplayObject*> shownObjects();

// True when the object shows that image file: an image's file (or the
// variant drawn), the sheet of an image's or sprite's current frame. A name
// without a folder also matches ("main_play.png" for "assets/main_play.png").
bool showsFile(const DisplayObject& obj, std::string_view file);
// True for a text object whose text is exactly `text`.
bool showsText(const DisplayObject& obj, std::string_view text);

// One object as `dump scene` lists it.
nlohmann::ordered_json describe(const DisplayObject& obj);
// Every shown object, described.
nlohmann::ordered_json dumpScene();

// Rounds to 1/10000 so dumps read cleanly and compare exactly.
double tidy(double v);

}  // namespace eng::headless
