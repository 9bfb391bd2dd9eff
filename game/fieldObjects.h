#pragma once
#include <string>

#include "engine/display/scene.h"
#include "engine/system/handle.h"
#include "game/kinds.h"

// The moving objects of a run, as engine objects with the game's own fields.
namespace game {

// Where the scroll is taking an object.
struct Model {
    virtual ~Model() = default;
    float mx = 0, my = 0;
    eng::TweenId moveTween = 0;  // the scroll's latest move of it
};

// A node's sprite: the resting dot and its burst.
class NodeSprite : public eng::Sprite, public Model {
public:
    float baseScale = 1;
    bool shake = false;  // a pulse is under way
    bool faded = false;  // it has passed the centre line
};

class Squid : public eng::Sprite, public Model {};

// A node is its hit area: an invisible circle that hears the touches.
class Node : public eng::Circle, public Model {
public:
    Kind type = Kind::Normal;  // never a bomb
    bool isAlive = true;
    bool isVirus = false;
    eng::Ref<NodeSprite> spriteNode;
    eng::Ref<Squid> squid;
};

// A background decoration: it has no model position, it trails the scroll.
class Decoration : public eng::Image {
public:
    eng::TweenId moveTween = 0;
};

// The jump line and the virus line.
class PathLine : public eng::Line, public Model {};

class BombLabel;

// A bomb's body: the grey disc, with the bomb's picture over it. It is a group
// so that the picture goes wherever the body goes and leaves with it.
class BombBody : public eng::Group, public Model {
public:
    Kind type = Kind::Bomb;
    bool isAlive = false;
    int bcircle = 0;  // blast radius
    int down = 0;     // countdown base, in thousandths (500 to 1900)
    int value = 0;    // the last countdown value, in thousandths
    eng::TimerId countdownTimer = 0, moveTimer = 0;
    eng::Ref<eng::Sprite> image;
    eng::Ref<BombLabel> label;
};

// A bomb's countdown label: never seen (its colour is transparent), it holds the last value.
class BombLabel : public eng::Text, public Model {};

// The character; `path` is its game-over image.
class Plane : public eng::Sprite {
public:
    std::string path;
};

}  // namespace game
