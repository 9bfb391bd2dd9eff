#include "screens/moreGameView.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/native/native.h"
#include "engine/system/log.h"
#include "engine/system/settings.h"
#include "kernel/audio_channels.h"
#include "kernel/screens.h"
#include "ui/autoscreen.h"
#include "ui/pager.h"
#include "ui/teardown.h"
#include "ui/ui.h"

namespace moreGameView {
namespace {

constexpr int kPages = 3;
constexpr uint32_t kSlideMs = 500;
constexpr std::array<const char*, kPages> kLabels = {"Vesko Apps", "Quonn Apps", "Games"};
// Dot slots on a 640-wide frame; the grid's columns on a 960-wide one and rows on a 640-high one.
constexpr std::array<float, kPages> kDotX = {280, 320, 360};
constexpr std::array<float, 3> kColumnX = {175, 480, 785};
constexpr std::array<float, 3> kRowY = {130, 280, 430};

struct App {
    int page, row, column;  // from 1
    const char* title;
    int blanks;        // leading blanks that centre the title under its icon
    const char* icon;  // under assets/; its name without ".png" keys the store link in the settings
};
constexpr App kApps[] = {
    {1, 1, 1, "Vesko Orvo", 4, "veskoOrvo"},
    {1, 1, 2, "Vesko Drumkin", 2, "veskoDrumkin"},
    {1, 1, 3, "Vesko Lumasol", 2, "veskoLumasol"},
    {1, 2, 1, "Vesko Tarnel", 3, "veskoTarnel"},
    {1, 2, 2, "Vesko Wendrick", 2, "veskoWendrick"},
    {1, 2, 3, "Vesko Corrad", 2, "veskoCorrad"},
    {1, 3, 1, "Vesko Corrad Lite", 0, "veskoCorradFree"},
    {1, 3, 2, "Vesko Drumkin Lite", 2, "veskoDrumkinFree"},
    {2, 1, 1, "FennQuonn", 4, "fennQuonn"},
    {2, 1, 2, "RumTolkaQuonn", 1, "rumTolkaQuonn"},
    {2, 1, 3, "TivQuonn", 5, "tivquonn_90"},
    {2, 2, 1, "PellQuonn", 4, "pellQuonn"},
    {2, 2, 2, "RennQuonn", 4, "rennQuonn"},
    {3, 1, 1, "Brassel Marigoon", 0, "brasselMarigoon"},
    {3, 1, 2, "Plume Dervish", 3, "plumedervish"},
    {3, 1, 3, "Zonk Gorse", 3, "zonkgorse"},
};

struct Icon {
    eng::Ref<eng::Image> image;
    int page = 0;
    const App* app = nullptr;
    bool operator==(const Icon&) const = default;
};

struct State {
    eng::Ref<eng::Group> group;
    std::array<eng::Ref<eng::Group>, kPages> layers;
    ui::PageSlides slides;
    int current = 1;
    std::vector<Icon> icons;
    bool iconsListen = true;
    eng::Ref<eng::Text> label;
    ui::PageMarks marks;
    ui::Swipe swipe;
    ui::WheelPager wheel;
    bool operator==(const State&) const = default;
};
State& state() {
    static State s;
    return s;
}

float W() { return eng::display().contentWidth(); }
float H() { return eng::display().contentHeight(); }

// Layer i lies whole screen widths from the current one, which sits at the origin.
float restX(int page, int current) { return W() * static_cast<float>(page - current); }

eng::Image& image(eng::Group* parent, const std::string& file, float w, float h, float x, float y) {
    eng::Image& img = eng::scene().newImageRect(parent, file, w, h);
    img.x = x;
    img.y = y;
    return img;
}

void showIndicators() {
    State& s = state();
    if (auto* l = s.label.get()) l->setText(kLabels[size_t(s.current - 1)]);
    s.marks.show(s.current, kDotX, 640, W());
}

void stopSlides() { state().slides.stop(); }

// Every layer slides to its place for the current page.
void slide() {
    State& s = state();
    eng::Group* g = s.group.get();
    if (!g) return;
    stopSlides();  // a slide left running would pull a layer against the next drag
    for (int i = 1; i <= kPages; ++i)
        s.slides.add(s.layers[size_t(i - 1)].handle(), restX(i, s.current), kSlideMs, g->handle());
}

void turnTo(int page) {
    State& s = state();
    if (page >= 1 && page <= kPages && page != s.current) {
        s.current = page;
        showIndicators();
    }
    slide();
}

// The icon of the current category under the point. Icons of a layer that is
// sliding away never open: a tap while the pages move cannot hit them by accident.
const Icon* iconAt(float x, float y) {
    const State& s = state();
    for (auto it = s.icons.rbegin(); it != s.icons.rend(); ++it) {
        const eng::Image* img = it->image.get();
        if (it->page == s.current && img && img->isShown() && img->contentBounds().contains(x, y)) return &*it;
    }
    return nullptr;
}

void openStorePage(const App& app) {
    const std::string link = eng::setting(std::string("moreGames.") + app.icon);
    if (link.empty()) {
        eng::log(std::string("[moreGameView] no store link for ") + app.title);
        return;
    }
    eng::openURL(link);
}

bool onTouch(eng::TouchEvent& ev) {
    State& s = state();
    eng::Group* g = s.group.get();
    if (!g) return false;
    if (ev.phase == eng::TouchPhase::Began) {
        if (s.swipe.begin(ev, g->handle())) s.iconsListen = true;
        return true;
    }
    if (!s.swipe.drives(ev)) return true;
    if (ev.phase == eng::TouchPhase::Moved) {
        s.iconsListen = false;  // a touch that moves at all opens nothing
        stopSlides();
        const float dx = s.swipe.move(ev);
        for (int i = s.current - 1; i <= s.current + 1; ++i) {
            if (i < 1 || i > kPages) continue;
            if (auto* l = s.layers[size_t(i - 1)].get()) l->x += dx;
        }
        return true;
    }
    // Ended or cancelled: a cancelled touch is judged like an ended one, but opens nothing.
    const int turn = s.swipe.end(ev);
    const bool tap = s.iconsListen && ev.phase == eng::TouchPhase::Ended;
    s.iconsListen = true;
    if (tap) {
        if (const Icon* icon = iconAt(ev.x, ev.y)) openStorePage(*icon->app);
    }
    if (turn != 0)
        turnTo(s.current + turn);
    else
        slide();
    return true;
}

bool onWheel(const eng::WheelEvent& ev) {
    State& s = state();
    if (!s.group) return false;
    if (s.swipe.dragging()) return true;
    if (const int turn = s.wheel.turn(ev)) turnTo(s.current + turn);
    return true;
}

void leave() {
    ui::tearDown(state().group.get());
    state() = State{};
}

void close() {
    channels::click();
    if (screens::open("mainView")) leave();
}

void buildStaticLayer(eng::Group& layer) {
    State& s = state();
    const float w = W(), h = H();
    eng::Image& bg = as::newImage(&layer, "assets/blackground_heng.png", 384.0f, 568.0f);
    bg.x = w / 2;
    bg.y = h / 2;
    const float barY = 26.75f, bottomY = h - 70;
    image(&layer, "assets/more_top.png", w, 53.5f, w / 2, barY);
    image(&layer, "assets/more_down.png", w, 57, w / 2, bottomY);

    ui::ButtonOptions o;
    o.defaultSrc = "assets/x.png";
    o.defaultX = 39.5f;
    o.defaultY = 41;
    o.x = 580.0f / 640 * w;
    o.y = barY;
    o.id = std::string("buttonBack");
    o.onEvent = [](const ui::ButtonEvent& e) {
        if (e.phase == ui::ButtonPhase::Release) close();
    };
    ui::newButton(&layer, std::move(o));

    s.marks.leftHint = image(&layer, "assets/left.png", 23, 25, 100.0f / 640 * w, bottomY);
    s.marks.rightHint = image(&layer, "assets/right.png", 23, 25, 540.0f / 640 * w, bottomY);
    s.marks.currentDot = image(&layer, "assets/point_1.png", 10, 10, 0, bottomY);
    for (int i = 1; i < kPages; ++i) s.marks.otherDots.push_back(image(&layer, "assets/point.png", 10, 10, 0, bottomY));
    s.label = eng::scene().newText(&layer, kLabels[0], w / 2, barY, eng::Font::Regular, 30);
}

void buildCategory(eng::Group& layer, int page) {
    State& s = state();
    const float w = W(), h = H();
    for (const App& app : kApps) {
        if (app.page != page) continue;
        const float x = kColumnX[size_t(app.column - 1)] / 960 * w, y = kRowY[size_t(app.row - 1)] / 640 * h;
        eng::Image& icon = image(&layer, std::string("assets/") + app.icon + ".png", 45, 45, x, y);
        icon.xScale = icon.yScale = 1.5f;
        s.icons.push_back({icon, page, &app});
        eng::Text& title = eng::scene().newText(&layer, std::string(size_t(app.blanks), ' ') + app.title, 0, 0,
                                                eng::Font::Regular, 12);
        title.anchorX = 0;
        title.anchorY = 0;
        title.x = x - 45;
        title.y = y + 45;
        // A font wider than the one the grid was laid out for would run a long
        // title into its neighbour's: such a title is narrowed to its column.
        const float room = (kColumnX[1] - kColumnX[0]) / 960 * w - 4;
        const float width = title.localBounds().width();
        if (width > room) title.xScale = room / width;
    }
}

}  // namespace

void new_() {
    reset();
    State& s = state();
    eng::Group& g = eng::scene().newGroup();
    s.group = g;
    buildStaticLayer(eng::scene().newGroup(&g));
    // The categories lie above the static layer, so their icons draw over the bars.
    for (int i = 1; i <= kPages; ++i) {
        eng::Group& layer = eng::scene().newGroup(&g);
        layer.x = restX(i, 1);
        s.layers[size_t(i - 1)] = layer;
        buildCategory(layer, i);
    }
    s.current = 1;
    showIndicators();
    // Anywhere on the screen but the close button starts a swipe.
    g.setTouchListener(onTouch);
    eng::input().addWheelListener(onWheel, g.handle());
    screens::setScreen("moreGameView");
}

void reset() { state() = State{}; }

bool atRest() { return state() == State{}; }

}  // namespace moreGameView
