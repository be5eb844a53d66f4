// What the controller asks of the row of control panels: which panels show, the edit panel in
// place of the search panel, the controls the permissions allow, and a new layout. The default
// stands for "no main window": nothing is visible. GUI thread only.
#pragma once

#include "operator/control/controls_plan.h"

// The slots of the row, in row order.
enum class DashSlot {
    FILES,
    OPTIONS,
    FONT,
    CANDY,
    NET,
    BILLBOARD,
    PLAYER,
    CLICK,
    RECORDER,
    SEARCH,
    EDIT,
    INFO,
    COUNT
};

// Checks of the row that the controller keeps in step with the settings.
enum class DashCheck { PROJECTOR, BILLBOARD_FULLSCREEN, FULLSCREEN };

// What a panel toggle does.
enum class Toggle { HIDE, SHOW, FLIP };

class DashPart {
public:
    virtual ~DashPart() = default;
    // Whether the panel in the slot exists and is shown.
    virtual bool visible(DashSlot /*slot*/) const { return false; }
    virtual void set_visible(DashSlot /*slot*/, bool /*on*/) {}
    // Makes the panel in the slot usable or not (the clicking panel while the player plays).
    virtual void set_active(DashSlot /*slot*/, bool /*on*/) {}
    // true: the edit panel replaces the search panel; false: the other way round.
    virtual void set_edit_mode(bool /*edit*/) {}
    // Shows or hides what the plan names.
    virtual void apply_controls(const ControlsPlan& /*plan*/) {}
    // The font panel edits the billboard's title (true) or the main one, whose height in
    // pixels is reference_height (0: not known yet).
    virtual void set_font_target(bool /*billboard*/, int /*reference_height*/) {}
    // The billboard's title (true) or the main one is now this high.
    virtual void set_font_reference_height(bool /*billboard*/, int /*height*/) {}
    // Sets a check without running its callback.
    virtual void set_check(DashCheck /*check*/, bool /*on*/) {}
    // Lays the row out again (with redraw: and draws it).
    virtual void relayout(bool /*redraw*/) {}
};
