/*
 * Builds the timed player's panel and connects both ways: its buttons call the AutoPlayer and the
 * optional PlayerPanelOps, while the player drives the display back through the PlayerView
 * overrides once the panel has registered as its view. Two SimpLE layouts are filled once in the
 * constructor, narrow_ on 16 columns and wide_ on 21, and speed_controls_shown picks which one
 * relayout applies. A shift puts its amount in the time display, and the hold counter keeps it
 * there over the next two time updates while time_text keeps tracking the clock underneath.
 */
#include "operator/panels/player_panel.h"

#include <FL/Fl.H>

#include <cstdio>

#include "model/subtitle.h"
#include "operator/panels/panel_context.h"
#include "operator/panels/panel_unit.h"
#include "operator/player/auto_player.h"
#include "operator/player/player_state_rules.h"
#include "operator/settings/lang_table.h"
#include "widgets/skin.h"

namespace {

// Every button is created between the panel's construction and its end(), so its parent is the
// panel and the cast holds; a button moved into a subgroup would break every callback here.
PlayerPanel* panel_of(Fl_Widget* w) {
    return static_cast<PlayerPanel*>(w->parent());
}

void play_cb(Fl_Widget* w, void*) {
    PlayerPanel* p = panel_of(w);
    if (p->player) p->player->toggle_play();
}

// step is -1 for up and +1 for down. Without ops nothing happens, and focus is not taken back
// either.
void browse(Fl_Widget* w, int step) {
    PlayerPanel* p = panel_of(w);
    if (!p->ops) return;
    p->ops->move_cursor(step);
    p->focus_root();
}

void browse_up_cb(Fl_Widget* w, void*) {
    browse(w, -1);
}

void browse_down_cb(Fl_Widget* w, void*) {
    browse(w, +1);
}

void manual_cb(Fl_Widget* w, void*) {
    PlayerPanel* p = panel_of(w);
    if (p->ops) p->ops->toggle_clicking_panel();
}

// The row is laid out again because preferred_size gives a different width once the speed controls
// show.
void speed_toggle_cb(Fl_Widget* w, void*) {
    PlayerPanel* p = panel_of(w);
    p->speed_controls_shown = !p->speed_controls_shown;
    p->update_speed_controls(true);
}

// Focus goes back to the root so that keys do not stay in the spinner's text field.
void speed_cb(Fl_Widget* w, void*) {
    PlayerPanel* p = panel_of(w);
    if (p->player) p->player->set_speed(false, true, p->speed->value());
    p->focus_root();
}

// Sets both the spinner and the player to 1.0; unlike speed_cb, keyboard focus is left where it
// was.
void speed_reset_cb(Fl_Widget* w, void*) {
    PlayerPanel* p = panel_of(w);
    p->speed->value(1.0);
    p->speed->redraw();
    if (p->player) p->player->set_speed(false, true, 1.0);
}

void attach(Skin* skin, int id, Fl_Widget* w) {
    if (skin && skin->book) skin->book->attach(id, w);
}

void apply(const WidgetStyle* style, Fl_Widget* w) {
    if (style) style->apply(w);
    w->redraw();
}

// Only the cell position, spans and grid width vary between calls; all other layout arguments are
// shared by every cell of both layouts.
void add_cell(SimpLE& layout, Fl_Widget* w, int col, int row, int colspan, int rowspan, int ncols) {
    layout.add_cell(w, col, row, colspan, rowspan, ncols, 6, 5, 0, 0, 0, 1, 1, 0, 0, 4, 4);
}

}  // namespace

PTShifter::PTShifter(Skin* skin, const LangTable* lang, PlayerPanel* owner_)
    : TimeShifter(skin, lang), owner(owner_) {}

// With no owner or no player the shift is dropped. The display shows the negated amount, so
// shift(2.5) shows "-2.5".
void PTShifter::shift(double seconds) {
    AutoPlayer* player = owner ? owner->player : nullptr;
    if (!player) return;
    // Shown before the state goes out, so the operator sees at once what was asked.
    if (player->view()) owner->show_shift(-seconds);
    player->shift(seconds);
}

