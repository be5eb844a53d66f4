// What the player's panel asks of the controller besides the player. GUI thread only.
#pragma once

class PlayerPanelOps {
public:
    virtual ~PlayerPanelOps() = default;
    // Browses by step without showing anything.
    virtual void move_cursor(int step) = 0;
    // Shows the clicking panel when hidden and hides it when shown; the row is laid out and
    // drawn again.
    virtual void toggle_clicking_panel() = 0;
    // The row of control panels is laid out again (with redraw: and drawn).
    virtual void relayout_dash(bool redraw) = 0;
};
