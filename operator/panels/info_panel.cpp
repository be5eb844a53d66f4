/*
 * Builds three buttons stacked in one SimpLE column, each bound through binder_ to an action of
 * the context's info commands and styled as grey buttons, with a fixed preferred size scaled from
 * the UI font size.
 */
#include "operator/panels/info_panel.h"

#include "operator/settings/prefs.h"
#include "widgets/skin.h"

InfoPanel::InfoPanel(const PanelContext& ctx)
    : ControlPanel("INFO", ctx.skin, 0, 0), unit_(ctx.prefs ? ctx.prefs->ui_font_size : 16) {
    controls = new LumoButtonT<Fl_Button>(0, 0, tr(ctx, "Controls"));
    about = new LumoButtonT<Fl_Button>(0, 0, tr(ctx, "About"));
    candy = new LumoButtonT<Fl_Button>(80, 34, tr(ctx, "  *@@+-"));
    end();
    resizable(nullptr);
    binder_.after = ctx.focus_root;
    binder_.bind(controls, ctx.info.keyboard_help);
    binder_.bind(about, ctx.info.about);
    binder_.bind(candy, ctx.info.candy_panel);
    controls->tooltip(tr(ctx, "Show keyboard shortcuts."));
    about->tooltip(tr(ctx, "Show information about this program."));
    candy->tooltip(tr(ctx, "Show settings for colored subtitles."));
    Fl_Widget* const column[] = {controls, about, candy, nullptr};
    for (int i = 0; column[i]; ++i) {
        column[i]->visible_focus(0);
        if (skin && skin->book) skin->book->attach(STYLE_GREY_BUTTON, column[i]);
    }
    // candy also gets the grey check style, attached after the grey button style.
    if (skin && skin->book) skin->book->attach(STYLE_GREY_CHECK, candy);
    layout.add_column(column, 0, 0, 1, 1);
    relayout();
    restyle();
}

void InfoPanel::relayout() {
    layout.layout_from(this);
}

bool InfoPanel::preferred_size(int* w, int* h) {
    *w = 18 * unit_ / 2;
    *h = 6 * unit_;
    return true;
}
