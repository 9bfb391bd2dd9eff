/*
 * Lists what the scene shows as JSON and tells whether an object shows a given image file or text.
 * shownObjects flattens the stage into a list, and dumpScene passes each entry to describe.
 * describe and showsFile both rely on sheetOf for the sheet and frame behind an image or sprite.
 * The list holds plain pointers into the live scene, so use it before objects can go away.
 */
#include "engine/backend/headless/scene_dump.h"

#include <cmath>

#include "engine/display/scene.h"
#include "engine/input/touch_router.h"
#include "engine/native/text_field.h"

namespace eng::headless {
namespace {

void collect(const Group& group, std::vector<const DisplayObject*>& out) {
    for (size_t i = 0; i < group.numChildren(); ++i) {
        const DisplayObject* obj = group.child(i);
        // Skipping a hidden group leaves out everything inside it. Alpha is not looked at, so a
        // fully transparent object is still listed.
        if (!obj || obj->isRemoved() || !obj->isVisible) continue;
        out.push_back(obj);
        if (obj->kind() == ObjectKind::Group) collect(static_cast<const Group&>(*obj), out);
    }
}

bool sameFile(std::string_view named, std::string_view wanted) {
    if (named.empty() || wanted.empty()) return false;
    if (named == wanted) return true;
    // The slash test keeps matches to whole path parts: "play.png" matches "assets/play.png" but
    // not "assets/main_play.png".
    return named.size() > wanted.size() && named.ends_with(wanted) && named[named.size() - wanted.size() - 1] == '/';
}

// `frame` is left alone for other kinds and for a sprite without frames, so callers set it to 0
// first.
const ImageSheet* sheetOf(const DisplayObject& obj, int& frame) {
    if (obj.kind() == ObjectKind::Image) {
        auto& img = static_cast<const Image&>(obj);
        frame = img.sheetFrame;
        return img.sheet.get();
    }
    if (obj.kind() == ObjectKind::Sprite) {
        auto& sprite = static_cast<const Sprite&>(obj);
        if (sprite.frames.empty()) return nullptr;
        const FrameRef& ref = sprite.currentFrame();
        frame = ref.frame;
        return ref.sheet.get();
    }
    return nullptr;
}

}  // namespace

double tidy(double v) {
    if (!std::isfinite(v)) return 0;
    // 0.123456 becomes 1235 / 10000 = 0.1235. Non-finite values were turned to 0 above, as JSON
    // has no number for them.
    double r = std::round(v * 10000) / 10000;
    return r == 0 ? 0 : r;  // no "-0"
}

std::vector<const DisplayObject*> shownObjects() {
    std::vector<const DisplayObject*> out;
    collect(scene().stage(), out);
    return out;
}

bool showsFile(const DisplayObject& obj, std::string_view file) {
    int frame = 0;
    if (const ImageSheet* sheet = sheetOf(obj, frame))
        if (sameFile(sheet->file, file) || sameFile(sheet->resolvedFile, file)) return true;
    // An image whose sheet didn't match is still tested by its own file names.
    if (obj.kind() == ObjectKind::Image) {
        auto& img = static_cast<const Image&>(obj);
        return sameFile(img.file, file) || sameFile(img.resolvedFile, file);
    }
    return false;
}

bool showsText(const DisplayObject& obj, std::string_view text) {
    return obj.kind() == ObjectKind::Text && static_cast<const Text&>(obj).text() == text;
}

// The ordered JSON type keeps keys in the order they are set here, so moving a line changes the
// dump's text.
nlohmann::ordered_json describe(const DisplayObject& obj) {
    nlohmann::ordered_json o;
    o["kind"] = objectKindName(obj.kind());
    int frame = 0;
    const ImageSheet* sheet = sheetOf(obj, frame);
    switch (obj.kind()) {
        case ObjectKind::Image: {
            auto& img = static_cast<const Image&>(obj);
            o["file"] = sheet ? sheet->file : img.file;
            if (sheet) o["frame"] = frame;
            if (img.missing) o["missing"] = true;
            break;
        }
        case ObjectKind::Sprite: {
            auto& sprite = static_cast<const Sprite&>(obj);
            o["file"] = sheet ? sheet->file : std::string();
            o["frame"] = frame;
            o["sequence"] = sprite.sequences.empty() ? std::string() : sprite.sequence();
            o["playing"] = sprite.isPlaying();
            break;
        }
        case ObjectKind::Text: o["text"] = static_cast<const Text&>(obj).text(); break;
        case ObjectKind::TextField: {
            auto& field = static_cast<const TextField&>(obj);
            o["text"] = field.text;
            o["placeholder"] = field.placeholder;
            o["focus"] = field.hasFocus();
            break;
        }
        default: break;
    }
    // Position and size come from the content bounds, with x and y at their centre.
    Bounds b = obj.contentBounds();
    o["x"] = tidy(b.centerX());
    o["y"] = tidy(b.centerY());
    o["w"] = tidy(b.width());
    o["h"] = tidy(b.height());
    o["alpha"] = tidy(obj.alpha);
    o["rotation"] = tidy(obj.rotation);
    o["xScale"] = tidy(obj.xScale);
    o["yScale"] = tidy(obj.yScale);
    // Asked for the unrounded centre only, so it says nothing about the object's other points.
    o["hit"] = input().wouldReach(obj, b.centerX(), b.centerY());
    if (!obj.name.empty()) o["name"] = obj.name;
    return o;
}

nlohmann::ordered_json dumpScene() {
    nlohmann::ordered_json objects = nlohmann::ordered_json::array();
    for (const DisplayObject* obj : shownObjects()) objects.push_back(describe(*obj));
    return objects;
}

}  // namespace eng::headless
