// The title display: the large area that shows the current subtitle (in the main window and
// filling the billboard window), drawn as multi-line styled text on black, aligned to the top
// or the bottom with a border that keeps the text off that edge. GUI thread only.
#pragma once

#include <FL/Fl_Button.H>

#include <functional>
#include <vector>

#include "model/paint.h"
#include "operator/panels/control_panel.h"
#include "widgets/font_family.h"

class TitleButton : public Fl_Button {
public:
    std::vector<Paint> runs;  // style runs of the label text
    bool has_runs = false;    // the runs came with the text
    int cached_face = -1;     // the label font the family below belongs to
    FontFamily family{{0, 0, 0, 0}};
    // The eight candy colours the runs' palette slots name; null: the toolkit's first colours.
    const Fl_Color* palette = nullptr;

    TitleButton();

protected:
    void draw() override;
};

class TitlePanel : public ControlPanel {
public:
    TitleButton* button;  // the only child
    int style_id;         // 51 main title, 52 billboard title
    int* border;          // the setting holding the border in pixels; may be null (0)
    bool top;             // the text is aligned to the top (else the bottom)
    // Mouse pushes on the title: called with 1 (left) or 3 (right); the panel consumes both.
    std::function<void(int button)> clicked;

    TitlePanel(int style_id, int* border, Skin* skin, const Fl_Color* palette, int w, int h,
               bool top);
    ~TitlePanel() override;

    // Shows a text (null: nothing) with its runs (null: none).
    void set_text(const char* text, const std::vector<Paint>* runs);
    // Aligns the text to the top or the bottom edge; the caller lays the panel out again.
    void set_top(bool top);
    void relayout() override;
    int handle(int event) override;
};
