/*
 * Runs the colour panel: eight palette-slot buttons, a colour chooser, a mode button, and the
 * Reset, Load, Save and close buttons placed on one grid. Every button is linked to the panel
 * through its brain, so one static callback finds the panel and dispatches by widget. Selecting a
 * slot loads that slot's stored colour from the prefs into the chooser. Moving the chooser writes
 * the colour back into the selected slot and reports it through `color_changed`. The mode cycles
 * through `MODES` values kept in the prefs, and after most presses the keys go back to the root
 * panel.
 */
#include "operator/panels/candy_panel.h"

#include <FL/Fl.H>

#include "operator/settings/prefs.h"
#include "widgets/skin.h"

namespace {

const char* const kMarks[8] = {"*", "@", "+", "-", "()", "~", "^", "`"};

}  // namespace

// The second modulo keeps the result non-negative, since `%` keeps the dividend's sign: -1 gives
// -1 % 4 = -1, then (-1 + 4) % 4 = 3, and 6 gives 2.
int CandyPanel::mode_from_setting(int stored) {
    return ((stored % MODES) + MODES) % MODES;
}

Fl_Color CandyPanel::chooser_color(double r, double g, double b) {
    // Truncates `v` * 255 and clamps it to 0..255: 0.5 gives 127, 1.2 gives 306 and so 255, and
    // -0.1 gives -25 and so 0.
    auto byte = [](double v) {
        const int i = static_cast<int>(v * 255);
        return static_cast<Fl_Color>(i < 0 ? 0 : i > 255 ? 255 : i);
    };
    // The channels fill the top three bytes and leave the low byte 0: r 1, g 0.5, b 0 gives
    // 0xFF7F0000.
    return (byte(r) << 24) | (byte(g) << 16) | (byte(b) << 8);
}

void CandyPanel::color_channels(Fl_Color c, double& r, double& g, double& b) {
    uchar rr = 0, gg = 0, bb = 0;
    Fl::get_color(c, rr, gg, bb);  // an index < 256 through the map, else its bytes
    // Bytes become the 0..1 channels that `chooser->rgb` takes.
    r = rr / 255.0;
    g = gg / 255.0;
    b = bb / 255.0;
}

CandyPanel::CandyPanel(const PanelContext& ctx)
    : ControlPanel("FONT", ctx.skin, 0, 0),
      commands_(ctx.candy),
      focus_root_(ctx.focus_root),
      prefs_(ctx.prefs),
      unit_(ctx.prefs ? ctx.prefs->ui_font_size : 16) {
    // Each slot button carries its index, which `button_cb` uses to select it.
    for (int i = 0; i < 8; ++i) colors[i] = new CandyColorButton(i, kMarks[i]);
    mode_button = new LumoButton(0, 0, nullptr);
    reset = new LumoButton(0, 0, tr(ctx, "Reset"));
    close = new LumoButton(0, 0, nullptr);
    load = new LumoButton(0, 0, tr(ctx, "Load"));
    save = new LumoButton(0, 0, tr(ctx, "Save"));
    chooser = new lumo::Fl_Color_Chooser();
    // Closes the group opened by the `ControlPanel` constructor; with no resizable child the group
    // does not stretch the children, and `relayout` places them instead.
    end();
    resizable(nullptr);
    // `mode_labels` is indexed by `mode`, so these four entries must stay in mode order and match
    // `MODES`.
    for (const char* m : {"Off", "On", "Auto", "#@@*+-"}) mode_labels.emplace_back(tr(ctx, m));
    // The stored setting is normalised first so that it always indexes `mode_labels` within range.
    mode = mode_from_setting(prefs_ ? prefs_->use_candy_colors : 0);
    // The button keeps this pointer rather than a copy, so `mode_labels` must not change while the
    // panel lives.
    mode_button->label(mode_labels[mode].c_str());
    for (LumoButton* b : {mode_button, reset, load, save, close}) {
        // Linking lets `brain_panel(w)` return this panel in `button_cb`; turning off visible
        // focus keeps the buttons from taking the keyboard.
        link_brain_panel(b, this);
        b->callback(button_cb);
        b->visible_focus(0);
    }
    chooser->callback(chooser_cb, this);
    // Without a style book the buttons keep their default look.
    if (skin && skin->book) {
        for (LumoButton* b : {mode_button, reset, load, save})
            skin->book->attach(STYLE_CANDY_BUTTON, b);
        skin->book->attach(STYLE_CANDY_CLOSE, close);
    }
    for (CandyColorButton* b : colors) {
        link_brain_panel(b, this);
        b->callback(button_cb);
        b->visible_focus(0);
        // Applied, not attached: restyling keeps the selected button's frameless look.
        if (skin) skin->candy_button->apply(b);
    }
    // `selected` is already 0, so `select_color(0)` skips restyling a previous button and only
    // marks slot 0 and loads its colour.
    selected = 0;
    select_color(0);
    // Reset takes columns 0-1 and the mode button columns 2-3 of row 0; the chooser takes columns
    // 4-7 over all three rows, and Load and Save take columns 8-10.
    layout.add_cell(reset, 0, 0, 2, 1, 11, 3, 4, 4, 0, 0, 1, 1, 4, 4, 4, 4);
    layout.add_cell(mode_button, 2, 0, 2, 1, 11, 3, 4, 4, 0, 0, 1, 1, 4, 4, 4, 4);
    // Slots fill rows 1 and 2, four to a row: slot 5 goes to column 1 of row 2.
    for (int i = 0; i < 8; ++i)
        layout.add_cell(colors[i], i % 4, 1 + i / 4, 1, 1, 11, 3, 4, 4, 0, 0, 1, 1, 4, 4, 4, 4);
    layout.add_cell(chooser, 4, 0, 4, 3, 11, 3, 4, 4, 0, 0, 1, 1, 4, 4, 4, 4);
    layout.add_cell(load, 8, 0, 3, 1, 11, 3, 4, 4, 0, 0, 1, 1, 4, 4, 25, 4);
    layout.add_cell(save, 8, 1, 3, 1, 11, 3, 4, 4, 0, 0, 1, 1, 4, 4, 25, 4);
    layout.add(close, -21, 0, 1, 0, 0, 0, 0, 0, 21, 21);
    // Places the children before the styles are applied.
    relayout();
    restyle();
}

