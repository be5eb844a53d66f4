/*
 * Builds the labelled field composites. The LumoLabelled constructor lays out the rows and the
 * label; each concrete constructor then makes the input, gives it a sizing brain and attaches the
 * styles. The static callbacks climb the parent chain to reach the composite and its hook.
 * Validation asks is_valid and shows the verdict by restyling the label. The template's members
 * are defined here and instantiated for the two composites named extern in the header.
 */
#include "widgets/lumo_input.h"

#include <FL/Fl_Secret_Input.H>

#include "widgets/skin.h"
#include "widgets/widget_brain.h"

bool has_non_blank(const char* text) {
    if (!text) return false;
    for (const char* p = text; *p; ++p)
        if (*p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') return true;
    return false;
}

// ---- LumoLabelled

// The composite is an outer row (spacing 3, margins 5, 5, 2, 2) holding input_row, which
// holds the label and input_frame; both inner rows fill across and have no margins.
template <class In, class Self>
LumoLabelled<In, Self>::LumoLabelled(Skin* s, const char* label_text) : BodyPack(true), skin(s) {
    spacing = 3;
    margin_left = 5;
    margin_right = 5;
    margin_top = 2;
    margin_bottom = 2;
    // begin() makes the widgets created next join this group. The end() calls then close the
    // groups innermost first, so later widgets are not added to them. input_frame is closed at
    // once because make_input adds its input afterwards.
    begin();
    input_row = new BodyPack(true);
    input_row->flags = BP_CROSS_FILL;
    input_row->spacing = 5;
    label = new LumoButton(0, 0, label_text);
    input_frame = new BodyPack(true);
    input_frame->flags = BP_CROSS_FILL;
    input_frame->spacing = 5;
    input_frame->end();
    input_row->end();
    end();
    // The label is a button, so a click on it reaches label_cb, which turns it into label_clicked
    // on the composite.
    label->callback(label_cb);
    if (skin && skin->book) {
        skin->book->attach(STYLE_INPUT_FRAME, input_frame);
        skin->book->attach(STYLE_INPUT_ROW, input_row);
    }
}

// The style book keeps raw pointers: the parts leave it before they are destroyed.
template <class In, class Self>
LumoLabelled<In, Self>::~LumoLabelled() {
    if (!skin || !skin->book) return;
    Fl_Widget* parts[] = {input, input_frame, input_row, label, nullptr};
    skin->book->detach_all_of(parts);
}

namespace {

template <class Composite>
Composite* composite_of(Fl_Widget* w, int levels) {
    Fl_Widget* p = w;
    // The walk stops early at a null parent, and dynamic_cast of null gives null, so a widget
    // detached from the structure calls nothing. The level counts in input_cb and label_cb must
    // match the nesting built by the constructor.
    for (int i = 0; i < levels && p; ++i) p = p->parent();
    return dynamic_cast<Composite*>(p);
}

}  // namespace

// input -> input_frame -> input_row -> composite
template <class In, class Self>
void LumoLabelled<In, Self>::input_cb(Fl_Widget* w, void*) {
    if (auto* c = composite_of<LumoLabelled>(w, 3)) c->input_changed();
}

// label -> input_row -> composite
template <class In, class Self>
void LumoLabelled<In, Self>::label_cb(Fl_Widget* w, void*) {
    if (auto* c = composite_of<LumoLabelled>(w, 2)) c->label_clicked();
}

// The member definitions exist only in this file. Other files see the extern declarations and rely
// on these instantiations to link.
template class LumoLabelled<Fl_Input, LumoInput>;
template class LumoLabelled<Fl_Spinner, LumoSpinner>;

// ---- LumoInput and its kinds

LumoInput::LumoInput(Skin* s, int chars, const char* label_text)
    : LumoInput(s, chars, label_text, false) {}

LumoInput::LumoInput(Skin* s, int chars, const char* label_text, bool masked)
    : LumoLabelled(s, label_text) {
    if (masked)
        make_input<Fl_Secret_Input>();
    else
        make_input<Fl_Input>();
    set_widget_brain(input, new MLInputBrain(input, chars, 1));
    if (skin && skin->book) skin->book->attach(STYLE_TEXT_INPUT, input);
    // The label starts in the valid style before any validation has run.
    if (skin && skin->valid_label) skin->valid_label->apply(label);
    label->redraw();
}

bool LumoInput::is_valid() {
    return true;
}

bool LumoInput::validate() {
    // When the skin lacks the chosen style, the label keeps its current look but is still redrawn.
    const bool ok = is_valid();
    if (skin) {
        ButtonStyle* style = ok ? skin->valid_label : skin->invalid_label;
        if (style) style->apply(label);
    }
    label->redraw();
    return ok;
}

LumoInputNonEmpty::LumoInputNonEmpty(Skin* s, int chars, const char* label_text)
    : LumoInput(s, chars, label_text) {}

bool LumoInputNonEmpty::is_valid() {
    // An empty value has no non-blank character, so it is invalid, as is one made only of spaces
    // or line breaks.
    return has_non_blank(input->value());
}

LumoSecretInput::LumoSecretInput(Skin* s, int chars, const char* label_text)
    : LumoInput(s, chars, label_text, true) {}

// ---- LumoSpinner

LumoSpinner::LumoSpinner(Skin* s, const char* label_text) : LumoLabelled(s, label_text) {
    make_input<Fl_Spinner>();
    set_widget_brain(input, new SpinnerBrain(input, 4));
    if (skin && skin->net_label) skin->net_label->apply(label);
    label->redraw();
}
