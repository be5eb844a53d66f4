#include "widgets/lumo_input.h"

#include <FL/Fl_Secret_Input.H>

#include "widgets/skin.h"
#include "widgets/widget_brain.h"

namespace {

// The composite is an outer row (spacing 3, margins 5, 5, 2, 2) holding input_row, which
// holds the label and input_frame; both inner rows fill across and have no margins.
void build_rows(BodyPack* outer, const char* label_text, BodyPack*& input_row, LumoButton*& label,
                BodyPack*& input_frame) {
    outer->spacing = 3;
    outer->margin_left = 5;
    outer->margin_right = 5;
    outer->margin_top = 2;
    outer->margin_bottom = 2;
    outer->begin();
    input_row = new BodyPack(true);
    input_row->flags = BP_CROSS_FILL;
    input_row->spacing = 5;
    label = new LumoButton(0, 0, label_text);
    input_frame = new BodyPack(true);
    input_frame->flags = BP_CROSS_FILL;
    input_frame->spacing = 5;
    input_frame->end();
    input_row->end();
    outer->end();
}

// Creates the input outside every group, then moves it into its frame.
template <class In>
In* make_input(BodyPack* frame) {
    Fl_Group* saved = Fl_Group::current();
    Fl_Group::current(nullptr);
    In* in = new In(0, 0, 0, 0);
    Fl_Group::current(saved);
    frame->add(in);
    return in;
}

// The callbacks find their composite through the structure as built.
template <class Composite>
Composite* composite_of(Fl_Widget* w, int levels) {
    Fl_Widget* p = w;
    for (int i = 0; i < levels && p; ++i) p = p->parent();
    return dynamic_cast<Composite*>(p);
}

void detach_parts(Skin* skin, Fl_Widget* a, Fl_Widget* b, Fl_Widget* c, Fl_Widget* d) {
    if (!skin || !skin->book) return;
    Fl_Widget* parts[] = {a, b, c, d, nullptr};
    skin->book->detach_all_of(parts);
}

}  // namespace

bool has_non_blank(const char* text) {
    if (!text) return false;
    for (const char* p = text; *p; ++p)
        if (*p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') return true;
    return false;
}

LumoInput::LumoInput(Skin* s, int chars, const char* label_text)
    : LumoInput(s, chars, label_text, false) {}

LumoInput::LumoInput(Skin* s, int chars, const char* label_text, bool masked)
    : BodyPack(true), skin(s) {
    build_rows(this, label_text, input_row, label, input_frame);
    input = masked ? make_input<Fl_Secret_Input>(input_frame) : make_input<Fl_Input>(input_frame);
    set_widget_brain(input, new MLInputBrain(input, chars, 1));
    input->callback(input_cb);
    label->callback(label_cb);
    if (skin && skin->book) {
        skin->book->attach(STYLE_TEXT_INPUT, input);
        skin->book->attach(STYLE_INPUT_FRAME, input_frame);
        skin->book->attach(STYLE_INPUT_ROW, input_row);
    }
    if (skin && skin->valid_label) skin->valid_label->apply(label);
    label->redraw();
}

// The style book keeps raw pointers: the parts leave it before they are destroyed.
LumoInput::~LumoInput() {
    detach_parts(skin, input, input_frame, input_row, label);
}

void LumoInput::input_cb(Fl_Widget* w, void*) {
    if (auto* c = composite_of<LumoInput>(w, 3)) c->input_changed();
}

void LumoInput::label_cb(Fl_Widget* w, void*) {
    if (auto* c = composite_of<LumoInput>(w, 2)) c->label_clicked();
}

int LumoInput::input_changed() {
    return hook ? hook(this, 0) : 0;
}

int LumoInput::label_clicked() {
    return hook ? hook(this, 1) : 0;
}

bool LumoInput::is_valid() {
    return true;
}

bool LumoInput::validate() {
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
    return has_non_blank(input->value());
}

LumoSecretInput::LumoSecretInput(Skin* s, int chars, const char* label_text)
    : LumoInput(s, chars, label_text, true) {}

LumoSpinner::LumoSpinner(Skin* s, const char* label_text) : BodyPack(true), skin(s) {
    build_rows(this, label_text, input_row, label, input_frame);
    input = make_input<Fl_Spinner>(input_frame);
    set_widget_brain(input, new SpinnerBrain(input, 4));
    input->callback(input_cb);
    label->callback(label_cb);
    if (skin && skin->book) {
        skin->book->attach(STYLE_INPUT_FRAME, input_frame);
        skin->book->attach(STYLE_INPUT_ROW, input_row);
    }
    if (skin && skin->net_label) skin->net_label->apply(label);
    label->redraw();
}

LumoSpinner::~LumoSpinner() {
    detach_parts(skin, input, input_frame, input_row, label);
}

void LumoSpinner::input_cb(Fl_Widget* w, void*) {
    if (auto* c = composite_of<LumoSpinner>(w, 3)) c->input_changed();
}

void LumoSpinner::label_cb(Fl_Widget* w, void*) {
    if (auto* c = composite_of<LumoSpinner>(w, 2)) c->label_clicked();
}

int LumoSpinner::input_changed() {
    return hook ? hook(this, 0) : 0;
}

int LumoSpinner::label_clicked() {
    return hook ? hook(this, 1) : 0;
}
