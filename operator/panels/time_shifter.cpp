/*
 * Builds paddle groups of three buttons and a row of three such groups, laid out by SimpLE and
 * sized in panel units by UnitBrain. A press travels up through virtual calls. The button's
 * callback reaches its parent Paddles' clicked, TimePaddles turns that into shift_by with plus or
 * minus its step, and TSPaddles hands the seconds to its TimeShifter's shift.
 */
#include "operator/panels/time_shifter.h"

#include "operator/panels/panel_unit.h"
#include "operator/settings/lang_table.h"
#include "widgets/skin.h"
#include "widgets/widget_brain.h"

namespace {

// Without a skin or style book, the widget keeps its default look.
void attach(Skin* skin, int id, Fl_Widget* w) {
    if (skin && skin->book) skin->book->attach(id, w);
}

// Preferred sizes in panel units.
class UnitBrain : public WidgetBrain {
public:
    UnitBrain(Fl_Widget* w, const Skin* skin, int units_w, int units_h)
        : WidgetBrain(w), skin_(skin), units_w_(units_w), units_h_(units_h) {}
    // With a panel unit of 20, Paddles (3 x 3 units) asks for 60 x 60 and TimeShifter (12 x 4) for
    // 240 x 80.
    bool preferred_size(int& w, int& h) override {
        const int u = panel_unit(skin_);
        w = units_w_ * u;
        h = units_h_ * u;
        return true;
    }

private:
    const Skin* skin_;
    int units_w_, units_h_;
};

// The buttons are made inside the Paddles group, so their parent is the Paddles itself.
void plus_cb(Fl_Widget* w, void*) {
    Paddles* p = static_cast<Paddles*>(w->parent());
    p->clicked(true, p->user);
}

void minus_cb(Fl_Widget* w, void*) {
    Paddles* p = static_cast<Paddles*>(w->parent());
    p->clicked(false, p->user);
}

struct PaddleRow {
    const char* label;
    double step;
    const char* plus_tip;
    const char* minus_tip;
};

// The steps are negative: "+" on the 1s paddle gives shift_by(-1.0), which TSPaddles passes on as
// shift(-1.0).
const PaddleRow PADDLE_ROWS[] = {
    {"0.1s", -0.1, "Skip 0.1 second forward.", "Rewind 0.1 second."},
    {"1s", -1.0, "Skip 1 second forward.", "Rewind 1 second."},
    {"5s", -5.0, "Skip 5 seconds forward.", "Rewind 5 seconds."},
};

}  // namespace

Paddles::Paddles(Skin* skin, const LangTable* lang, const char* label) : Fl_Group(0, 0, 0, 0) {
    plus = new LumoButton(0, 0, "+");
    minus = new LumoButton(0, 0, "-");
    label_button = new LumoButton(0, 0, tr(lang, label));
    end();
    plus->callback(plus_cb);
    minus->callback(minus_cb);
    layout.add_cell(label_button, 0, 0, 4, 2, 4, 4, 4, 0, 0, 0, 1, 1, 0, 0, 4, 4);
    layout.add_cell(minus, 0, 2, 2, 2, 4, 4, 4, 0, 0, 0, 1, 1, 0, 0, 4, 4);
    layout.add_cell(plus, 2, 2, 2, 2, 4, 4, 4, 0, 0, 0, 1, 1, 0, 0, 4, 4);
    attach(skin, STYLE_GREEN_BUTTON, plus);
    attach(skin, STYLE_GREEN_BUTTON, minus);
    attach(skin, STYLE_PLAYER_LABEL, label_button);
    // Laid out once at zero size; resize lays the parts out again.
    layout.layout_from(this);
    set_widget_brain(this, new UnitBrain(this, skin, 3, 3));
}

Paddles::~Paddles() {
    set_widget_brain(this, nullptr);
}

// The group's own resize scales the children first; the layout then puts them where their cells
// say.
void Paddles::resize(int x, int y, int w, int h) {
    Fl_Group::resize(x, y, w, h);
    layout.layout_from(this);
}

void Paddles::clicked(bool, void*) {}

TimePaddles::TimePaddles(Skin* skin, const LangTable* lang, const char* label, double step_)
    : Paddles(skin, lang, label), step(step_) {}

void TimePaddles::clicked(bool up, void*) {
    shift_by(up ? step : -step);
}

void TimePaddles::shift_by(double) {}

TSPaddles::TSPaddles(Skin* skin, const LangTable* lang, const char* label, double step_,
                     TimeShifter* shifter_)
    : TimePaddles(skin, lang, label, step_), shifter(shifter_) {}

void TSPaddles::shift_by(double seconds) {
    if (shifter) shifter->shift(seconds);
}

TimeShifter::TimeShifter(Skin* skin, const LangTable* lang) : Fl_Group(0, 0, 0, 0) {
    for (const PaddleRow& row : PADDLE_ROWS) {
        TSPaddles* p = new TSPaddles(skin, lang, row.label, row.step, this);
        p->plus->tooltip(tr(lang, row.plus_tip));
        p->minus->tooltip(tr(lang, row.minus_tip));
        paddles.push_back(p);
    }
    end();
    // One cell per paddle, in the order of PADDLE_ROWS.
    for (int i = 0; i < static_cast<int>(paddles.size()); ++i)
        layout.add_cell(paddles[i], i, 0, 1, 1, 3, 1, 4, 0, 0, 0, 1, 1, 0, 0, 4, 4);
    layout.layout_from(this);
    set_widget_brain(this, new UnitBrain(this, skin, 12, 4));
}

TimeShifter::~TimeShifter() {
    set_widget_brain(this, nullptr);
    // The toolkit would delete them as children too; doing it here keeps the vector honest.
    for (TSPaddles* p : paddles) {
        // Removed before deletion, so the group holds no pointer to a deleted child.
        remove(p);
        delete p;
    }
    paddles.clear();
}

void TimeShifter::resize(int x, int y, int w, int h) {
    Fl_Group::resize(x, y, w, h);
    layout.layout_from(this);
}

void TimeShifter::shift(double) {}
