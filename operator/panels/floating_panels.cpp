/*
 * Owns the help and About windows of one main window. Each toggle closes the window if it is open.
 * Otherwise it builds a new panel and window with no current group, adds the window to the main
 * window, places it and shows it. A window that exists but is hidden is deleted by the next toggle
 * and counts as closed, so the same press opens a fresh one.
 */
#include "operator/panels/floating_panels.h"

#include <FL/Fl_Window.H>

#include "operator/panels/about_panel.h"
#include "operator/panels/help_panel.h"
#include "operator/panels/panel_window.h"
#include "operator/settings/lang_table.h"

FloatingPanels::FloatingPanels(Fl_Window* main, Skin* skin, const LangTable* lang,
                               std::function<Fl_Widget*()> anchor, std::function<int(int)> keys,
                               std::string about_html)
    : main_(main),
      skin_(skin),
      lang_(lang),
      anchor_(std::move(anchor)),
      keys_(std::move(keys)),
      about_html_(std::move(about_html)) {}

FloatingPanels::~FloatingPanels() {
    delete help;
    delete about;
}

const char* FloatingPanels::tr(const char* english) const {
    return ::tr(lang_, english);
}

bool FloatingPanels::close(PanelWindow*& w) {
    // Open means both shown and visible; a hidden window is still deleted and reports false.
    const bool was_open = w && w->shown() && w->visible();
    delete w;  // Fl_Window's destructor takes it out of the main window
    w = nullptr;
    // Redraws the main window only when a visible window left it.
    if (was_open) main_->redraw();
    return was_open;
}

void FloatingPanels::open(PanelWindow*& w, PanelWindow* made) {
    w = made;
    main_->add(w);
    w->place();
    w->show();
}

void FloatingPanels::toggle_help() {
    if (close(help)) return;
    // The current group is saved and cleared so the new panel and window are not added to whatever
    // group is open; it is restored afterwards.
    Fl_Group* saved = Fl_Group::current();
    Fl_Group::current(nullptr);
    auto* panel = new HelpPanel(skin_, tr("Keyboard Controls"), tr(KEYBOARD_HELP_TEXT), tr("Ok"));
    // Cleared again before the window is built, whatever current group the panel's construction
    // left behind.
    Fl_Group::current(nullptr);
    auto* w = new PanelWindow(panel, anchor_ ? anchor_() : nullptr, 0.5f, 0.5f, "Keyboard Controls",
                              skin_, keys_);
    Fl_Group::current(saved);
    // The window is added to the main window only after the saved group is restored.
    open(help, w);
}

void FloatingPanels::toggle_about() {
    if (close(about)) return;
    Fl_Group* saved = Fl_Group::current();
    Fl_Group::current(nullptr);
    auto* panel = new AboutPanel(skin_, about_html_.c_str(), tr("Ok"));
    Fl_Group::current(nullptr);
    auto* w = new PanelWindow(panel, anchor_ ? anchor_() : nullptr, 0.5f, 0.5f, "About Lumora",
                              skin_, keys_);
    Fl_Group::current(saved);
    open(about, w);
}

void FloatingPanels::place_help() {
    // Does nothing when no help window exists.
    if (help) help->place();
}

void FloatingPanels::close_all() {
    close(help);
    close(about);
}
