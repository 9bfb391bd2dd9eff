#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/backend/backend.h"

typedef struct _TTF_Font TTF_Font;

namespace eng::sdl {

// DejaVu Sans at pixel sizes, opened once each and shared by every renderer
// of the process. Event thread only.
class Fonts {
public:
    static Fonts& get();
    // The face at an em size in pixels (clamped to 1..512); nullptr when the
    // font files are missing (logged once).
    TTF_Font* font(bool bold, int pixelSize);
    // Size of a text of `size` content units, measured at `pixelsPerUnit`.
    // Lines split on '\n'.
    TextSize measure(std::string_view text, bool bold, float size, float pixelsPerUnit);
    // Greedy word wrap within maxWidth content units; also splits on '\n'.
    std::vector<std::string> wrap(std::string_view text, bool bold, float size, float maxWidth, float pixelsPerUnit);
    void closeAll();
    // While held, texts are not drawn until the font library has been opened
    // (the desktop opens it after its first frame): drawing one does not
    // open it, the text shows from a later frame. Measuring still opens it.
    void holdTexts(bool hold) { held_ = hold; }
    // Whether a text can be drawn now.
    bool canDraw() const;

private:
    Fonts() = default;
    ~Fonts();
    bool ensureInit();
    struct Entry {
        bool bold;
        int px;
        TTF_Font* font;
    };
    std::vector<Entry> fonts_;
    bool triedInit_ = false, ok_ = false, loggedMissing_ = false, held_ = false;
};

}  // namespace eng::sdl
