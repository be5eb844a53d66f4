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

class ButtonStyle;
class DragLine;
class FontPanel;
class Prefs;
class SubListPanel;
class TitlePanel;

// How the font panel changes one displayed title: pointers to the four settings it edits. The
// base changes nothing.
class FontPanelCfg {
public:
    Fl_Color* color;
    int* font;
    int* size;
    int* border;  // pixels

    FontPanelCfg(Fl_Color* color, int* font, int* size, int* border);
    virtual ~FontPanelCfg();
    FontPanelCfg(const FontPanelCfg&) = delete;
    FontPanelCfg& operator=(const FontPanelCfg&) = delete;
    virtual void set_color(Fl_Color c);
    virtual void set_font(int face);
    virtual void set_size(int size);
    virtual void set_border(int pixels);
};

// A title drawn with a style of the skin: each change goes into the setting and the style (the
// style applied again), then the title is laid out and drawn again.
class StyledFPCfg : public FontPanelCfg {
public:
    void set_color(Fl_Color c) override;
    void set_font(int face) override;
    void set_size(int size) override;
    void set_border(int pixels) override;

protected:
    // style: the title's style in the skin (null: no skin); changed: the title drawn again.
    StyledFPCfg(Fl_Color* color, int* font, int* size, int* border, Skin* skin, int style_id,
                ButtonStyle* style, std::function<void()> changed);
    void restyled();

private:
    Skin* skin_;
    int style_id_;
    ButtonStyle* style_;
    std::function<void()> changed_;
};

// The main window's title (style 51): "title-font-color", "title-font", "title-font-size",
// "title-border-size". Its colour goes through the controller, which also recolours the list's
// mark.
class AttachedFPCfg : public StyledFPCfg {
public:
    AttachedFPCfg(Prefs* prefs, Skin* skin, const FontCommands& commands);
    void set_color(Fl_Color c) override;

private:
    std::function<void(Fl_Color)> title_color_;
};

// The billboard's title (style 52): the "bb-title-..." settings.
class DetachedFPCfg : public StyledFPCfg {
public:
    DetachedFPCfg(Prefs* prefs, Skin* skin, const FontCommands& commands);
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
    // Binds the font panel to the billboard's title or the main one, with that title's height
    // as the reference of its border in percent (0 or less: none yet).
    void set_font_target(bool billboard, int reference_height);
    // A title's height changed: the font panel takes it when it edits that title.
    void set_font_reference_height(bool billboard, int height);
    FontPanel* font_panel() const;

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
