/*
 * Edits the text settings of one bound `FontPanelCfg`: size, border, colour and font. An optional
 * colour chooser and an optional font list are toggled by the Color and Font buttons, and each
 * toggle rebuilds the grid. The border is shown in percent of a reference height once that height
 * is known, and in pixels before. The spinners, chooser and font list carry the panel as callback
 * data, while the buttons reach it through their brains. Value changes go straight to the target's
 * setters; button presses run commands and then give the keys back to the root panel.
 */
#include "operator/panels/font_panel.h"

#include <FL/Fl.H>

#include "operator/panels/candy_panel.h"
#include "operator/panels/panel_tree.h"
#include "operator/settings/prefs.h"
#include "widgets/skin.h"

int FontPanel::border_shown(int border_px, int reference_height) {
    if (reference_height <= 0) return border_px;
    // Pixels become a truncated percent of the height, computed in `long long`: 12 px of 480 gives
    // 1200 / 480 = 2.
    return static_cast<int>(static_cast<long long>(border_px) * 100 / reference_height);
}

int FontPanel::border_written(double value, int reference_height) {
    // Percent becomes pixels again with truncation: 2 of 480 gives 9, so a round trip can change
    // the stored value.
    if (reference_height <= 0) return static_cast<int>(value);
    return static_cast<int>(reference_height * value / 100);
}

void FontPanel::color_channels(Fl_Color c, double& r, double& g, double& b) {
    // A palette index names no colour of its own here.
    if (c < 256) c = 0xFFFFFF00;
    // Unpacks the 0xRRGGBB00 layout: a palette index (below 256) is shown as white.
    r = ((c >> 24) & 0xFF) / 255.0;
    g = ((c >> 16) & 0xFF) / 255.0;
    b = ((c >> 8) & 0xFF) / 255.0;
}

FontPanel::FontPanel(const PanelContext& ctx, FontPanelCfg* bound)
    : ControlPanel("FONT", ctx.skin, 0, 0),
      target(bound),
      commands_(ctx.font),
      focus_root_(ctx.focus_root),
      unit_(ctx.prefs ? ctx.prefs->ui_font_size : 16) {
    size = new Fl_Spinner(0, 0, 0, 0, tr(ctx, "Size: "));
    border = new Fl_Spinner(0, 0, 0, 0, tr(ctx, "Border: "));
    test = new LumoButton(0, 0, tr(ctx, "Test"));
    color = new LumoButton(0, 0, tr(ctx, "Color"));
    font = new LumoButton(0, 0, tr(ctx, "Font"));
    close = new LumoButton(0, 0, nullptr);
    chooser = new lumo::Fl_Color_Chooser();
    fonts = new FontChooser();
    end();
    resizable(nullptr);
    // Both spinners take whole numbers in steps of 1, with the label to the left.
    for (Fl_Spinner* s : {size, border}) {
        s->format("%.0f");
        s->type(FL_INT_INPUT);
        s->step(1);
        s->align(FL_ALIGN_LEFT);
    }
    // Size is kept between 8 and 1000; the border's maximum is set by `show_border`.
    size->minimum(8);
    size->maximum(1000);
    border->minimum(0);
    // Loads the target's size, border and colour into the controls.
    set_target(target);
    // Both choosers start hidden.
    chooser->hide();
    fonts->hide();
    // These widgets receive the panel directly as their callback data.
    for (Fl_Widget* w : {static_cast<Fl_Widget*>(size), static_cast<Fl_Widget*>(border),
                         static_cast<Fl_Widget*>(chooser), static_cast<Fl_Widget*>(fonts)})
        w->callback(widget_cb, this);
    for (LumoButton* b : {test, color, font, close}) {
        link_brain_panel(b, this);
        b->callback(button_cb);
        b->visible_focus(0);
    }
    if (skin && skin->book) {
        skin->book->attach(STYLE_FONT_LIST, fonts);
        for (Fl_Widget* w : {static_cast<Fl_Widget*>(size), static_cast<Fl_Widget*>(border),
                             static_cast<Fl_Widget*>(color), static_cast<Fl_Widget*>(font),
                             static_cast<Fl_Widget*>(test)})
            skin->book->attach(STYLE_FONT_BUTTON, w);
        skin->book->attach(STYLE_FONT_CLOSE, close);
    }
    add_grid();
    relayout();
    restyle();
}

