#include "operator/windows/root_parts.h"

#include <FL/Fl.H>

#include "operator/app/prefs.h"
#include "operator/control/heart.h"
#include "operator/panels/billboard_panel.h"
#include "operator/panels/panel_tree.h"
#include "operator/panels/title_panel.h"
#include "operator/windows/ask_window.h"

RootParts::RootParts(Heart& h, TotalPanel& root, const LangTable* lang)
    : heart_(h), root_(root), lang_(lang) {
    heart_.set_title_part(this);
    heart_.set_dash_part(this);
    heart_.set_question_part(this);
    root_.key_handler = [h = &heart_](int event) { return h->handle_key(event); };
    root_.title->clicked = [h = &heart_](int button) {
        if (button == FL_LEFT_MOUSE)
            h->toggle_mark_displayed();
        else if (button == FL_RIGHT_MOUSE && h->shown >= 0)
            h->edit_subtitle(h->shown);
    };
    heart_.on_document_changed();
}

RootParts::~RootParts() {
    root_.key_handler = nullptr;
    root_.title->clicked = nullptr;
    heart_.leave(static_cast<const TitlePart*>(this));
    heart_.leave(static_cast<const DashPart*>(this));
    heart_.leave(static_cast<const QuestionPart*>(this));
}

void RootParts::set_text(const char* text, const PaintList* runs) {
    root_.title->set_text(text, runs);
}

void RootParts::redraw() {
    root_.title->redraw();
}

bool RootParts::visible(DashSlot slot) const {
    const ControlPanel* p = root_.main->dash->panel(slot);
    return p && p->visible();
}

void RootParts::set_visible(DashSlot slot, bool on) {
    ControlPanel* p = root_.main->dash->panel(slot);
    if (!p) return;
    if (on)
        p->show();
    else
        p->hide();
}

void RootParts::set_edit_mode(bool edit) {
    root_.main->dash->set_edit_mode(edit);
}

void RootParts::apply_controls(const ControlsPlan& plan) {
    root_.main->dash->apply_controls(plan);
}

void RootParts::set_font_target(bool billboard) {
    root_.main->dash->set_font_target(billboard);
}

void RootParts::set_check(DashCheck check, bool on) {
    auto* bb = dynamic_cast<BillboardPanel*>(root_.main->dash->panel(DashSlot::BILLBOARD));
    // The options panel's "Fullscreen" check comes with the options panel.
    if (!bb || check == DashCheck::FULLSCREEN) return;
    (check == DashCheck::PROJECTOR ? bb->projector : bb->fullscreen)->value(on ? 1 : 0);
}

void RootParts::relayout(bool redraw) {
    root_.main->relayout();
    if (redraw) root_.main->redraw();
    Fl::awake();
}

int RootParts::ask(const char* title, const char* message, const char* spec) {
    return AskWindow::run(root_.skin, lang_, root_.window(), root_.main->dash,
                          heart_.prefs->on_top != 0, &root_, title, message, spec);
}
