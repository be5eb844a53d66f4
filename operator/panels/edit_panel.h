// The edit panel: a multi-line editor for the source text of one subtitle, with "Use" and
// "Cancel". It serves the controller's edit part (the text in and out). GUI thread only.
#pragma once

#include <FL/Fl_Multiline_Input.H>

#include <functional>
#include <string>

#include "operator/control/edit_part.h"
#include "operator/panels/control_panel.h"
#include "operator/panels/panel_context.h"
#include "widgets/lumo_button.h"

class BodyPack;

class EditPanel : public ControlPanel, public EditPart {
public:
    LumoButton* use;
    LumoButton* cancel;
    Fl_Multiline_Input* editor;
    BodyPack* outer;
    BodyPack* button_column;
    BodyPack* editor_frame;

    EditPanel(const PanelContext& ctx);

    // EditPart: the editor's whole content (null empties it); the cursor goes to the start.
    void set_text(const char* text) override;
    std::string text() const override;

    void relayout() override;
    bool preferred_size(int* w, int* h) override;

private:
    EditCommands commands_;
    std::function<void()> focus_root_;
    static void button_cb(Fl_Widget* w, void*);
};