PlayerPanel::PlayerPanel(Skin* skin_, const LangTable* lang, AutoPlayer* player_,
                         PlayerPanelOps* ops_)
    : ControlPanel("PLAYER", skin_, 0, 0), player(player_), ops(ops_), lang_(lang) {
    // The time display is labelled with this buffer itself, so it draws nothing until the first
    // show_time fills it.
    time_text[0] = '\0';
    shift_text[0] = '\0';
    time_display = new LumoButton(0, 0, time_text);
    play = new LumoButton(0, 0, tr(lang, "Play"));
    shifter = new PTShifter(skin_, lang, this);
    browse_up = new LumoRepeatButton();
    browse_down = new LumoRepeatButton();
    manual = new LumoButton();
    speed_toggle = new LumoButton(0, 0, ">");
    speed_label = new LumoButton(0, 0, tr(lang, "Speed"));
    speed = new Fl_Spinner(0, 0, 0, 0);
    speed_reset = new LumoButton(0, 0, "1");
    end();

    speed->format("%.*f");
    speed->type(FL_FLOAT_INPUT);
    // The spinner is limited to the player's speed range, with steps of 0.001.
    speed->minimum(PLAYER_SPEED_MIN);
    speed->maximum(PLAYER_SPEED_MAX);
    speed->value(1.0);
    speed->align(FL_ALIGN_LEFT);
    speed->step(0.001);
    speed->format("%.4f");

    play->tooltip(tr(lang, "Play or pause timed subtitles."));
    browse_up->tooltip(tr(lang, "Browse subtitles up without displaying any."));
    browse_down->tooltip(tr(lang, "Browse subtitles down without displaying any."));
    manual->tooltip(tr(lang, "Show or hide manual controls."));
    speed_toggle->tooltip(tr(lang, "Show/hide speed controls."));
    speed->tooltip(tr(lang, "Slow down or speed up the subtitles.\n1.0 is the normal speed."));
    speed_reset->tooltip(tr(lang, "Set subtitle speed to 1."));

    play->callback(play_cb);
    browse_up->callback(browse_up_cb);
    browse_down->callback(browse_down_cb);
    manual->callback(manual_cb);
    speed_toggle->callback(speed_toggle_cb);
    speed->callback(speed_cb);
    speed_reset->callback(speed_reset_cb);

    // The seven shared cells sit at the same columns in both layouts. On 16 columns they fill the
    // row; on 21 columns, columns 16 to 20 are left for the speed controls.
    for (int columns : {16, 21}) {
        SimpLE& layout = columns == 16 ? narrow_ : wide_;
        add_cell(layout, browse_up, 0, 0, 2, 2, columns);
        add_cell(layout, browse_down, 2, 0, 2, 2, columns);
        add_cell(layout, time_display, 4, 0, 8, 2, columns);
        add_cell(layout, manual, 12, 0, 2, 2, columns);
        add_cell(layout, speed_toggle, 14, 0, 2, 2, columns);
        add_cell(layout, play, 0, 2, 4, 4, columns);
        add_cell(layout, shifter, 4, 2, 12, 4, columns);
    }
    // The speed cells use an 84-column grid, four times 21, for finer placement: column 66 of 84
    // is 16.5 of 21, and a span of 18 is 4.5 of 21.
    add_cell(wide_, speed_label, 66, 0, 18, 2, 84);
    add_cell(wide_, speed, 66, 2, 18, 2, 84);
    add_cell(wide_, speed_reset, 66, 4, 6, 2, 84);

    attach(skin, STYLE_GREEN_BUTTON, time_display);
    attach(skin, STYLE_UP_BUTTON, browse_up);
    attach(skin, STYLE_DOWN_BUTTON, browse_down);
    attach(skin, STYLE_PLAYER_LABEL, shifter);
    attach(skin, STYLE_MANUAL_BUTTON, manual);
    attach(skin, STYLE_GREEN_BUTTON, speed_toggle);
    attach(skin, STYLE_GREEN_BUTTON, speed);
    attach(skin, STYLE_PLAYER_LABEL, speed_label);
    attach(skin, STYLE_GREEN_BUTTON, speed_reset);
    speed_label->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);

    // Starts paused and untimed. The panel registers as the view only after its widgets exist. The
    // speed controls are hidden without asking ops to lay the row out again, since the panel has
    // not been placed yet.
    set_playing(false);
    show_time(UNTIMED);
    if (player) player->set_view(this);
    update_speed_controls(false);
    relayout();
    restyle();
}

