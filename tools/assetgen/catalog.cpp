/*
 * Builds a table that ties each output file to its size or length and to the function object that
 * makes its content. The painters and synths are only stored here; main.cpp runs them later, from
 * several threads. Small helpers fill in the fields that matter for one kind of entry and leave
 * the rest at the defaults in Entry. catalog() builds the table on its first call and hands out
 * the same one from then on, while variants(), variantName() and pixels() give the scales, file
 * names and pixel sizes of the copies made from an image.
 */
#include "tools/assetgen/catalog.h"

#include <cmath>

#include "tools/assetgen/art.h"
#include "tools/assetgen/movie.h"
#include "tools/assetgen/sound.h"

namespace assetgen {

namespace {

// Content sizes the screens place these images at (fractions of the
// 320-wide design screen worked out: 51/640 W = 25.5 and so on).
constexpr double W = 320, H = 480;

// Adds the "assets/" folder, so callers pass the bare file name with its extension. Frames, cols
// and rows stay at 1, which makes the content size and the sheet size the same for a plain image.
Entry image(std::string name, double w, double h, Painter p) {
    Entry e;
    e.name = "assets/" + std::move(name);
    e.kind = Kind::Image;
    e.w = w;
    e.h = h;
    e.paint = std::move(p);
    return e;
}

// Takes the size of one frame, not of the whole sheet; Entry multiplies it by cols and rows when
// the full size is needed.
Entry sheet(std::string name, double fw, double fh, int frames, int cols, Painter p) {
    Entry e = image(std::move(name), fw, fh, std::move(p));
    e.kind = Kind::Sheet;
    e.frames = frames;
    e.cols = cols;
    // Rounds up so that a part-filled last row still gets its space: 14 frames in 4 columns give
    // (14 + 3) / 4 = 4 rows, with two cells left over. cols must not be zero.
    e.rows = (frames + cols - 1) / cols;
    return e;
}

// The sample rate and bit rate keep Entry's defaults of 44100 and 96. The length given here fixes
// the number of samples the synth is handed, so a synth doesn't choose its own length.
Entry sound(std::string name, double seconds, Synth s, bool loop = false) {
    Entry e;
    e.name = "music/" + std::move(name);
    e.kind = Kind::Sound;
    e.seconds = seconds;
    e.loop = loop;
    e.synth = std::move(s);
    return e;
}

// A button and its pressed look, "<name>.png" and "<name>_1.png".
void pair(std::vector<Entry>& v, const std::string& name, double w, double h,
          const std::function<Painter(bool)>& make) {
    // make is called once for each state, so both pictures share size, colour and glyph and differ
    // only by the flag. The name comes without its extension because "_1" has to go before ".png".
    v.push_back(image(name + ".png", w, h, make(false)));
    v.push_back(image(name + "_1.png", w, h, make(true)));
}

// Names must be unique: main.cpp turns entries into parallel jobs, and two with one name would
// write the same path at the same time. The order here is also the order of the manifest's rows.
std::vector<Entry> build() {
    std::vector<Entry> v;
    using namespace pal;

    // Full-screen art, cut to the screen's shape by the background cut.
    v.push_back(image("main_bg.png", 384, 568, background(Backdrop::Menu)));
    v.push_back(image("shop_bg.png", 384, 568, background(Backdrop::Shop)));
    v.push_back(image("blackground_heng.png", 384, 568, background(Backdrop::More)));
    // Exactly the 320 by 480 design screen, unlike the three backgrounds above, which are 384 by
    // 568 and so reach beyond it.
    v.push_back(image("game_bg.png", W, H, background(Backdrop::Game)));

    // Main menu.
    v.push_back(image("btn_music.png", 44.5, 44.5, roundButton(aqua, Glyph::Speaker, false)));
    // Here "_1" means sound off, not pressed. The colour and glyph change between the two, and
    // both are painted unpressed, so pair() doesn't fit.
    v.push_back(image("btn_music_1.png", 44.5, 44.5, roundButton(hex(0x8a93ad), Glyph::SpeakerOff, false)));
    pair(v, "btn_movie", 60, 60, [](bool p) { return roundButton(violet, Glyph::Film, p); });
    pair(v, "main_play", 122.5, 121.5, [](bool p) { return playButton(p); });
    v.push_back(image("333_06.png", 80, 80, moreAppsButton(false)));
    // Painted with the flag set and also smaller, 60 against 80 units, so these two are listed one
    // by one; pair() gives both pictures the same size.
    v.push_back(image("333_08.png", 60, 60, moreAppsButton(true)));
    pair(v, "main_setting", 60, 60, [](bool p) { return roundButton(aqua, Glyph::Gear, p); });
    pair(v, "main_store", 60, 60, [](bool p) { return roundButton(sun, Glyph::Bag, p); });
    pair(v, "main_ranking", 44.5, 44.5, [](bool p) { return roundButton(sun, Glyph::Trophy, p); });
    pair(v, "main_help", 44.5, 44.5, [](bool p) { return roundButton(mint, Glyph::Question, p); });
    pair(v, "main_facebook", 44.5, 44.5, [](bool p) { return roundButton(blue, Glyph::Share, p); });
    pair(v, "btn_freegame", 44.5, 44.5, [](bool p) { return roundButton(coral, Glyph::Gift, p); });
    pair(v, "btn_moregames", 44.5, 44.5, [](bool p) { return roundButton(violet, Glyph::Grid, p); });

    // Help screen.
    for (int i = 1; i <= 3; ++i) v.push_back(image("help_" + std::to_string(i) + ".png", W, H, helpPage(i)));
    v.push_back(image("help_left.png", 25.5, 33, arrowHint(false)));
    v.push_back(image("help_right.png", 25.5, 33, arrowHint(true)));
    v.push_back(image("shop_bottom.png", W, 111.5, bottomBar()));
    pair(v, "shop_back", 77, 78, [](bool p) { return tallButton(coral, Glyph::Back, "BACK", p); });
    v.push_back(image("help_point.png", 24, 15.5, pageDot(false)));
    v.push_back(image("help_point_1.png", 24, 15.5, pageDot(true)));
    v.push_back(image("help_help.png", 114, 69, titleBadge("HELP")));

    // More-games screen.
    v.push_back(image("more_top.png", W, 53.5, topBar()));
    // Uses the same painter as shop_bottom.png in a cell 57 units high instead of 111.5. A change
    // to bottomBar() therefore has to suit both heights.
    v.push_back(image("more_down.png", W, 57, bottomBar()));
    v.push_back(image("x.png", 39.5, 41, closeButton(false)));
    v.push_back(image("left.png", 23, 25, arrowHint(false)));
    v.push_back(image("right.png", 23, 25, arrowHint(true)));
    v.push_back(image("point.png", 10, 10, pageDot(false)));
    v.push_back(image("point_1.png", 10, 10, pageDot(true)));
    struct App {
        const char* file;
        const char* initials;
        bool lite;
    };
    // The order matters, since each app's position in this table is passed to appIcon(). Two apps
    // may share their initials, as the "Co" and "Dr" rows do; the lite flag and the position then
    // tell them apart.
    const App apps[] = {
        {"veskoOrvo.png", "Or", false},      {"veskoDrumkin.png", "Dr", false},    {"veskoLumasol.png", "Lu", false},
        {"veskoTarnel.png", "Ta", false},    {"veskoWendrick.png", "We", false},   {"veskoCorrad.png", "Co", false},
        {"veskoCorradFree.png", "Co", true}, {"veskoDrumkinFree.png", "Dr", true}, {"fennQuonn.png", "Fe", false},
        {"rumTolkaQuonn.png", "Ru", false},  {"tivquonn_90.png", "Ti", false},     {"pellQuonn.png", "Pe", false},
        {"rennQuonn.png", "Re", false},      {"brasselMarigoon.png", "Br", false}, {"plumedervish.png", "Pl", false},
        {"zonkgorse.png", "Zo", false},
    };
    // Counts from 0, so the first app gets 0 and the sixteenth gets 15. Inserting a row shifts the
    // number of every app after it.
    int index = 0;
    for (const App& a : apps) v.push_back(image(a.file, 45, 45, appIcon(index++, a.initials, a.lite)));

    // The run.
    pair(v, "game_pause", 51.5, 51.5, [](bool p) { return roundButton(aqua, Glyph::Pause, p); });
    v.push_back(image("scores_buttom.png", 187, 28, scoreBar()));
    for (int i = 1; i <= 4; ++i) v.push_back(image("round0" + std::to_string(i) + ".png", 300.5, 300.5, ring(i)));
    // Carries on the numbering of the four rings, but it is a full-screen overlay with its own
    // painter, so it stays out of the loop.
    v.push_back(image("round05.png", W, H, whaleOverlay()));
    v.push_back(image("guide_words.png", 196, 37, guideWords()));
    v.push_back(image("guide_hand.png", 91, 95, guideHand()));
    v.push_back(sheet("dot.png", 135, 116, 6, 3, dotSheet()));
    v.push_back(sheet("bubble.png", 135, 116, 6, 3, bubbleSheet()));
    // Width and height for each decoration, in the order of their numbers. The loop counts from 1
    // and the table from 0, so bg_03.png takes the third row, 84 by 54. A new decoration needs a
    // row here, the array size and the loop limit.
    const double decoSize[11][2] = {{96, 96}, {72, 72},  {84, 54},   {70, 92},  {62, 56},  {54, 92},
                                    {64, 64}, {124, 96}, {168, 104}, {146, 92}, {150, 150}};
    for (int i = 1; i <= 11; ++i) {
        // The game numbers them bg_01 .. bg_09, then bg_010 and bg_011.
        v.push_back(image("bg_0" + std::to_string(i) + ".png", decoSize[i - 1][0], decoSize[i - 1][1], decoration(i)));
    }

    // Characters: each type has its own sheet and game-over picture, numbered apart.
    struct Character {
        // The type picks the painters, while the other two numbers only go into file names. Type
        // 2, for example, is written as game_jiqiren_4.png and gameover_5.png.
        int type, sheetNo, overNo;
        // Size of a single frame. Type 4 has 8 frames of 176 by 152 in 4 columns, so its sheet has
        // 2 rows and measures 704 by 304.
        double fw, fh;
        int frames, cols;
    };
    const Character chars[] = {
        {1, 1, 1, 82, 106, 5, 5},  {2, 4, 5, 84, 88, 4, 4},  {3, 2, 2, 147, 125, 6, 3},
        {4, 5, 3, 176, 152, 8, 4}, {5, 3, 4, 90, 106, 8, 4},
    };
    for (const Character& c : chars) {
        v.push_back(sheet("game_jiqiren_" + std::to_string(c.sheetNo) + ".png", c.fw, c.fh, c.frames, c.cols,
                          robotSheet(c.type)));
        v.push_back(image("gameover_" + std::to_string(c.overNo) + ".png", 384, 380.5, gameOver(c.type)));
    }
    v.push_back(sheet("squid.png", 70, 94, 9, 3, squidSheet()));
    v.push_back(sheet("bomb.png", 90, 90, 7, 7, bombSheet()));

    // Tools.
    v.push_back(sheet("specialEffects_green.png", 108.5, 147, 14, 4, sprintEffect()));
    v.push_back(sheet("specialEffects_yellow.png", 167.5, 314, 15, 4, boltedEffect()));
    v.push_back(image("combo.png", 124.5, 107.5, comboBadge()));
    v.push_back(image("game_guide_boom.png", 72.5, 59.5, guideBoom()));
    // The same painter as guide_hand.png in a slightly narrower, taller cell, 87.5 by 98 against
    // 91 by 95.
    v.push_back(image("game_guide_hand.png", 87.5, 98, guideHand()));

    // Continue offer and pause overlay.
    v.push_back(image("save_me.png", 207.5, 157, saveMePanel()));
    pair(v, "save_me_yes", 91, 40, [](bool p) { return pillButton(mint, "YES", p); });
    pair(v, "save_me_no", 91, 40, [](bool p) { return pillButton(coral, "NO", p); });
    v.push_back(image("pause_bg.png", W, 387, pauseStrip()));
    v.push_back(image("pause_layer.png", W, 264, pauseLayer()));
    // A pair of states like btn_music: the plain name shows sound on and "_1" shows it off, both
    // unpressed.
    v.push_back(image("pause_music.png", 179.5, 68, pillButton(violet, "SOUND ON", false, Glyph::Speaker)));
    v.push_back(
        image("pause_music_1.png", 179.5, 68, pillButton(hex(0x8a93ad), "SOUND OFF", false, Glyph::SpeakerOff)));
    pair(v, "pause_resume", 179.5, 68, [](bool p) { return pillButton(mint, "RESUME", p, Glyph::Play); });
    pair(v, "pause_restart", 179.5, 68, [](bool p) { return pillButton(sun, "RESTART", p, Glyph::Restart); });
    pair(v, "pause_menu", 179.5, 68, [](bool p) { return pillButton(aqua, "MENU", p, Glyph::Home); });

    // Upgrade shop.
    v.push_back(image("shop_top.png", 173, 41.5, goldHeader()));
    v.push_back(image("UPGRADES.png", 283, 41.5, ribbonHeader("UPGRADES", violet)));
    v.push_back(image("SINGLE USE.png", 283, 41.5, ribbonHeader("SINGLE USE", coral)));
    v.push_back(image("CHARACTERS.png", 283, 41.5, ribbonHeader("CHARACTERS", aqua)));
    for (int i = 1; i <= 5; ++i) v.push_back(image("skill_" + std::to_string(i) + ".png", 304, 109.5, skillRow(i)));
    for (int i = 1; i <= 5; ++i)
        v.push_back(image("game_jiqiren_smallIcon_" + std::to_string(i) + ".png", 304, 109.5, characterRow(i)));
    pair(v, "shop_up", 95.5, 37.5, [](bool p) { return pillButton(mint, "UP", p, Glyph::ArrowUp); });
    pair(v, "shop_buy", 95.5, 37.5, [](bool p) { return pillButton(sun, "BUY", p); });
    // The flag runs the other way round from the buttons here: the plain name is painted with true
    // and "_1" with false. The life marks below follow the same order, but the page dots above do
    // not.
    v.push_back(image("skill_rect.png", 28.5, 28, levelMark(true)));
    v.push_back(image("skill_rect_1.png", 28.5, 28, levelMark(false)));
    v.push_back(image("life.png", 28.5, 28, lifeMark(true)));
    v.push_back(image("life_1.png", 28.5, 28, lifeMark(false)));
    v.push_back(image("Selected.png", 33, 38, selectedMark()));
    v.push_back(image("enough Shell.png", 279.5, 234, shellPopup()));
    v.push_back(image("not enough_kuang.png", 214.5, 188.5, notEnoughFrame()));
    pair(v, "btn_skillfree", 163, 37, [](bool p) { return pillButton(mint, "FREE GOLD", p, Glyph::Coin); });
    // Shown at half size on the popup frame; 64 keeps it crisp there.
    pair(v, "btn_x", 64, 64, [](bool p) { return closeButton(p); });

    // Results screen.
    pair(v, "score_score", 68, 81.5, [](bool p) { return tallButton(sun, Glyph::Bag, "SHOP", p); });
    pair(v, "score_menu", 68, 81.5, [](bool p) { return tallButton(aqua, Glyph::Home, "MENU", p); });
    pair(v, "score_restart", 68, 81.5, [](bool p) { return tallButton(mint, Glyph::Restart, "PLAY", p); });
    pair(v, "googlePlayer", 90.5, 81.5, [](bool p) { return tallButton(violet, Glyph::Gamepad, "SCORES", p); });
    pair(v, "score_OPENFEINT", 90.5, 81.5, [](bool p) { return tallButton(violet, Glyph::Trophy, "SCORES", p); });
    v.push_back(image("scores_list.png", 282.5, 201, scoresList()));
    v.push_back(image("rangking_light.png", 298.5, 299, rayLight()));
    v.push_back(image("score_reward.png", 285, 92.5, rewardPanel()));
    v.push_back(image("ranking_input.png", W, H, rankingInput()));

    // The desktop's app icon.
    v.push_back(image("icon.png", 128, 128, gameIcon()));

    // Sounds: effects at 44.1 kHz; the loops are a whole number of bars long.
    v.push_back(sound("buttton_others.mp3", 0.12, sfxClick));
    v.push_back(sound("button_start.mp3", 0.30, sfxStart));
    v.push_back(sound("moving.mp3", 0.40, sfxMoving));
    v.push_back(sound("Squid expansion.mp3", 0.90, sfxBlast));
    v.push_back(sound("sprint tool.mp3", 1.20, sfxSprint));
    v.push_back(sound("bolted tool.mp3", 1.20, sfxBolted));
    v.push_back(sound("freeze tool.mp3", 1.30, sfxFreeze));
    v.push_back(sound("whale of force  tool.mp3", 1.60, sfxWhale));
    v.push_back(sound("scores.mp3", 1.60, sfxCountUp));
    v.push_back(sound("new scores.mp3", 2.00, sfxNewScore));
    v.push_back(sound("end.mp3", 1.80, sfxEnd));
    // Bars times 4 beats times 60 over the tempo gives seconds: 16 * 4 * 60 / 100 = 38.4, and the
    // next two come to 48 and 37.5. At 44100 samples a second all three are whole numbers of
    // samples, so rounding doesn't move the loop point.
    v.push_back(sound("background_all.mp3", 16 * 4 * 60.0 / 100, musicMenu, true));  // 16 bars at 100 bpm
    v.push_back(sound("bg_music_1.mp3", 24 * 4 * 60.0 / 120, musicGameA, true));     // 24 bars at 120 bpm
    v.push_back(sound("bg_music_2.mp3", 20 * 4 * 60.0 / 128, musicGameB, true));     // 20 bars at 128 bpm

    // Filled in by hand because the movie needs both picture and time fields. Cols and rows stay
    // at 1 in spite of the many frames, since main.cpp renders each frame as a picture of its own
    // and joins them afterwards.
    Entry movie;
    movie.name = "music/movies.mov";
    movie.kind = Kind::Movie;
    movie.w = kMovieWidth;
    movie.h = kMovieHeight;
    movie.frames = kMovieFrames;
    // Dividing as double keeps the fraction of a second that an integer division would drop.
    movie.seconds = static_cast<double>(kMovieFrames) / kMovieFps;
    movie.paint = movieFrame;
    v.push_back(std::move(movie));
    return v;
}

}  // namespace

const std::vector<Entry>& catalog() {
    // A function-local static is built on first use, and the language makes that safe across
    // threads. The vector is const and lives until exit, so callers may keep pointers and
    // references to its entries, as the jobs in main.cpp do.
    static const std::vector<Entry> entries = build();
    return entries;
}

// The scale of exactly 1.0 must stay in this list: main.cpp keeps that picture for the contact
// sheet. The trailing false leaves sheets out of the 1.5 scale.
const std::vector<Variant>& variants() {
    // "@1.5x" for the desktop's windows, which often show about 1.5 pixels a unit.
    static const std::vector<Variant> v = {{"", 1.0}, {"@2x", 2.0}, {"@0.5x", 0.5}, {"@1.5x", 1.5, false}};
    return v;
}

std::string variantName(const std::string& name, const char* suffix) {
    auto dot = name.rfind('.');
    return name.substr(0, dot) + suffix + name.substr(dot);
}

// Rounds to the nearest pixel, with halves going away from zero: 44.5 units are 45 pixels at scale
// 1, 89 at 2 and 22 at 0.5.
int pixels(double contentSize, double scale) { return static_cast<int>(std::lround(contentSize * scale)); }

}  // namespace assetgen
