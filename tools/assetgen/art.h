// Painters for every picture of the game, grouped by where they appear.
#pragma once
#include <optional>
#include <string>

#include "tools/assetgen/catalog.h"
#include "tools/assetgen/paint.h"

namespace assetgen {

// Buttons and small interface pieces (art_ui.cpp).
Painter roundButton(Rgb base, Glyph g, bool pressed);
Painter pillButton(Rgb base, const std::string& label, bool pressed, std::optional<Glyph> g = std::nullopt);
Painter tallButton(Rgb base, Glyph g, const std::string& label, bool pressed);
Painter playButton(bool pressed);
Painter closeButton(bool pressed);
Painter arrowHint(bool right);
Painter pageDot(bool current);
Painter levelMark(bool filled);
Painter lifeMark(bool filled);
Painter selectedMark();
Painter goldHeader();
Painter ribbonHeader(const std::string& words, Rgb base);
Painter scoreBar();
Painter titleBadge(const std::string& words);
Painter moreAppsButton(bool pressed);

// Screens, panels and bars (art_screens.cpp, art_panels.cpp).
enum class Backdrop { Menu, Shop, More, Game };
Painter background(Backdrop b);
void drawLogo(cairo_t* cr, double cx, double cy, double size);  // "ZUB ZUBS", two lines
Painter helpPage(int page);
Painter bottomBar();
Painter topBar();
Painter skillRow(int row);
Painter characterRow(int type);
Painter saveMePanel();
Painter pauseStrip();
Painter pauseLayer();
Painter scoresList();
Painter rewardPanel();
Painter rayLight();
Painter rankingInput();
Painter guideWords();
Painter comboBadge();
Painter guideBoom();
Painter shellPopup();
Painter notEnoughFrame();

// Characters (art_robots.cpp). Types 1 to 5 are "one" to "five".
struct Pose {
    double bob = 0;     // vertical hop, units
    double lean = 0;    // degrees
    double legs = 0;    // leg swing phase, radians
    double arms = 0;    // arm swing, radians
    double mouth = 0;   // 0 closed .. 1 wide open
    double squash = 0;  // -0.2 .. 0.2, stretch tall when negative
    double spin = 0;    // phase of spinning parts, radians
    bool blink = false;
    bool sad = false;
};
void drawRobot(cairo_t* cr, int type, double cx, double cy, double scale, const Pose& p);
Painter robotSheet(int type);
Painter gameOver(int type);

// The field (art_field.cpp, art_fx.cpp).
Painter dotSheet();
Painter bubbleSheet();
Painter squidSheet();
Painter bombSheet();
Painter sprintEffect();
Painter boltedEffect();
Painter ring(int frame);
Painter whaleOverlay();
Painter decoration(int index);
Painter guideHand();
void drawDot(cairo_t* cr, int kind, double cx, double cy, double r);  // kind = dot frame 1..6
void drawBomb(cairo_t* cr, double cx, double cy, double r, bool frozen, double spark);
void drawSquid(cairo_t* cr, double cx, double cy, double s, double wiggle, bool frozen);

// Icons (art_icons.cpp).
Painter appIcon(int index, const std::string& initials, bool lite);
Painter gameIcon();

}  // namespace assetgen
