/*
 * Builds the clicking panel's five buttons from one table that gives each one its command,
 * tooltip, style and cell. CommandBinder ties each button to its command, with ctx.focus_root as
 * the step run after it. unit_ is fixed at construction from the preferences' font size, 16 when
 * there are none, and sets the preferred size.
 */
#include "operator/panels/sub_click_panel.h"

#include "operator/settings/prefs.h"
#include "widgets/skin.h"

SubClickPanel::SubClickPanel(const PanelContext& ctx)
    : ControlPanel("SUBCLICK", ctx.skin, 0, 0), unit_(ctx.prefs ? ctx.prefs->ui_font_size : 16) {
    show_next = new LumoButtonT<Fl_Button>(0, 0, tr(ctx, "Show\nNext"));
    up = new LumoButtonT<Fl_Repeat_Button>();
    down = new LumoButtonT<Fl_Repeat_Button>();
    clear = new LumoButtonT<Fl_Button>(0, 0, tr(ctx, "Clear\nScreen"));
    mark = new LumoButtonT<Fl_Button>(0, 0, tr(ctx, "* Mark"));
    end();
    resizable(nullptr);

    // Set before any button is bound.
    binder_.after = ctx.focus_root;
    const ClickCommands& c = ctx.click;
    // On the 5-column, 6-row grid: up and down split column 0, Show Next fills columns 1 and 2 at
    // full height, and Mark (rows 0 and 1) sits over Clear (rows 2 to 5) in columns 3 and 4.
    const struct {
        Fl_Button* button;
        const std::function<void()>& command;
        const char* tip;
        int style;
        int col, row, colspan, rowspan;
    } buttons[] = {
        {show_next, c.show_next,
         "Display the next subtitle or a blank screen\ndepending on whether \"Spaces\" are "
         "checked.",
         STYLE_SHOW_NEXT, 1, 0, 2, 6},
        {up, c.browse_up, "Browse subtitles up without displaying any.", STYLE_UP_BUTTON, 0, 0, 1,
         3},
        {down, c.browse_down, "Browse subtitles down without displaying any.", STYLE_DOWN_BUTTON, 0,
         3, 1, 3},
        {clear, c.clear_screen, "Clear the subtitle view.", STYLE_GREEN_BUTTON, 3, 2, 2, 4},
        {mark, c.mark, "Mark the currently displayed subtitle\nwith an asterisk (*).",
         STYLE_YELLOW_BUTTON, 3, 0, 2, 2},
    };
    for (const auto& b : buttons) {
        b.button->tooltip(tr(ctx, b.tip));
        b.button->visible_focus(0);
        binder_.bind(b.button, b.command);
        layout.add_cell(b.button, b.col, b.row, b.colspan, b.rowspan, 5, 6, 5, 0, 0, 0, 1, 1, 0, 0,
                        10, 10);
        if (skin && skin->book) skin->book->attach(b.style, b.button);
    }
    relayout();
    restyle();
}

void SubClickPanel::relayout() {
    layout.layout_from(this);
}

bool SubClickPanel::preferred_size(int* w, int* h) {
    *w = 18 * unit_;
    *h = 6 * unit_;
    return true;
}
