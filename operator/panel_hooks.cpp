/*
 * Serves the controller's hooks from the main window's panel tree by walking root, main panel and
 * dash. Every link is checked for null, so a hook called before its part is built does nothing or
 * answers false. The Panel values map to the dash's panel pointers through one private lookup,
 * which both the visibility query and the setter use.
 */
#include "operator/panel_hooks.h"

#include "operator/control_panel.h"
#include "operator/panel_tree.h"
#include "operator/title_panel.h"

namespace {

// A null panel counts as hidden, so a panel not built yet reports false.
bool shown_panel(const ControlPanel* p) {
    return p && p->visible();
}

}  // namespace

void PanelHooks::title_set_text(const char* text, const PaintList* runs) {
    if (root && root->title) root->title->set_text(text, runs);
}

bool PanelHooks::click_panel_visible() const {
    return root && root->main && root->main->dash && shown_panel(root->main->dash->click_panel);
}

bool PanelHooks::player_panel_visible() const {
    return root && root->main && root->main->dash && shown_panel(root->main->dash->player_panel);
}

void PanelHooks::dash_set_edit_mode(bool on) {
    if (root && root->main && root->main->dash) root->main->dash->set_edit_mode(on);
}

// Returns null when the tree has no dash yet or when which matches no case. Callers treat null as
// hidden and do nothing with it.
ControlPanel* PanelHooks::panel(Panel which) const {
    if (!root || !root->main || !root->main->dash) return nullptr;
    DashPanel* d = root->main->dash;
    switch (which) {
        case CANDY_PANEL:
            return d->candy_panel;
        case FONT_PANEL:
            return d->font_panel;
        case OPTIONS_PANEL:
            return d->options_panel;
        case RECORDER_PANEL:
            return d->recorder_panel;
        case BILLBOARD_PANEL:
            return d->billboard_panel;
    }
    return nullptr;
}

bool PanelHooks::panel_visible(Panel which) const {
    return shown_panel(panel(which));
}

void PanelHooks::panel_set_visible(Panel which, bool on) {
    ControlPanel* p = panel(which);
    if (!p) return;
    if (on)
        p->show();
    else
        p->hide();
}

// Relayout resizes the dash and the scroll strip; the redraw then paints the new layout.
void PanelHooks::main_relayout() {
    if (!root || !root->main) return;
    root->main->relayout();
    root->main->redraw();
}
