// The timed player's panel ("PLAYER"): play/pause, the player's time, browsing the cursor
// without showing, the clicking panel's switch, three time shifters and optional speed
// controls. It is the player's view while it exists. GUI thread only.
#pragma once

#include <FL/Fl_Button.H>
#include <FL/Fl_Repeat_Button.H>
#include <FL/Fl_Spinner.H>

#include <functional>

#include "operator/panels/control_panel.h"
#include "operator/panels/time_shifter.h"
#include "operator/player/player_panel_ops.h"
#include "operator/player/player_view.h"
#include "operator/player/tape_time.h"
#include "widgets/lumo_button.h"
#include "widgets/sim_layout.h"

class AutoPlayer;
class LangTable;
class PlayerPanel;
struct PanelContext;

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
    // The root panel takes the keyboard focus back, so that keys reach the controller.
    void focus_root();

    void relayout() override;
    bool preferred_size(int* w, int* h) override;

    AutoPlayer* player;   // not owned
    PlayerPanelOps* ops;  // not owned; may be null
    // Gives the keys back to the root panel (null: the window's outermost group takes them).
    std::function<void()> focus;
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

// The row's factory: a player panel when the context has a player, else none.
ControlPanel* make_player_panel(const PanelContext& ctx);
