/*
 * Holds two panels. LangSwitch is a column of radio buttons, one per language in the table, that
 * calls set_language with the clicked index. OptionsPanel holds On Top and Fullscreen checkboxes,
 * a close button and a LangSwitch, laid out in a SimpLE grid. The checkboxes start from prefs, and
 * each click on one of the three runs its command and then the focus-root action.
 */
#include "operator/panels/options_panel.h"

#include <algorithm>

#include "operator/settings/lang_table.h"
#include "operator/settings/prefs.h"
#include "widgets/skin.h"

// Leaves 4 px around and between buttons, matching relayout. For example, sizes (60,20), (70,20)
// and (50,20) give 78 by 76, and no languages give 8 by 8.
void LangSwitch::measure(const std::vector<std::pair<int, int>>& sizes, int& w, int& h) {
    int widest = 0, sum = 0;
    for (const auto& s : sizes) {
        widest = std::max(widest, s.first);
        sum += s.second;
    }
    w = widest + 8;
    h = sum + (sizes.empty() ? 0 : 4 * (static_cast<int>(sizes.size()) - 1)) + 8;
}

LangSwitch::LangSwitch(const PanelContext& ctx)
    : ControlPanel("LANGSWITCH", ctx.skin, 0, 0), set_language_(ctx.options.set_language) {
    const int count = ctx.lang ? ctx.lang->language_count() : 0;
    for (int i = 0; i < count; ++i) {
        auto* b = new Fl_Radio_Light_Button(0, 0, 0, 0, ctx.lang->names()[i]);
        if (skin) skin->language_button->apply(b);
        b->value(0);
        b->callback(button_cb, this);
        b->visible_focus(0);
        int lw = 0, lh = 0;
        b->measure_label(lw, lh);
        // Each button is 10 px wider than its label and as tall as it.
        b->size(lw + 10, lh);
        buttons.push_back(b);
    }
    end();
    resizable(nullptr);
    const int current = ctx.lang ? ctx.lang->current() : 0;
    // Marks the current language; a current index out of range leaves every button off.
    if (current >= 0 && current < count) buttons[current]->value(1);
    relayout();
}

void LangSwitch::button_cb(Fl_Widget* w, void* data) {
    auto* s = static_cast<LangSwitch*>(data);
    const auto it = std::find(s->buttons.begin(), s->buttons.end(), w);
    if (it == s->buttons.end() || !s->set_language_) return;
    // The switch goes with the interface it rebuilds: copy what runs.
    const std::function<void(int)> run = s->set_language_;
    run(static_cast<int>(it - s->buttons.begin()));
}

void LangSwitch::relayout() {
    int y = this->y() + 4;
    for (Fl_Radio_Light_Button* b : buttons) {
        b->position(x() + 4, y);
        y += b->h() + 4;
    }
}

bool LangSwitch::preferred_size(int* w, int* h) {
    std::vector<std::pair<int, int>> sizes;
    for (Fl_Radio_Light_Button* b : buttons) sizes.emplace_back(b->w(), b->h());
    measure(sizes, *w, *h);
    return true;
}

OptionsPanel::OptionsPanel(const PanelContext& ctx)
    : ControlPanel("OPTIONS", ctx.skin, 0, 0),
      commands_(ctx.options),
      focus_root_(ctx.focus_root),
      prefs_(ctx.prefs),
      unit_(ctx.prefs ? ctx.prefs->ui_font_size : 16) {
    on_top = new Fl_Check_Button(0, 0, 0, 0, tr(ctx, "On Top"));
    fullscreen = new Fl_Check_Button(0, 0, 0, 0, tr(ctx, "Fullscreen"));
    close = new Fl_Button(0, 0, 0, 0);
    languages = new LangSwitch(ctx);
    end();
    resizable(nullptr);
    sync_from_prefs();
    layout.add_cell(on_top, 0, 0, 6, 1, 10, 3, 10, 10, 0, 0, 1, 1, 25, 8, 30, 2);
    layout.add_cell(fullscreen, 0, 1, 6, 1, 10, 3, 10, 10, 0, 0, 1, 1, 25, 8, 30, 2);
    layout.add_cell(languages, 6, 0, 4, 3, 10, 3, 10, 10, 0, 0, 1, 1, 25, 20, 0, 2);
    layout.add(close, -21, 0, 1, 0, 0, 0, 0, 0, 21, 21);
    for (Fl_Widget* w : {static_cast<Fl_Widget*>(on_top), static_cast<Fl_Widget*>(fullscreen),
                         static_cast<Fl_Widget*>(close)}) {
        w->callback(widget_cb, this);
        w->visible_focus(0);
    }
    if (skin && skin->book) {
        skin->book->attach(STYLE_OPTIONS_CHECK, on_top);
        skin->book->attach(STYLE_OPTIONS_CHECK, fullscreen);
        skin->book->attach(STYLE_OPTIONS_CLOSE, close);
        skin->book->attach(STYLE_PANEL_BACKGROUND, languages);
    }
    restyle();
    relayout();
}

void OptionsPanel::sync_from_prefs() {
    if (!prefs_) return;
    on_top->value(prefs_->on_top ? 1 : 0);
    fullscreen->value(prefs_->fullscreen ? 1 : 0);
}

void OptionsPanel::widget_cb(Fl_Widget* w, void* data) {
    auto* p = static_cast<OptionsPanel*>(data);
    // The commands and the focus action are copied first, and after a command runs only these
    // local copies are used, not p.
    const OptionsCommands c = p->commands_;
    const std::function<void()> focus = p->focus_root_;
    if (w == p->on_top) {
        const int on = p->on_top->value() ? 1 : 0;
        // On Top goes through prefs: its command runs only when the box differs from the stored
        // value, and nothing happens without prefs. Fullscreen is handed straight to its command.
        if (p->prefs_ && on != p->prefs_->on_top) {
            p->prefs_->on_top = on;
            if (c.on_top_changed) c.on_top_changed();
        }
    } else if (w == p->fullscreen) {
        if (c.fullscreen) c.fullscreen(p->fullscreen->value() != 0);
    } else if (w == p->close) {
        if (c.close) c.close();
    }
    if (focus) focus();
}

void OptionsPanel::relayout() {
    layout.layout_from(this);
}

bool OptionsPanel::preferred_size(int* w, int* h) {
    *w = 24 * unit_;
    *h = 6 * unit_;
    return true;
}
