// The colour panel: the eight candy colours with a colour chooser, the candy-colour mode
// (off, on, automatic, strict marks) and the palette's "Reset", "Load" and "Save". GUI thread
// only.
#pragma once

#include <FL/Fl_Button.H>

#include <string>
#include <vector>

#include "operator/panels/control_panel.h"
#include "operator/panels/panel_context.h"
#include "widgets/color_chooser.h"
#include "widgets/lumo_button.h"
#include "widgets/sim_layout.h"

class Prefs;

// A button of one palette slot, labelled with its colour mark.
class CandyColorButton : public LumoButton {
public:
    int index;
    CandyColorButton(int slot, const char* label) : LumoButton(0, 0, label), index(slot) {}
};

class CandyPanel : public ControlPanel {
public:
    static constexpr int MODES = 4;

    SimpLE layout;
    LumoButton* mode_button;
    LumoButton* reset;
    LumoButton* load;
    LumoButton* save;
    CandyColorButton* colors[8];
    LumoButton* close;
    lumo::Fl_Color_Chooser* chooser;
    std::vector<std::string> mode_labels;
    int mode = 0;
    int selected = 0;

    explicit CandyPanel(const PanelContext& ctx);

    // A stored mode taken into 0..3, negative ones too (6 is "Auto").
    static int mode_from_setting(int stored);
    // The chooser's channels (0..1) as a colour 0xRRGGBB00, each channel * 255 truncated.
    static Fl_Color chooser_color(double r, double g, double b);
    // A stored colour as the chooser's channels: a toolkit colour index through the colour
    // map, anything else split into its bytes.
    static void color_channels(Fl_Color c, double& r, double& g, double& b);

    void select_color(int index);
    void next_mode();
    void chooser_changed();
    void relayout() override;
    bool preferred_size(int* w, int* h) override;

private:
    CandyCommands commands_;
    std::function<void()> focus_root_;
    Prefs* prefs_;
    int unit_;
    static void button_cb(Fl_Widget* w, void*);
    static void chooser_cb(Fl_Widget* w, void* data);
};
