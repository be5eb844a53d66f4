/*
 * Builds a fixed-size About panel: an HTML view with an Ok button that hides the window holding
 * the panel. A null page shows empty and a null label falls back to "Ok". The skin styles the
 * button and frame only when one is given; the view's colours and font are set directly
 * afterwards.
 */
#include "operator/panels/about_panel.h"

#include <FL/Fl_Window.H>

#include "widgets/skin.h"
#include "widgets/widget_style.h"

namespace {

// Does nothing when the button is not inside a window.
void ok_cb(Fl_Widget* w, void*) {
    if (Fl_Window* win = w->window()) win->hide();
}

}  // namespace

AboutPanel::AboutPanel(Skin* s, const char* html, const char* ok_label)
    : ControlPanel("ABOUT", s, WIDTH, HEIGHT), layout(std::make_unique<SimpLE>()) {
    ok_button = new Fl_Button(0, 0, 0, 0);
    ok_button->copy_label(ok_label ? ok_label : "Ok");
    view = new Fl_Help_View(0, 0, 0, 0);
    view->value(html ? html : "");
    end();
    resizable(nullptr);
    ok_button->callback(ok_cb);
    layout->add(ok_button, -25, -39, 0.5f, 1.0f, 0, 0, 0, 0, 50, 34);
    layout->add_cell(view, 0, 0, 10, 10, 10, 10, 5, 5, 0, 0, 1, 1, 10, 49, 0, 0);
    if (skin) {
        skin->about_button->apply(ok_button);
        skin->about_frame->apply(this);
    }
    view->color(FL_BLACK);
    view->selection_color(FL_BLACK);
    view->textcolor(FL_WHITE);
    view->textfont(FL_HELVETICA);
    view->textsize(16);
    view->box(FL_NO_BOX);
    relayout();
    restyle();
}

AboutPanel::~AboutPanel() = default;

void AboutPanel::relayout() {
    if (layout) layout->layout_from(this);
}

bool AboutPanel::preferred_size(int* w, int* h) {
    *w = this->w();
    *h = this->h();
    return true;
}
