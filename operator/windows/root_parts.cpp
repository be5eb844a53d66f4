/*
 * Serves the controller's title, list, dash, question and edit parts from the main window's panel
 * tree. The constructor registers itself and its nested List with the Heart and wires the list
 * view's commands, the root's keys and the title's clicks to Heart operations. It then resets the
 * show state through on_document_changed. The destructor clears those callbacks and leaves each
 * part it set. Most methods look up the title, the list or a control panel in the row and forward
 * to it, doing nothing for a slot the row has no panel for.
 */
#include "operator/windows/root_parts.h"

#include <FL/Fl.H>

#include "model/subtitle_doc.h"
#include "operator/control/heart.h"
#include "operator/panels/billboard_panel.h"
#include "operator/panels/edit_panel.h"
#include "operator/panels/options_panel.h"
#include "operator/panels/panel_tree.h"
#include "operator/panels/sub_list_panel.h"
#include "operator/panels/title_panel.h"
#include "operator/settings/prefs.h"
#include "operator/windows/ask_window.h"
#include "widgets/skin.h"

RootParts::RootParts(Heart& h, TotalPanel& root, const LangTable* lang)
    : heart_(h), root_(root), lang_(lang), list_(h, root) {
    heart_.set_title_part(this);
    heart_.set_list_part(&list_);
    SubListCommands& c = root_.list->commands;
    Heart* p = &heart_;
    // The next subtitle is shown only when moving the cursor to the row succeeded.
    c.show_row = [p](int index) {
        if (p->set_cursor(index, true)) p->show_next();
    };
    c.toggle_mark = [p](int index) { p->toggle_mark(index); };
    c.edit_row = [p](int index) { p->edit_subtitle(index); };
    c.move_cursor = [p](int step) { p->move_cursor(step); };
    c.set_cursor = [p](int index) { p->set_cursor(index, true); };
    heart_.set_dash_part(this);
    heart_.set_question_part(this);
    // The edit part is set only when the row's edit slot holds an EditPanel; otherwise edit_ stays
    // null and the destructor skips it.
    edit_ = dynamic_cast<EditPanel*>(root_.main->dash->panel(DashSlot::EDIT));
    if (edit_) heart_.set_edit_part(edit_);
    root_.key_handler = [h = &heart_](int event) { return h->handle_key(event); };
    // Left click marks the displayed subtitle; right click edits the shown subtitle only while one
    // is shown (shown >= 0); other buttons do nothing.
    root_.title->clicked = [h = &heart_](int button) {
        if (button == FL_LEFT_MOUSE)
            h->toggle_mark_displayed();
        else if (button == FL_RIGHT_MOUSE && h->shown >= 0)
            h->edit_subtitle(h->shown);
    };
    // Comes last, so the reset reaches all parts set above.
    heart_.on_document_changed();
}

RootParts::~RootParts() {
    // The callbacks are cleared first, so no key, click or list command reaches the controller
    // through this object while it is destroyed.
    root_.key_handler = nullptr;
    root_.title->clicked = nullptr;
    root_.list->commands = SubListCommands();
    // Each part is left through the base type it was registered as, so the matching leave takes
    // back exactly that part.
    heart_.leave(static_cast<const ListPart*>(&list_));
    heart_.leave(static_cast<const TitlePart*>(this));
    heart_.leave(static_cast<const DashPart*>(this));
    heart_.leave(static_cast<const QuestionPart*>(this));
    if (edit_) heart_.leave(static_cast<const EditPart*>(edit_));
}

void RootParts::set_text(const char* text, const PaintList* runs) {
    root_.title->set_text(text, runs);
}

void RootParts::redraw() {
    root_.title->redraw();
}

void RootParts::set_color(unsigned color) {
    // With no skin only the layout and redraw happen; with one, the colour goes into the title
    // style and the list star before both styles are applied.
    if (Skin* skin = root_.skin) {
        skin->title_style->label_color = color;
        skin->list_star->color = color;
        skin->book->apply(STYLE_TITLE);
        skin->book->apply(STYLE_LIST_STAR_BUTTON);
    }
    root_.title->relayout();
    root_.title->redraw();
    root_.list->relayout();
    root_.list->redraw();
}

void RootParts::refresh() {
    root_.title->relayout();
    root_.title->redraw();
}

int RootParts::height() const {
    return root_.title->h();
}

bool RootParts::visible(DashSlot slot) const {
    const ControlPanel* p = root_.main->dash->panel(slot);
    // A slot without a panel counts as not visible.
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

void RootParts::set_active(DashSlot slot, bool on) {
    ControlPanel* p = root_.main->dash->panel(slot);
    if (!p) return;
    if (on)
        p->activate();
    else
        p->deactivate();
}

void RootParts::set_edit_mode(bool edit) {
    root_.main->dash->set_edit_mode(edit);
}

void RootParts::apply_controls(const ControlsPlan& plan) {
    root_.main->dash->apply_controls(plan);
}

void RootParts::set_font_target(bool billboard, int reference_height) {
    root_.main->dash->set_font_target(billboard, reference_height);
}

void RootParts::set_font_reference_height(bool billboard, int height) {
    root_.main->dash->set_font_reference_height(billboard, height);
}

void RootParts::set_check(DashCheck check, bool on) {
    auto* bb = dynamic_cast<BillboardPanel*>(root_.main->dash->panel(DashSlot::BILLBOARD));
    // The fullscreen check lives on the options panel; every other check goes to the billboard
    // panel: PROJECTOR to its projector box, any other to its fullscreen box.
    if (check == DashCheck::FULLSCREEN) {
        if (auto* o = dynamic_cast<OptionsPanel*>(root_.main->dash->panel(DashSlot::OPTIONS)))
            o->fullscreen->value(on ? 1 : 0);
        return;
    }
    if (!bb) return;
    (check == DashCheck::PROJECTOR ? bb->projector : bb->fullscreen)->value(on ? 1 : 0);
}

void RootParts::relayout(bool redraw) {
    root_.main->relayout();
    if (redraw) root_.main->redraw();
    // Wakes the event loop so the new layout is drawn.
    Fl::awake();
}

int RootParts::ask(const char* title, const char* message, const char* spec) {
    // The question window is placed against the row of control panels and kept on top when the
    // on_top preference is set.
    return AskWindow::run(root_.skin, lang_, root_.window(), root_.main->dash,
                          heart_.prefs->on_top != 0, &root_, title, message, spec);
}

void RootParts::List::show_mark_indicator(bool on) {
    root_.list->show_mark_indicator(on);
}

void RootParts::List::set_first(int index) {
    root_.list->set_first(index);
}

void RootParts::List::relayout() {
    root_.list->relayout();
    root_.list->redraw();
}

void RootParts::List::set_document(int first) {
    // The list view gets the document's subtitles starting at first, then lays out and redraws.
    root_.list->set_document(heart_.doc->subs, first);
    root_.list->relayout();
    root_.list->redraw();
}

void RootParts::List::colors_changed() {
    root_.list->colors_changed();
}
