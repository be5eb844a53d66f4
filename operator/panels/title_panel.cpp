/*
 * Shows a text as multi-line styled text on black inside a panel. TitleButton does the drawing: it
 * paints its whole area black and hands the label, its style runs and the palette to
 * styled_text_draw, clipped to the button. TitlePanel holds that button as its child, registers
 * both with the skin's style book, and places the button so that a border keeps the text off the
 * top or the bottom edge. set_text copies the text and runs into the button, and handle passes
 * left and right mouse pushes to the clicked callback.
 */
#include "operator/panels/title_panel.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include "widgets/skin.h"
#include "widgets/styled_text.h"
#include "widgets/widget_style.h"

TitleButton::TitleButton() : Fl_Button(0, 0, 0, 0, nullptr) {
    copy_label("");
}

void TitleButton::draw() {
    // The font family lookup runs again only when the label font has changed since the last draw;
    // cached_face starts at -1, so the first draw always fills family.
    if (labelfont() != cached_face) {
        cached_face = labelfont();
        family = get_font_family(cached_face);
    }
    fl_rectf(x(), y(), w(), h(), FL_BLACK);
    const char* text = label();
    // The black area is painted even without a label, so a cleared title still shows as an empty
    // black panel.
    if (!text) return;
    fl_font(labelfont(), labelsize());
    fl_color(labelcolor());
    const int label_color = static_cast<int>(labelcolor());
    // A text set without runs gets a single run from position 0 with an empty mask and the label
    // colour, so the whole text draws in the defaults below.
    if (runs.empty() || !has_runs) {
        Paint plain;
        plain.position = 0;
        plain.values = 0;
        plain.mask = 0;
        plain.color = label_color;
        runs.assign(1, plain);
    }
    Paint defaults;
    defaults.position = 0;
    // The chosen face's own bold or italic, where the runs leave them open.
    defaults.values = family.attributes;
    defaults.mask = 0x1F;
    defaults.color = label_color;
    // The text may be taller than the area (a huge font): keep it inside the button.
    fl_push_clip(x(), y(), w(), h());
    styled_text_draw(text, runs, x(), y(), w(), h(), align(), palette, labelcolor(), &family,
                     defaults);
    fl_pop_clip();
}

TitlePanel::TitlePanel(int id, int* border_setting, Skin* s, const Fl_Color* palette, int w,
                       int h_px, bool on_top)
    : ControlPanel("TITLE", s, w, h_px),
      button(nullptr),
      style_id(id),
      border(border_setting),
      top(on_top) {
    // The button is created before end() so that it becomes a child of the panel.
    button = new TitleButton();
    button->palette = palette;
    end();
    // A zero visible_focus keeps the toolkit from drawing a focus box on the button.
    button->visible_focus(0);
    set_top(on_top);
    if (skin && skin->book) {
        skin->book->attach(style_id, button);
        skin->book->attach(STYLE_PANEL_BACKGROUND, this);
    }
    clip_children(1);
    relayout();
    restyle();
}

TitlePanel::~TitlePanel() {
    if (skin && skin->book) {
        // A null entry ends the list of widgets handed to the style book.
        Fl_Widget* mine[] = {button, this, nullptr};
        skin->book->detach_all_of(mine);
    }
}

void TitlePanel::set_top(bool on_top) {
    top = on_top;
    button->align(on_top ? (FL_ALIGN_TOP | FL_ALIGN_INSIDE) : (FL_ALIGN_BOTTOM | FL_ALIGN_INSIDE));
}

void TitlePanel::relayout() {
    // Example: a 40-pixel panel with a border setting of 50 gives b = 30 and a 10-pixel button; a
    // 6-pixel panel gives 6 - 10 = -4, which the next check raises to 0.
    int b = border ? *border : 0;
    if (b < 0) b = 0;
    if (b > h() - 10) b = h() - 10;
    // A panel lower than 10 pixels leaves no room at all; a negative height helps nobody.
    if (b < 0) b = 0;
    // With top alignment the border is taken from the button's top; otherwise the button keeps the
    // top and loses the border at the bottom.
    if (top)
        button->resize(x(), y() + b, w(), h() - b);
    else
        button->resize(x(), y(), w(), h() - b);
}

// The runs are copied, so the caller's vector may change afterwards; a null text also drops any
// runs.
void TitlePanel::set_text(const char* text, const std::vector<Paint>* new_runs) {
    if (text) {
        button->copy_label(text);
        if (new_runs) {
            button->runs = *new_runs;
            button->has_runs = true;
        } else {
            button->runs.clear();
            button->has_runs = false;
        }
    } else {
        button->copy_label(nullptr);
        button->runs.clear();
        button->has_runs = false;
    }
    button->redraw();
    // Fl::awake wakes the event loop so the redraw is not left waiting for the next event.
    Fl::awake();
}

// Only left and right pushes are consumed; any other mouse button returns 0 and goes on to other
// widgets.
int TitlePanel::handle(int event) {
    switch (event) {
        case FL_PUSH:
            if (Fl::event_button() == FL_LEFT_MOUSE) {
                if (clicked) clicked(FL_LEFT_MOUSE);
                return 1;
            }
            if (Fl::event_button() == FL_RIGHT_MOUSE) {
                if (clicked) clicked(FL_RIGHT_MOUSE);
                return 1;
            }
            return 0;
        case FL_ENTER:
        case FL_LEAVE:
            return 1;
        default:
            // Keys go on to the root panel; the button itself takes nothing.
            return 0;
    }
}
