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

// The character; `path` is its game-over image.
class Plane : public eng::Sprite {
  public:
    std::string path;
};

}  // namespace game
