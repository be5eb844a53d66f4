// The clicking panel: "Show Next", browsing up and down (auto-repeat), "Clear Screen" and
// "Mark". Each button runs its command, then gives the keys back to the root panel. GUI
// thread only.
#pragma once

#include <FL/Fl_Button.H>
#include <FL/Fl_Repeat_Button.H>

#include "operator/panels/command_binder.h"
#include "operator/panels/control_panel.h"
#include "operator/panels/panel_context.h"
#include "widgets/lumo_button.h"
#include "widgets/sim_layout.h"

class SubClickPanel : public ControlPanel {
public:
    SimpLE layout;
    LumoButtonT<Fl_Button>* show_next;
    LumoButtonT<Fl_Repeat_Button>* up;
    LumoButtonT<Fl_Repeat_Button>* down;
    LumoButtonT<Fl_Button>* clear;
    LumoButtonT<Fl_Button>* mark;

    explicit SubClickPanel(const PanelContext& ctx);

    void relayout() override;
    // 18 x 6 units of the user-interface font size.
    bool preferred_size(int* w, int* h) override;

private:
    CommandBinder binder_;
    int unit_;
};
