// The controller's outlets served by the main window's panel tree: the title display, the
// clicking and player panels' visibility, the edit mode of the control row and the optional
// panels. Panels not built yet (null in the tree) are skipped.
#pragma once

#include "operator/heart_hooks.h"

class TotalPanel;
class ControlPanel;

class PanelHooks : public HeartHooks {
public:
    explicit PanelHooks(TotalPanel* total) : root(total) {}

    void title_set_text(const char* text, const PaintList* runs) override;
    bool click_panel_visible() const override;
    bool player_panel_visible() const override;
    void dash_set_edit_mode(bool on) override;
    bool panel_visible(Panel panel) const override;
    void panel_set_visible(Panel panel, bool on) override;
    void main_relayout() override;

    TotalPanel* root;  // not owned

private:
    ControlPanel* panel(Panel which) const;
};
