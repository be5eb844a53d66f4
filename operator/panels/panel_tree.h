// The fixed panel tree of the main window: the root panel (title display, drag line, subtitle
// list, controls strip), the scrolling strip and the row of control panels, and which control
// panels the network permissions and the document's timing show. GUI thread only.
#pragma once

#include <FL/Fl_Scroll.H>

#include <functional>
#include <vector>

#include "operator/control/controls_plan.h"
#include "operator/control/dash_part.h"
#include "operator/panels/control_panel.h"
#include "operator/panels/panel_context.h"

class DragLine;
class Prefs;
class SubListPanel;
class TitlePanel;

// How the font panel changes one displayed title: pointers to the four settings it edits, and
// what to call once one changed (the title drawn again).
class FontPanelCfg {
public:
    Fl_Color* color;
    int* font;
    int* size;
    int* border;
    std::function<void()> changed;

    FontPanelCfg(Fl_Color* color, int* font, int* size, int* border);
    virtual ~FontPanelCfg();
    virtual void set_color(Fl_Color c);
    virtual void set_font(int face);
    virtual void set_size(int size);
    virtual void set_border(int pixels);
};

// The main window's title: "title-font-color", "title-font", "title-font-size",
// "title-border-size".
class AttachedFPCfg : public FontPanelCfg {
public:
    explicit AttachedFPCfg(Prefs* prefs);
};

// The billboard's title: the "bb-title-..." settings.
class DetachedFPCfg : public FontPanelCfg {
public:
    explicit DetachedFPCfg(Prefs* prefs);
};

// One slot of the row: who builds its panel (null: that panel is not part of this build and
// the slot stays empty), the style its frame takes and whether it shows at start.
struct DashEntry {
    DashSlot slot;
    ControlPanel* (*make)(const PanelContext& ctx);
    int style_id;
    bool (*shown_at_start)(const Prefs& prefs);  // null: shown
};

// The row's table, in row order.
const std::vector<DashEntry>& dash_table();

// The row of every control panel.
class DashPanel : public ControlPanel {
public:
    EnableSet enables;  // bit 0 the clicking panel, bit 1 the search panel (both shown/hidden)
    Prefs* prefs;
    // The control panels by slot; null where the table builds none.
    ControlPanel* panels[static_cast<int>(DashSlot::COUNT)] = {};
    AttachedFPCfg* attached_cfg;  // owned
    DetachedFPCfg* detached_cfg;  // owned
    // The title the font panel edits: the billboard's when "bb-visible" was on at start.
    FontPanelCfg* font_target;

    static constexpr int GAP = 10;

    // Builds the panels of table (null: dash_table()) in its order.
    explicit DashPanel(const PanelContext& ctx, const std::vector<DashEntry>* table = nullptr);
    ~DashPanel() override;

    ControlPanel*& panel(DashSlot slot) { return panels[static_cast<int>(slot)]; }
    ControlPanel* panel(DashSlot slot) const { return panels[static_cast<int>(slot)]; }
    // Switching off bit 0 (the clicking panel) closes the edit panel first.
    void set_enabled(unsigned mask, bool on) override;
    // true: the edit panel replaces the search panel; false: the other way round. Lays out.
    void set_edit_mode(bool edit);
    // Shows or hides the panels and buttons the plan names (empty slots are skipped).
    void apply_controls(const ControlsPlan& plan);
    // Binds the font panel's target: the billboard's title or the main one.
    void set_font_target(bool billboard);

    void relayout() override;
    bool preferred_size(int* w, int* h) override;
};

class MainPanel : public ControlPanel {
public:
    int scrollbar_size = 12;
    Fl_Scroll* scroll;
    DashPanel* dash;

    // table: the dash's (null: dash_table()).
    explicit MainPanel(const PanelContext& ctx, const std::vector<DashEntry>* table = nullptr);
    void relayout() override;
    bool preferred_size(int* w, int* h) override;
};

// The root panel of the main window.
class TotalPanel : public ControlPanel {
public:
    static constexpr int DRAG_THICKNESS = 20;

    Prefs* prefs;
    MainPanel* main;
    TitlePanel* title;
    SubListPanel* list;  // the subtitle list view
    DragLine* drag;
    bool laid_out_on_top;  // the "on-top" state the layout was last made for
    // Every event but focus and the pushes the panel keeps goes here first (the controller's
    // key handler); 1 consumes it.
    std::function<int(int event)> key_handler;

    // Whoever joins it to the controller then resets the show state for the document,
    // restyles and lays it out (see windows/root_parts.h).
    TotalPanel(const PanelContext& ctx, int w, int h);
    ~TotalPanel() override;

    int handle(int event) override;
    void relayout() override;
};