void CandyPanel::button_cb(Fl_Widget* w, void*) {
    // A button's user data is its brain, so the panel comes from `brain_panel` and not from
    // `data`.
    auto* p = static_cast<CandyPanel*>(brain_panel(w));
    if (!p) return;
    const CandyCommands& c = p->commands_;
    // Slot buttons are told apart by type, because there are eight of them.
    if (auto* cb = dynamic_cast<CandyColorButton*>(w)) {
        p->select_color(cb->index);
    } else if (w == p->mode_button) {
        p->next_mode();
    } else if (w == p->reset) {
        if (c.reset) c.reset();
        // Reselecting the current slot reloads the chooser from the slot's stored colour, which
        // the command may have changed.
        p->select_color(p->selected);
    } else if (w == p->load) {
        if (c.load) c.load();
        p->select_color(p->selected);
    } else if (w == p->save) {
        if (c.save) c.save();
    } else if (w == p->close) {
        // The close command and the focus call are copied to locals, and `p` is not used after the
        // command runs.
        const std::function<void()> run = c.close;
        const std::function<void()> focus = p->focus_root_;
        if (run) run();
        if (focus) focus();
        return;
    }
    // Every path except close ends here and gives the keys back to the root panel.
    if (p->focus_root_) p->focus_root_();
}

void CandyPanel::chooser_cb(Fl_Widget*, void* data) {
    static_cast<CandyPanel*>(data)->chooser_changed();
}

void CandyPanel::chooser_changed() {
    // Does nothing when the slot is out of range or there are no prefs, so nothing is stored and
    // nothing is reported.
    if (selected < 0 || selected >= 8 || !prefs_) return;
    const Fl_Color c = chooser_color(chooser->r(), chooser->g(), chooser->b());
    prefs_->candy_colors[selected] = c;
    if (commands_.color_changed) commands_.color_changed(selected, c);
}

void CandyPanel::select_color(int i) {
    // The index is wrapped into 0..7: -1 gives 7 and 9 gives 1.
    const int index = ((i % 8) + 8) % 8;
    if (index != selected) {
        // The skin's look is applied again to the button that was selected, undoing its frameless
        // box.
        if (skin) skin->candy_button->apply(colors[selected]);
        colors[selected]->redraw();
    }
    // The selected slot is shown by its frameless box.
    colors[index]->box(FL_NO_BOX);
    colors[index]->redraw();
    selected = index;
    // Without prefs the chooser shows white.
    double r = 1, g = 1, b = 1;
    if (prefs_) color_channels(prefs_->candy_colors[index], r, g, b);
    chooser->rgb(r, g, b);
}

void CandyPanel::next_mode() {
    // Cycles 0, 1, 2, 3 and back to 0, then updates the label, the stored setting and the
    // listeners.
    mode = (mode + 1) % MODES;
    mode_button->label(mode_labels[mode].c_str());
    if (prefs_) prefs_->use_candy_colors = mode;
    if (commands_.mode_changed) commands_.mode_changed();
    redraw();
}

void CandyPanel::relayout() {
    layout.layout_from(this);
}

// The panel is 33 units wide and 6 high; with the default unit of 16 that is 528 by 96 pixels.
bool CandyPanel::preferred_size(int* w, int* h) {
    *w = 33 * unit_;
    *h = 6 * unit_;
    return true;
}