void FontPanel::add_grid() {
    // `a` is the column count without the font list (13 when the colour chooser shows, otherwise
    // 9), and `c` adds 6 for the list. With both shown, a = 13 and c = 19, and the list takes
    // columns 12-17.
    const int a = (choosers & COLOR_SHOWN) ? 13 : 9;
    const int c = (choosers & FONT_SHOWN) ? a + 6 : a;
    auto cell = [&](Fl_Widget* w, int col, int row, int colspan, int rowspan) {
        layout.add_cell(w, col, row, colspan, rowspan, c, 3, 10, 4, 0, 0, 1, 1, 0, 8, 10, 2);
    };
    cell(test, 0, 0, 3, 1);
    cell(color, 0, 1, 3, 1);
    cell(font, 0, 2, 3, 1);
    cell(size, 6, 1, 2, 1);
    cell(border, 6, 2, 2, 1);
    if (choosers & COLOR_SHOWN) cell(chooser, 8, 0, 4, 3);
    if (choosers & FONT_SHOWN) cell(fonts, a - 1, 0, 6, 3);
    layout.add(close, -21, 0, 1, 0, 0, 0, 0, 0, 21, 21);
}

void FontPanel::set_target(FontPanelCfg* cfg) {
    target = cfg;
    // The height known so far belongs to the title bound before.
    reference_height = 0;
    show_border();
    // With no target the controls keep their previous values.
    if (!target) return;
    size->value(*target->size);
    double r = 1, g = 1, b = 1;
    color_channels(*target->color, r, g, b);
    chooser->rgb(r, g, b);
}

void FontPanel::set_reference_height(int pixels) {
    // Non-positive heights are ignored, and the previous height stays.
    if (pixels <= 0) return;
    reference_height = pixels;
    show_border();
}

void FontPanel::show_border() {
    // In percent up to 99; in pixels a wider border must not wrap round to 0 at the next step.
    border->maximum(reference_height > 0 ? 99 : 1000);
    // The value shown follows the unit just chosen.
    if (target) border->value(border_shown(*target->border, reference_height));
}

void FontPanel::set_choosers(bool color_shown, bool font_shown) {
    choosers = (color_shown ? COLOR_SHOWN : 0) | (font_shown ? FONT_SHOWN : 0);
    // The grid's column count depends on `choosers`, so the cells are rebuilt rather than moved.
    layout.clear();
    add_grid();
    relayout();
    if (choosers & COLOR_SHOWN)
        chooser->show();
    else
        chooser->hide();
    if (choosers & FONT_SHOWN)
        fonts->show();
    else
        fonts->hide();
}

void FontPanel::button_cb(Fl_Widget* w, void*) {
    // A button's user data is its brain, which knows the panel.
    if (auto* p = static_cast<FontPanel*>(brain_panel(w))) p->changed(w);
}

void FontPanel::widget_cb(Fl_Widget* w, void* data) {
    static_cast<FontPanel*>(data)->changed(w);
}

void FontPanel::changed(Fl_Widget* w) {
    FontPanel* p = this;
    const FontCommands c = p->commands_;
    const std::function<void()> focus = p->focus_root_;
    FontPanelCfg* t = p->target;
    // Value widgets return early: they update the target and do not move the keys.
    if (w == p->size) {
        if (t) t->set_size(static_cast<int>(p->size->value()));
        return;
    } else if (w == p->border) {
        // The spinner value is turned back into pixels before it is stored.
        if (t) t->set_border(border_written(p->border->value(), p->reference_height));
        return;
    } else if (w == p->chooser) {
        if (t)
            t->set_color(
                CandyPanel::chooser_color(p->chooser->r(), p->chooser->g(), p->chooser->b()));
        return;
    } else if (w == p->fonts) {
        const int line = p->fonts->value();
        if (line > 0 && t) t->set_font(line - 1);
        return;
    } else if (w == p->color || w == p->font) {
        // The pressed button flips its own flag and keeps the other. Color with both off gives
        // colour shown and font off; Font then flips only the font flag.
        const bool flip_color = w == p->color;
        p->set_choosers(((p->choosers & COLOR_SHOWN) != 0) != flip_color,
                        ((p->choosers & FONT_SHOWN) != 0) != !flip_color);
        // The panel's width has changed, so the dashboard lays out again.
        if (c.relayout_dash) c.relayout_dash();
    } else if (w == p->test) {
        if (c.test) c.test();
    } else if (w == p->close) {
        if (c.close) c.close();
    }
    if (focus) focus();
}

void FontPanel::relayout() {
    layout.layout_from(this);
}

bool FontPanel::preferred_size(int* w, int* h) {
    // Width in thirds of 6 units: k is 8, 12, 14 or 18 as the choosers show. With unit 16 and both
    // shown, 6 * 16 * 18 / 3 = 576 wide and 96 high.
    int k = 8;
    if (choosers == COLOR_SHOWN)
        k = 12;
    else if (choosers == FONT_SHOWN)
        k = 14;
    else if (choosers == (COLOR_SHOWN | FONT_SHOWN))
        k = 18;
    *w = 6 * unit_ * k / 3;
    *h = 6 * unit_;
    return true;
}
