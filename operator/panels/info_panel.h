// The information panel: "Controls" (the keyboard help), "About" and the candy button that
// shows or hides the candy-colour panel. GUI thread only.
#pragma once

#include <FL/Fl_Button.H>

#include "operator/panels/command_binder.h"
#include "operator/panels/control_panel.h"
#include "operator/panels/panel_context.h"
#include "widgets/lumo_button.h"
#include "widgets/sim_layout.h"

class InfoPanel : public ControlPanel {
public:
    SimpLE layout;
    LumoButtonT<Fl_Button>* controls;
    LumoButtonT<Fl_Button>* about;
    LumoButtonT<Fl_Button>* candy;

    explicit InfoPanel(const PanelContext& ctx);

    void relayout() override;
    // 9 units wide, 6 high.
    bool preferred_size(int* w, int* h) override;

private:
    CommandBinder binder_;
    int unit_;
};
