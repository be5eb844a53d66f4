// The timed player's panel ("PLAYER"): play/pause, the player's time, browsing the cursor
// without showing, the clicking panel's switch, three time shifters and optional speed
// controls. It is the player's view while it exists. GUI thread only.
#pragma once

#include <FL/Fl_Button.H>
#include <FL/Fl_Repeat_Button.H>
#include <FL/Fl_Spinner.H>

#include "operator/control_panel.h"
#include "operator/panels/time_shifter.h"
#include "operator/player/player_view.h"
#include "operator/player/tape_time.h"
#include "widgets/lumo_button.h"
#include "widgets/sim_layout.h"

class AutoPlayer;
class LangTable;
class PlayerPanel;

// What the panel asks of the controller besides the player.
class PlayerPanelOps {
public:
    virtual ~PlayerPanelOps() = default;
    // Browses by step without showing anything.
    virtual void move_cursor(int step) = 0;
    // Shows the clicking panel when hidden, hides it when shown; the main panel is laid out
    // and redrawn.
    virtual void toggle_clicking_panel() = 0;
    // The row of control panels is laid out again (and drawn).
    virtual void relayout_dash(bool redraw) = 0;
    // The root panel takes the keyboard focus, so that keys reach the controller again.
    virtual void focus_root() = 0;
};

// The panel's shifter: a shift changes the player's delay.
class PTShifter : public TimeShifter {
public:
    PTShifter(Skin* skin, const LangTable* lang, PlayerPanel* owner);
    void shift(double seconds) override;

    PlayerPanel* owner;
};

class PlayerPanel : public ControlPanel, public PlayerView {
public:
    // Registers itself as the player's view; ops may be null (the buttons that need it do
    // nothing).
    PlayerPanel(Skin* skin, const LangTable* lang, AutoPlayer* player, PlayerPanelOps* ops);
    ~PlayerPanel() override;

    void show_time(int ms) override;
    void set_playing(bool playing) override;
    void set_play_active(bool active) override;
    void set_speed_value(double speed) override;
    void drop_shift() override;
    // A shift amount stands in the time display for the next two time updates.
    void show_shift(double seconds);
    // Applies speed_controls_shown; with relayout the row is laid out again.
    void update_speed_controls(bool relayout);

    void relayout() override;
    bool preferred_size(int* w, int* h) override;

    AutoPlayer* player;   // not owned
    PlayerPanelOps* ops;  // not owned; may be null
    LumoButton* time_display;
    LumoButton* play;
    PTShifter* shifter;
    LumoRepeatButton* browse_up;
    LumoRepeatButton* browse_down;
    LumoButton* manual;
    LumoButton* speed_toggle;
    LumoButton* speed_label;
    Fl_Spinner* speed;
    LumoButton* speed_reset;
    char time_text[TAPE_TIME_TEXT];
    char shift_text[TAPE_TIME_TEXT];
    int hold = 0;  // further time updates that leave the shift text standing
    bool speed_controls_shown = false;

private:
    const LangTable* lang_;
    SimpLE narrow_;
    SimpLE wide_;
};
