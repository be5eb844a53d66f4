// The keyboard-help table: one row per entry, its keys drawn as key caps right-aligned in one
// column and its description beside them, a title above and "Ok" below. GUI thread only.
#pragma once

#include <FL/Fl_Button.H>

#include <memory>
#include <string>
#include <vector>

#include "operator/panels/control_panel.h"
#include "widgets/sim_layout.h"

// One row of the help text: its key labels and its description.
struct HelpRow {
    std::vector<std::string> keys;
    std::string description;
};

class HelpPanel : public ControlPanel {
public:
    std::unique_ptr<SimpLE> layout;  // made anew on each layout
    std::vector<Fl_Button*> keys;    // every key cap of every row, in row order
    std::vector<Fl_Button*> texts;   // one description per row
    std::vector<int> key_counts;
    std::vector<int> row_heights;
    Fl_Button* ok_button;
    Fl_Button* title;
    int width = 0, height = 0;  // preferred size, px

    // ok_label: the translated "Ok".
    HelpPanel(Skin* skin, const char* title_text, const char* help_text, const char* ok_label);
    ~HelpPanel() override;

    // "keys|description|keys|description...", keys split at ";". A text without a "|" has no
    // rows; what follows the last complete pair's "|" without another "|" is one more row.
    static std::vector<HelpRow> parse(const char* text);

    void relayout() override;
    bool preferred_size(int* w, int* h) override;

private:
    void lay_out();
};
