// The search panel: a small text box with "Find" forward and backward, "*" (a search for
// marked subtitles), "Show" (the text as a free-text subtitle) and "Go to #". GUI thread only.
#pragma once

#include <FL/Fl_Multiline_Input.H>

#include <functional>

#include "operator/panels/control_panel.h"
#include "operator/panels/panel_context.h"
#include "widgets/lumo_button.h"

class BodyPack;

class SearchPanel : public ControlPanel {
public:
    BodyPack* outer;
    BodyPack* button_row;
    BodyPack* text_row;
    Fl_Multiline_Input* text;
    LumoButton* find;
    LumoButton* find_back;
    LumoButton* star;
    LumoButton* show_text;
    LumoButton* go_to;

    SearchPanel(const PanelContext& ctx);

    // "Go to #": the typed number as a list index (numbers count from 1; 0 and negative
    // numbers stand as they are). False for an empty text, one that does not begin with a
    // decimal number (leading blanks skipped) and a number outside the int range.
    static bool parse_go_to(const char* text, int& index);
    // The text "*" leaves in the box: "(*)", or empty when it already held "(*)".
    static const char* star_text(const char* current);

    void clicked(Fl_Widget* button);
    void relayout() override;
    bool preferred_size(int* w, int* h) override;

private:
    SearchCommands commands_;
    std::function<void()> focus_root_;
    static void button_cb(Fl_Widget* w, void*);
};
