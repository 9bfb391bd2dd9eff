/*
 * Handles text field focus and editing, and reports each change to the field's listener. The
 * focused field is held as a handle in NativeState, so a removed field simply stops resolving.
 * State is updated before the listener runs, which therefore sees the new focus and text.
 */
#include "engine/native/text_field.h"

#include <nlohmann/json.hpp>

#include "engine/display/scene.h"
#include "engine/native/native_state.h"
#include "engine/system/input_journal.h"

namespace eng {
namespace {

// One field at a time has the keyboard.
Handle& focused() { return nativeState().focusedTextField; }

void report(TextField& f, TextFieldPhase phase) {
    if (!f.listener) return;
    auto fn = f.listener;  // a copy: the listener may replace itself
    fn(TextFieldEvent{phase, f.text, f.handle()});
}

}  // namespace

void TextField::focus() {
    if (hasFocus() || isRemoved()) return;
    // The old field reports Ended before this one takes the focus and reports Began.
    if (TextField* other = focusedTextField()) other->blur();
    focused() = handle();
    report(*this, TextFieldPhase::Began);
}

void TextField::blur() {
    if (!hasFocus()) return;
    focused() = {};
    report(*this, TextFieldPhase::Ended);
}

bool TextField::hasFocus() const { return focused().valid() && focused() == handle(); }

void TextField::edit(std::string newText) {
    // JSON quoting escapes line breaks, so the entry stays on one line; the replace handler
    // substitutes invalid UTF-8 where dump() would otherwise throw.
    if (inputJournalOn())
        journalInput("type " + nlohmann::json(newText).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    text = std::move(newText);
    report(*this, TextFieldPhase::Editing);
}

void TextField::submit() {
    if (inputJournalOn()) journalInput("submit");
    report(*this, TextFieldPhase::Submitted);
}

TextField& newTextField(Group* parent, float x, float y, float width, float height) {
    auto f = std::make_unique<TextField>();
    f->x = x;
    f->y = y;
    f->width = width;
    f->height = height;
    return scene().add(parent, std::move(f));
}

TextField* focusedTextField() {
    Handle h = focused();
    return h.valid() ? scene().resolveAs<TextField>(h) : nullptr;
}

}  // namespace eng
