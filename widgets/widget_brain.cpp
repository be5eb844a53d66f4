/*
 * Keeps one size-answering object per widget in that widget's user-data slot, with a registry of
 * live objects that tells a brain apart from other user data. set_widget_brain installs a brain
 * and asks the toolkit to watch the widget pointer. When the widget is destroyed, the toolkit
 * nulls holder_, and the next set_widget_brain call collects the brain. widget_preferred_size asks
 * the brain and falls back to the widget's current size. The text-based brains measure a bounded
 * run of a sample character in the widget's text font and scale the result up.
 */
#include "widgets/widget_brain.h"

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input_.H>
#include <FL/Fl_Spinner.H>
#include <FL/Fl_Widget.H>
#include <FL/fl_draw.H>

#include <string>
#include <unordered_set>
#include <vector>

#include "widgets/body_pack.h"

namespace {

// Every live brain. The user-data slot is also a callback argument, so a pointer found
// there is treated as a brain only when it is one of these. Never freed: brains may be
// deleted during static destruction.
std::unordered_set<WidgetBrain*>& live_brains() {
    static auto* brains = new std::unordered_set<WidgetBrain*>;
    return *brains;
}

// Measures `n` copies of `ch` in the given font and restores the drawing font afterwards.
void measure_run(char ch, int n, Fl_Font font, Fl_Fontsize size, int& w, int& h) {
    Fl_Font old_font = fl_font();
    Fl_Fontsize old_size = fl_size();
    std::string text(static_cast<size_t>(n), ch);
    fl_font(font, size);
    w = 0;
    h = 0;
    // w and h are zeroed first because fl_measure treats a nonzero w as a width to wrap at.
    fl_measure(text.c_str(), w, h, 1);
    // Before anything was drawn there is no font to go back to.
    if (old_size > 0) fl_font(old_font, old_size);
}

}  // namespace

WidgetBrain::WidgetBrain(Fl_Widget* w) : widget(w), panel(nullptr) {
    live_brains().insert(this);
}

WidgetBrain::~WidgetBrain() {
    // Only an installed brain registered a watch. It is released before the brain goes, so the
    // toolkit no longer writes into holder_.
    if (installed_) Fl::release_widget_pointer(holder_);
    live_brains().erase(this);
}

int box_border_w(Fl_Boxtype box) {
    int b = static_cast<int>(box);
    // Box types below 48 ask the toolkit; types 48 and 49 add a fixed 11; any higher type adds
    // nothing.
    if (b < 48) return Fl::box_dw(box);
    if (b <= 49) return 11;
    return 0;
}

int box_border_h(Fl_Boxtype box) {
    int b = static_cast<int>(box);
    if (b < 48) return Fl::box_dh(box);
    if (b <= 49) return 11;
    return 0;
}

bool WidgetBrain::preferred_size(int& w, int& h) {
    if (!widget) return false;
    int lw = 0, lh = 0;
    widget->measure_label(lw, lh);
    // A label of 40×14 in a box with toolkit borders of 4 and 4 gives 64×24.
    w = lw + box_border_w(widget->box()) + 20;
    h = lh + box_border_h(widget->box()) + 6;
    return true;
}

CheckButtonBrain::CheckButtonBrain(Fl_Widget* w) : WidgetBrain(w) {}

bool CheckButtonBrain::preferred_size(int& w, int& h) {
    if (!WidgetBrain::preferred_size(w, h)) return false;
    w += 30;
    return true;
}

MLInputBrain::MLInputBrain(Fl_Widget* w, int c, int l) : WidgetBrain(w), lines(l), chars(c) {}

bool MLInputBrain::preferred_size(int& w, int& h) {
    if (!widget || chars < 0 || lines < 0) return false;
    // Zero chars answers 0×0 and true, so the widget's current size is not used.
    if (chars == 0) {
        w = 0;
        h = 0;
        return true;
    }
    Fl_Font font = FL_HELVETICA;
    Fl_Fontsize size = FL_NORMAL_SIZE;
    if (auto* in = dynamic_cast<Fl_Input_*>(widget)) {
        font = in->textfont();
        size = in->textsize();
    }
    // At most 100 letters are measured, and the width is then scaled: for chars 250, if 100 W's
    // are 1200 wide, w is 250*1200/100 = 3000.
    int n = chars < 100 ? chars : 100;
    int mw = 0, mh = 0;
    measure_run('W', n, font, size, mw, mh);
    w = (n == chars) ? mw : chars * mw / n;
    h = lines * mh;
    return true;
}

