// The billboard panel: "Projector" opens or closes the billboard window, "Fullscreen" makes it
// full screen, "On Top" puts its text at the top; a small close button hides the panel. GUI
// thread only.
#pragma once

#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>

#include "operator/panels/command_binder.h"
#include "operator/panels/control_panel.h"
#include "operator/panels/panel_context.h"
#include "widgets/lumo_button.h"
#include "widgets/sim_layout.h"

class BillboardPanel : public ControlPanel {
public:
    SimpLE layout;
    LumoButtonT<Fl_Button>* close;
    Fl_Check_Button* projector;
    Fl_Check_Button* fullscreen;
    Fl_Check_Button* on_top;

    explicit BillboardPanel(const PanelContext& ctx);

    // The checks := "bb-visible", "bb-fullscreen", "bb-ontop".
    void sync_from_prefs();
    void relayout() override;
    // 6 units high, 8/3 of that wide.
    bool preferred_size(int* w, int* h) override;

private:
    CommandBinder binder_;
    Prefs* prefs_;
    int unit_;
};
