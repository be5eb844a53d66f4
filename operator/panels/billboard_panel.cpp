/*
 * Builds the billboard's control panel: checks for the separate subtitle window, its fullscreen
 * mode and title-on-top, plus a close button. Each widget is bound to a command from the context,
 * and the checks start from the saved settings.
 */
#include "operator/panels/billboard_panel.h"

#include "operator/settings/prefs.h"
#include "widgets/skin.h"

BillboardPanel::BillboardPanel(const PanelContext& ctx)
    : ControlPanel("FONT", ctx.skin, 0, 0),
      prefs_(ctx.prefs),
      unit_(ctx.prefs ? ctx.prefs->ui_font_size : 16) {
    close = new LumoButtonT<Fl_Button>(0, 0, nullptr);
    projector = new Fl_Check_Button(0, 0, 80, 34, tr(ctx, "Projector"));
    fullscreen = new Fl_Check_Button(0, 0, 80, 34, tr(ctx, "Fullscreen"));
    on_top = new Fl_Check_Button(0, 0, 80, 34, tr(ctx, "On Top"));
    end();
    resizable(nullptr);

    binder_.after = ctx.focus_root;
    const BillboardCommands& c = ctx.billboard;
    binder_.bind(close, c.close_panel);
    binder_.bind_value(projector, c.projector);
    // Without a fullscreen command the check is greyed out. When the command returns false, the
    // check is unticked again, so it never shows a mode that was refused.
    if (c.fullscreen) {
        binder_.bind_value(fullscreen, [this, f = c.fullscreen](bool on) {
            if (!f(on)) fullscreen->value(0);
        });
    } else {
        fullscreen->deactivate();
    }
    binder_.bind_value(on_top, c.on_top);
    sync_from_prefs();
    projector->tooltip(tr(ctx, "Open a separate subtitle window."));
    fullscreen->tooltip(tr(ctx, "Make the separate subtitle window fullscreen."));
    on_top->tooltip(tr(ctx, "Put the title at the top\nof the separate subtitle window."));
    Fl_Widget* checks[] = {projector, fullscreen, on_top};
    for (Fl_Widget* w : checks) w->visible_focus(0);
    close->visible_focus(0);
    if (skin && skin->book) {
        skin->book->attach(STYLE_BILLBOARD_CLOSE, close);
        for (Fl_Widget* w : checks) skin->book->attach(STYLE_BILLBOARD_CHECK, w);
    }
    for (int i = 0; i < 3; ++i)
        layout.add_cell(checks[i], 0, i, 8, 1, 9, 3, 10, 4, 0, 0, 1, 1, 0, 8, 10, 2);
    layout.add(close, -21, 0, 1, 0, 0, 0, 0, 0, 21, 21);
    relayout();
    restyle();
}

void BillboardPanel::sync_from_prefs() {
    // Without prefs the checks keep their initial values.
    if (!prefs_) return;
    projector->value(prefs_->bb_visible != 0);
    fullscreen->value(prefs_->bb_fullscreen != 0);
    on_top->value(prefs_->bb_ontop != 0);
}

void BillboardPanel::relayout() {
    layout.layout_from(this);
}

// With unit 16: 96 high and 96 * 8 / 3 = 256 wide.
bool BillboardPanel::preferred_size(int* w, int* h) {
    *h = 6 * unit_;
    *w = *h * 8 / 3;
    return true;
}
