#pragma once
#include <array>
#include <string>
#include <vector>

#include "engine/display/types.h"
#include "game/fieldObjects.h"

// The character and squid sprites, and the paths of jumps and of the virus.
namespace curve {

inline constexpr int kSamples = 100;

struct Character {
    const char* type;  // "one" .. "five"
    const char* sheet;
    float frameWidth, frameHeight;
    int frames;
    std::vector<int> run;
    int runMs;
    std::vector<int> eat;
    int eatMs;
    const char* gameOverImage;
};
// The five characters, in type order.
const std::array<Character, 5>& characters();
// The row for a type; "one" for a type it does not know (with a log line).
const Character& character(const std::string& type);

// Registers the path stepper on the per-frame tick, once.
void load();

// A new character sprite of the selected type, "planeRun" set but not
// playing, in no group. The stepper drives the latest one.
eng::Ref<game::Plane> getPlane();
// The same for a given type (the shop shows characters too).
eng::Ref<game::Plane> getPlane(const std::string& type);

struct Jump {
    eng::Ref<game::PathLine> line;
    eng::Ref<game::Plane> plane;
};
// The jump path from A to B: refills the jump samples, keeps a path under way
// going from where it is, and draws the line through the first half.
Jump getCurve(float ax, float ay, float bx, float by);
// The virus path from A to B, a line through all its samples.
eng::Ref<game::PathLine> getLine(float ax, float ay, float bx, float by);
// A new squid playing "squidRun", in no group.
eng::Ref<game::Squid> getSquid();

// For tests and the dump: the stepper's next sample (1-based) and the samples.
int nextSample();
const std::array<eng::Point, kSamples>& jumpSamples();
const std::array<eng::Point, kSamples>& virusSamples();

void reset();
// True when the module is as at process start (the app reset's test).
bool atRest();

}  // namespace curve
