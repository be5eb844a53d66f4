/*
 * Builds the edit panel from nested packs: the outer pack holds a column with "Use" and "Cancel"
 * and a framed multi-line editor. Each pack's `end()` closes it, so the widgets that follow land
 * in the enclosing pack. The buttons reach the panel through their brains. "Use" runs the use
 * command; "Cancel" first empties the editor and then runs cancel. Both then give the keys back to
 * the root panel. `set_text` and `text` carry the subtitle text in and out for the controller.
 */
#include "operator/panels/edit_panel.h"

#include "widgets/body_pack.h"
#include "widgets/skin.h"

EditPanel::EditPanel(const PanelContext& ctx)
    : ControlPanel("EDIT", ctx.skin, 0, 0), commands_(ctx.edit), focus_root_(ctx.focus_root) {
    outer = new BodyPack(true);
    outer->flags = BP_CROSS_FILL;
    outer->spacing = 5;
    button_column = new BodyPack(false);
    button_column->flags = BP_CROSS_FILL | BP_SPREAD;
    button_column->spacing = 10;
    use = new LumoButton(0, 0, tr(ctx, "Use"));
    cancel = new LumoButton(0, 0, tr(ctx, "Cancel"));
    // Closing the button column here puts the editor frame beside it inside `outer`.
    button_column->end();
    editor_frame = new BodyPack(true);
    editor_frame->flags = BP_CROSS_FILL;
    editor_frame->margin_left = editor_frame->margin_right = editor_frame->margin_top =
        editor_frame->margin_bottom = 2;
    editor = new Fl_Multiline_Input(0, 0, 150, 60);
    editor_frame->end();
    outer->end();
    end();
    resizable(nullptr);
    set_widget_brain(editor, new MLInputBrain(editor, 20, 4));
    editor->cursor_color(255);
    editor->tooltip(tr(ctx,
                       "Edit the subtitle text here\nand press \"Use\" when done\nor \"Cancel\" to "
                       "discard your changes.\nAn empty line splits the subtitle in two.\n"));
    use->tooltip(tr(ctx, "Apply the edited text to the subtitle."));
    cancel->tooltip(tr(ctx, "Discard all changes and stop editing."));
    // Both buttons share one callback, which tells them apart by pointer.
    for (LumoButton* b : {use, cancel}) {
        link_brain_panel(b, this);
        b->visible_focus(0);
        b->callback(button_cb);
        if (skin && skin->book) skin->book->attach(STYLE_EDIT_BUTTON, b);
    }
    if (skin && skin->book) {
        skin->book->attach(STYLE_TEXT_INPUT, editor);
        skin->book->attach(STYLE_BUTTON_ROW, editor_frame);
    }
    relayout();
    restyle();
}

void EditPanel::button_cb(Fl_Widget* w, void*) {
    auto* p = static_cast<EditPanel*>(brain_panel(w));
    if (!p) return;
    // The focus call is copied before any command runs, so it is still usable after the command.
    const std::function<void()> focus = p->focus_root_;
    if (w == p->use) {
        if (p->commands_.use) p->commands_.use();
    } else {
        // Cancel discards the edited text before the cancel command runs.
        p->set_text(nullptr);
        if (p->commands_.cancel) p->commands_.cancel();
    }
    if (focus) focus();
}

void EditPanel::set_text(const char* t) {
    // Null becomes an empty string; `position(0, 0)` puts both the cursor and the mark at the
    // start.
    editor->value(t ? t : "");
    editor->position(0, 0);
}

std::string EditPanel::text() const {
    const char* v = editor->value();
    // A null value is returned as an empty string.
    return v ? v : "";
}

void EditPanel::relayout() {
    // The outer pack fills the panel's whole box and places everything inside it.
    outer->resize(x(), y(), w(), h());
}

bool EditPanel::preferred_size(int* w, int* h) {
    // The preferred size is whatever the outer pack measures.
    int pw = 0, ph = 0;
    widget_preferred_size(outer, pw, ph);
    *w = pw;
    *h = ph;
    return true;
}
