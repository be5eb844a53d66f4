// The About panel: the program's About page (HTML) in the toolkit's HTML view, white on black,
// with "Ok" below. GUI thread only.
#pragma once

#include <FL/Fl_Button.H>
#include <FL/Fl_Help_View.H>

#include <memory>

#include "operator/panels/control_panel.h"
#include "widgets/sim_layout.h"

class AboutPanel : public ControlPanel {
public:
    static constexpr int WIDTH = 600;
    static constexpr int HEIGHT = 400;

    std::unique_ptr<SimpLE> layout;
    Fl_Button* ok_button;
    Fl_Help_View* view;

    // ok_label: the translated "Ok".
    AboutPanel(Skin* skin, const char* html, const char* ok_label);
    ~AboutPanel() override;

    void relayout() override;
    // Its own current size.
    bool preferred_size(int* w, int* h) override;
};