PlayerPanel::~PlayerPanel() {
    // Unregisters only while it is still the view, so a view registered later is not dropped.
    if (player && player->view() == this) player->set_view(nullptr);
}

// time_text is always updated. While hold is above zero the label keeps the shift text and one
// hold is used up: after show_shift sets 2, two updates pass and the third shows the time.
void PlayerPanel::show_time(int ms) {
    format_tape_time(ms, time_text);
    if (hold > 0) {
        --hold;
        return;
    }
    time_display->label(time_text);
    time_display->redraw();
}

// The format gives a sign and one decimal, so -1.5 shows as "-1.5".
void PlayerPanel::show_shift(double seconds) {
    std::snprintf(shift_text, sizeof shift_text, "%+.1lf", seconds);
    time_display->label(shift_text);
    time_display->redraw();
    hold = 2;
}

// Ends any hold at once and shows the last formatted time.
void PlayerPanel::drop_shift() {
    hold = 0;
    time_display->label(time_text);
    time_display->redraw();
}

// Playing turns browsing off and the shifter on; paused, it is the other way round. apply redraws
// the play button even when there is no skin style.
void PlayerPanel::set_playing(bool playing) {
    if (playing) {
        play->label(tr(lang_, "Pause"));
        apply(skin ? skin->pause_button : nullptr, play);
        // Deactivating a repeat button also drops its pending repeat.
        browse_up->deactivate();
        browse_down->deactivate();
        shifter->activate();
    } else {
        play->label(tr(lang_, "Play"));
        apply(skin ? skin->play_button : nullptr, play);
        browse_up->activate();
        browse_down->activate();
        shifter->deactivate();
    }
    relayout();
}

void PlayerPanel::set_play_active(bool active) {
    if (active)
        play->activate();
    else
        play->deactivate();
}

void PlayerPanel::set_speed_value(double value) {
    speed->value(value);
    speed->redraw();
}

// The arrow shows where the next click goes: ">" opens the speed controls, "<" closes them. The
// hidden widgets stay in the wide layout.
void PlayerPanel::update_speed_controls(bool relayout_row) {
    speed_toggle->label(speed_controls_shown ? "<" : ">");
    for (Fl_Widget* w : {static_cast<Fl_Widget*>(speed_label), static_cast<Fl_Widget*>(speed),
                         static_cast<Fl_Widget*>(speed_reset)}) {
        if (speed_controls_shown)
            w->show();
        else
            w->hide();
    }
    if (relayout_row && ops) ops->relayout_dash(true);
}

// The focus command from the context comes first. Otherwise it climbs to the ancestor whose parent
// has no parent: in window > root > row > panel, it stops at root.
void PlayerPanel::focus_root() {
    if (focus) {
        focus();
        return;
    }
    // Without a command: the root panel is the window's outermost group.
    Fl_Widget* root = this;
    while (root->parent() && root->parent()->parent()) root = root->parent();
    Fl::focus(root);
}

void PlayerPanel::relayout() {
    (speed_controls_shown ? wide_ : narrow_).layout_from(this);
    redraw();
}

// Always 6 units high. The width is 18 units narrow, and 378/16 = 23.625 units wide, which is
// 21/16 of the narrow width to match the column counts. With u = 16 that is 288 or 378 px.
bool PlayerPanel::preferred_size(int* w, int* h) {
    const int u = panel_unit(skin);
    *h = 6 * u;
    *w = speed_controls_shown ? 378 * u / 16 : 18 * u;
    return true;
}

// focus is set after construction, so any focus_root run inside the constructor would use the
// ancestor climb.
ControlPanel* make_player_panel(const PanelContext& ctx) {
    if (!ctx.player) return nullptr;
    PlayerPanel* p = new PlayerPanel(ctx.skin, ctx.lang, ctx.player, ctx.player_ops);
    p->focus = ctx.focus_root;
    return p;
}
