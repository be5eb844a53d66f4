// The fixed panel tree of the main window: the root panel (title display, drag line, subtitle
// list, controls strip), the scrolling strip and the row of control panels, and which control
// panels the network permissions and the document's timing show. GUI thread only.
#pragma once

#include <FL/Fl_Scroll.H>

#include <functional>

#include "operator/control_panel.h"

class DragLine;
class Prefs;
class TitlePanel;

// How the font panel changes one displayed title: pointers to the four settings it edits.
class FontPanelCfg {
public:
    Fl_Color* color;
    int* font;
    int* size;
    int* border;
    Heart* heart;

    FontPanelCfg(Heart* heart, Fl_Color* color, int* font, int* size, int* border);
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
    AttachedFPCfg(Heart* heart, Prefs* prefs);
};

// The billboard's title: the "bb-title-..." settings.
class DetachedFPCfg : public FontPanelCfg {
public:
    DetachedFPCfg(Heart* heart, Prefs* prefs);
};

// Which controls the permission bits and the list's timing allow.
struct ControlsPlan {
    bool open_save;  // the "Open Subtitles" and "Save Subtitles" buttons (bit 0x8)
    bool spaces;     // the "Spaces" check (bit 0x1)
    bool search;
    bool click;
    bool play;
};

// bits: the network permission bits (15 while disconnected); list_flags: the current list's
// flags (0 without a list).
ControlsPlan plan_controls(unsigned bits, unsigned list_flags);

// The row of every control panel.
class DashPanel : public ControlPanel {
public:
    EnableSet enables;  // bit 0 the clicking panel, bit 1 the search panel (both shown/hidden)
    Prefs* prefs;
    // The twelve control panels in row order; each is built by its own part of the program and
    // stays null until then (the row packs whatever exists).
    ControlPanel* file_panel = nullptr;
    ControlPanel* options_panel = nullptr;
    ControlPanel* font_panel = nullptr;
    ControlPanel* candy_panel = nullptr;
    ControlPanel* net_panel = nullptr;
    ControlPanel* billboard_panel = nullptr;
    ControlPanel* player_panel = nullptr;
    ControlPanel* click_panel = nullptr;
    ControlPanel* recorder_panel = nullptr;
    ControlPanel* search_panel = nullptr;
    ControlPanel* edit_panel = nullptr;
    ControlPanel* info_panel = nullptr;
    AttachedFPCfg* attached_cfg;  // owned
    DetachedFPCfg* detached_cfg;  // owned
    // The title the font panel edits: the billboard's when "bb-visible" was on at start.
    FontPanelCfg* font_target;

    static constexpr int GAP = 10;

    DashPanel(Heart* heart, Skin* skin, Prefs* prefs);
    ~DashPanel() override;

    // Switching off bit 0 (the clicking panel) closes the edit panel first.
    void set_enabled(unsigned mask, bool on) override;
    // true: the edit panel replaces the search panel; false: the other way round. Lays out.
    void set_edit_mode(bool edit);
    // Shows or hides the panels and buttons the plan names (panels not built yet are skipped).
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

    MainPanel(Heart* heart, Skin* skin, Prefs* prefs);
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
    ControlPanel* list = nullptr;  // the subtitle list view, built by its own part of the program
    DragLine* drag;
    bool laid_out_on_top;  // the "on-top" state the layout was last made for
    // Every event but focus and the pushes the panel keeps goes here first (the controller's
    // key handler); 1 consumes it.
    std::function<int(int event)> key_handler;

    // The controller still has to make this its root panel, reset the show state for the
    // document, restyle and lay out (see the notes of the controller).
    TotalPanel(Heart* heart, Skin* skin, Prefs* prefs, int w, int h);
    ~TotalPanel() override;

    int handle(int event) override;
    void relayout() override;
};