SpinnerBrain::SpinnerBrain(Fl_Widget* w, int c) : WidgetBrain(w), chars(c) {}

bool SpinnerBrain::preferred_size(int& w, int& h) {
    if (!widget || chars < 0) return false;
    Fl_Font font = FL_HELVETICA;
    Fl_Fontsize size = FL_NORMAL_SIZE;
    // The spinner is tried first; any other Fl_Input_ gives its own text font; anything else keeps
    // Helvetica at the normal size.
    if (auto* sp = dynamic_cast<Fl_Spinner*>(widget)) {
        font = sp->textfont();
        size = sp->textsize();
    } else if (auto* in = dynamic_cast<Fl_Input_*>(widget)) {
        font = in->textfont();
        size = in->textsize();
    }
    int k = chars + 3;
    // For chars 100: k is 103, 64 digits are measured, and w is mw*103/64. Up to 64 chars, all k
    // digits are measured directly.
    int n = chars > 64 ? 64 : k;
    int mw = 0, mh = 0;
    measure_run('0', n, font, size, mw, mh);
    w = (n == k) ? mw : mw * k / n;
    h = mh;
    return true;
}

BodyLayoutBrain::BodyLayoutBrain(Fl_Widget* w) : WidgetBrain(w) {}

bool BodyLayoutBrain::preferred_size(int& w, int& h) {
    w = 0;
    h = 0;
    // A widget that is not a BodyLayout still answers 0×0 and true.
    if (auto* layout = dynamic_cast<BodyLayout*>(widget)) layout->measure(w, h);
    return true;
}

WidgetBrain* widget_brain(const Fl_Widget* widget) {
    if (!widget) return nullptr;
    // The pointer is not dereferenced until it is found in the live set, since the slot may hold
    // any callback argument.
    auto* p = static_cast<WidgetBrain*>(widget->user_data());
    if (!p || live_brains().count(p) == 0) return nullptr;
    return p;
}

void collect_orphan_brains() {
    // The dead brains are gathered first because deleting a brain erases it from the set being
    // walked.
    std::vector<WidgetBrain*> dead;
    for (WidgetBrain* b : live_brains())
        if (b->installed_ && !b->holder_) dead.push_back(b);
    for (WidgetBrain* b : dead) delete b;
}

void set_widget_brain(Fl_Widget* widget, WidgetBrain* brain) {
    collect_orphan_brains();
    if (!widget) {
        delete brain;
        return;
    }
    WidgetBrain* old = widget_brain(widget);
    widget->user_data(brain);
    // A brain already installed somewhere is stored in the slot but is not watched again. Setting
    // the same brain twice changes nothing.
    if (brain && brain != old && !brain->installed_) {
        brain->installed_ = true;
        brain->holder_ = widget;
        Fl::watch_widget_pointer(brain->holder_);
    }
    // The old brain is deleted only after the slot is overwritten. Its destructor releases its own
    // watch.
    if (old && old != brain) delete old;
}

bool link_brain_panel(Fl_Widget* widget, Fl_Group* panel) {
    WidgetBrain* brain = widget_brain(widget);
    if (!brain) return false;
    brain->panel = panel;
    return true;
}

Fl_Group* brain_panel(const Fl_Widget* widget) {
    WidgetBrain* brain = widget_brain(widget);
    return brain ? brain->panel : nullptr;
}

void release_brains_within(Fl_Group* group) {
    if (!group) return;
    for (int i = 0; i < group->children(); ++i) {
        Fl_Widget* child = group->child(i);
        // Goes depth first, so nested widgets lose their brains before their group does. The group
        // passed in keeps its own brain.
        if (Fl_Group* g = child->as_group()) release_brains_within(g);
        if (widget_brain(child)) set_widget_brain(child, nullptr);
    }
}

void widget_preferred_size(Fl_Widget* widget, int& w, int& h) {
    w = 0;
    h = 0;
    if (!widget) return;
    WidgetBrain* brain = widget_brain(widget);
    int bw = 0, bh = 0;
    // With no brain, or a brain that declines, the widget's current size is used.
    if (brain && brain->preferred_size(bw, bh)) {
        w = bw;
        h = bh;
    } else {
        w = widget->w();
        h = widget->h();
    }
}
