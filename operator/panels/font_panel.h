// The font panel ("Text Settings"): the size, border, colour and font of one displayed title,
// the main window's or the billboard's, through the binding it is given, and a test button that
// shows the sample text. The border spinner works in percent of the title's height once that
// height is known, in pixels before. GUI thread only.
#pragma once

#include <FL/Fl_Spinner.H>

#include <functional>

#include "operator/panels/control_panel.h"
#include "operator/panels/panel_context.h"
#include "widgets/color_chooser.h"
#include "widgets/font_chooser.h"
#include "widgets/lumo_button.h"
#include "widgets/sim_layout.h"

class FontPanelCfg;

class FontPanel : public ControlPanel {
public:
    // Bits of the chooser flags.
    static constexpr unsigned COLOR_SHOWN = 1;
    static constexpr unsigned FONT_SHOWN = 2;

    SimpLE layout;
    Fl_Spinner* size;
    Fl_Spinner* border;
    LumoButton* test;
    LumoButton* color;
    LumoButton* font;
    LumoButton* close;
    lumo::Fl_Color_Chooser* chooser;
    FontChooser* fonts;
    int reference_height = 0;  // pixels of the edited title; 0: not known yet
    unsigned choosers = 0;     // COLOR_SHOWN | FONT_SHOWN
    FontPanelCfg* target;      // not owned; may be null (the panel then changes nothing)

    // Bound to the target given (see set_target); the binding is usually set by the row.
    explicit FontPanel(const PanelContext& ctx, FontPanelCfg* target = nullptr);

    // The border spinner's value for a border of border_px pixels: percent of the reference
    // height, truncated, or the pixels themselves while the height is not known (0 or less).
    static int border_shown(int border_px, int reference_height);
    // The border in pixels the spinner's value stands for, truncated; the value itself while
    // the height is not known.
    static int border_written(double value, int reference_height);
    // A colour as the chooser's channels (0..1): a palette index (below 256) shows as white.
    static void color_channels(Fl_Color c, double& r, double& g, double& b);

    // Binds the panel to another title: the spinners and the chooser show its settings; its
    // height is not known until set_reference_height.
    void set_target(FontPanelCfg* target);
    // Ignored unless above 0; the border spinner then shows percent of it.
    void set_reference_height(int pixels);
    void set_choosers(bool color_shown, bool font_shown);

    void relayout() override;
    bool preferred_size(int* w, int* h) override;

private:
    FontCommands commands_;
    std::function<void()> focus_root_;
    int unit_;
    void add_grid();
    void show_border();
    void changed(Fl_Widget* w);
    static void button_cb(Fl_Widget* w, void*);
    static void widget_cb(Fl_Widget* w, void* data);
};
