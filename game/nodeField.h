#pragma once
#include <array>

#include "game/fieldObjects.h"
#include "game/kinds.h"

// The field's nodes by kind, the height bands that draw the kinds, the
// background decorations and the idle pulse of the node sprites.
namespace nodeField {

// The kinds of a band's columns, in this order; the bounds are cumulative.
inline constexpr std::array<game::Kind, 6> kColumns = {game::Kind::Green,  game::Kind::Yellow, game::Kind::Blue,
                                                       game::Kind::Purple, game::Kind::Black,  game::Kind::Bomb};
inline constexpr int kNever = 0;   // r is never below 1
inline constexpr int kNotSet = 0;  // the band leaves the bomb speed alone

struct Band {
    double above;  // applies when the height exceeds this
    int bombSpeed;
    std::array<int, kColumns.size()> bounds;
};
// clang-format off
inline constexpr std::array<Band, 11> kBands = {{
    // above   speed     green   yellow  blue    purple  black   bomb     (else "normal")
    {105583,  14,       {14,     25,     40,     59,     101,    131}},
    { 90583,  13,       {14,     25,     40,     59,      94,    116}},
    { 75295,  12,       {14,     25,     40,     59,      83,    104}},
    { 60045,  10,       {12,     21,     34,     51,      71,     87}},
    { 44834,   8,       {10,     17,     28,     43,      60,     72}},
    { 30926,   6,       { 8,     13,     22,     35,      49,     58}},
    { 18314,   4,       { 6,      9,     16,     27,      38,     45}},
    {  8250,   3,       { 5,      7,     12,     21,      29,     35}},
    {   750,   2,       { 4,      kNever, 6,     13,      18,     23}},
    {   250,   kNotSet, { 3,      kNever, kNever, 8,      kNever, kNever}},
    {     0,   kNotSet, {kNever,  kNever, kNever, kNever, kNever, kNever}},
}};
// clang-format on

// The first band, from the top, whose height the given height exceeds; none at 0.
const Band* bandFor(double height);
// The kind for a draw r (1 to 1000) at a height: green ... bomb, else normal.
game::Kind kindFor(double height, int r);
// Draws the kind of a row node at the run's height; the band also sets the
// bomb speed while the freeze is not on.
game::Kind drawKind();

// A node of the kind at (x, y) with its sprite, in the field; a bomb is asked
// of the bombs and gives no node.
eng::Ref<game::Node> createNode(game::Kind kind, float x, float y);
// A resting sprite of dot frame 1 to 6 at (x, y), in the node group and its list.
eng::Ref<game::NodeSprite> createSprite(int dotFrame, float x, float y);

// The six starting decorations (fixed ranges on every screen size).
void createDecorations();
// At most one decoration, above the touched node's position.
void createDecoration(float x0, float y0);
// Decoration file for a draw d of 1 to 260.
const char* decorationFile(int d);

void pulseNodes();

void reset();
// True when the module is as at process start (the app reset's test).
bool atRest();

}  // namespace nodeField
