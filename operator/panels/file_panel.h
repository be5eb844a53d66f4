// The file panel: opening and saving subtitles, quitting, the toggles of the other control
// panels and the "Spaces" option. "+" shows a second row of less used buttons. Each button runs
// its command (a missing one leaves the button inactive), then gives the keys back to the root
// panel. GUI thread only.
#pragma once

#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>

#include <functional>

#include "operator/panels/control_panel.h"
#include "operator/panels/panel_context.h"
#include "widgets/lumo_button.h"

class Prefs;

class FilePanel;

// "+" (state 0) and "-" (state 1): shows or hides the file panel's second row.
class FileMoreButton : public CycleButton {
public:
    explicit FileMoreButton(FilePanel* panel);
    void state_changed(int new_state) override;

private:
    FilePanel* panel_;
};

class FilePanel : public ControlPanel {
public:
    LumoButton* open;
    LumoButton* save;
    LumoButton* quit;
    LumoButton* text_settings;
    LumoButton* options;
    FileMoreButton* more;
    LumoButton* net;
    LumoButton* projector;
    LumoButton* recorder;
    Fl_Check_Button* spaces;
    // bit 0 open, bit 1 save, bit 2 spaces; all shown or hidden.
    EnableSet enables;
    bool second_row_shown = false;

    FilePanel(const PanelContext& ctx);

    void set_enabled(unsigned mask, bool on) override;
    // Shows or hides net, projector, save and recorder; save only while the permissions allow.
    void show_more(bool shown);
    void relayout() override;
    bool preferred_size(int* w, int* h) override;

    const FileCommands& commands() const { return commands_; }
    const std::function<void()>& focus_root() const { return focus_root_; }

private:
    FileCommands commands_;
    std::function<void()> focus_root_;
    Prefs* prefs_;
    bool save_allowed_ = true;
    // In column order: open, options, quit, text settings, spaces, more, then the second row.
    Fl_Widget* column_order_[10];
    int column_count() const { return second_row_shown ? 10 : 6; }
    void apply_second_row();
    static void button_cb(Fl_Widget* w, void*);
    static void spaces_cb(Fl_Widget* w, void*);
};
