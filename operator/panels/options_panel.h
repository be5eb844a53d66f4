// The options panel: "On Top" (the title above the list), "Fullscreen" and the language
// switch, one radio button per interface language. Choosing a language rebuilds the whole
// interface in it. GUI thread only.
#pragma once

#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Radio_Light_Button.H>

#include <functional>
#include <utility>
#include <vector>

#include "operator/panels/control_panel.h"
#include "operator/panels/panel_context.h"
#include "widgets/sim_layout.h"

class Prefs;

class LangSwitch : public ControlPanel {
public:
    std::vector<Fl_Radio_Light_Button*> buttons;  // one per language, user data its index

    explicit LangSwitch(const PanelContext& ctx);

    // The switch's size for buttons of these sizes: the widest + 8, the heights + 4 between
    // and 8 round them.
    static void measure(const std::vector<std::pair<int, int>>& sizes, int& w, int& h);

    void relayout() override;
    bool preferred_size(int* w, int* h) override;

private:
    std::function<void(int)> set_language_;
    static void button_cb(Fl_Widget* w, void* data);
};

class OptionsPanel : public ControlPanel {
public:
    SimpLE layout;
    Fl_Check_Button* on_top;
    Fl_Check_Button* fullscreen;
    Fl_Button* close;
    LangSwitch* languages;

    explicit OptionsPanel(const PanelContext& ctx);

    // Checks follow the settings (after the controller changed them).
    void sync_from_prefs();
    void relayout() override;
    bool preferred_size(int* w, int* h) override;

private:
    OptionsCommands commands_;
    std::function<void()> focus_root_;
    Prefs* prefs_;
    int unit_;
    static void widget_cb(Fl_Widget* w, void*);
};
