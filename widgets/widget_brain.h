// Preferred sizes: the small object ("brain") that a widget keeps in its user-data slot.
// It answers the widget's preferred size for the packing groups and records the panel
// that owns the widget, so that a callback can find its panel. GUI thread only.
#pragma once

#include <FL/Enumerations.H>

class Fl_Widget;
class Fl_Group;

class WidgetBrain {
public:
    Fl_Widget* widget;  // the widget whose user-data slot holds this brain; not owned
    // The owning panel (a group of the layer above) or null; not owned.
    Fl_Group* panel;

    explicit WidgetBrain(Fl_Widget* widget);
    virtual ~WidgetBrain();
    // Label size plus the box's border widths, plus 20 wide and 6 high; false without a widget.
    virtual bool preferred_size(int& w, int& h);

    WidgetBrain(const WidgetBrain&) = delete;
    WidgetBrain& operator=(const WidgetBrain&) = delete;

private:
    friend void set_widget_brain(Fl_Widget*, WidgetBrain*);
    friend void collect_orphan_brains();
    // The widget whose slot holds this brain; the toolkit clears it when that widget is
    // destroyed, so the brain can be collected afterwards.
    Fl_Widget* holder_ = nullptr;
    bool installed_ = false;
};

// Check buttons need room for the check mark: 30 more than a plain widget.
class CheckButtonBrain : public WidgetBrain {
public:
    explicit CheckButtonBrain(Fl_Widget* widget);
    bool preferred_size(int& w, int& h) override;
};

// A text input sized for `chars` letters "W" and `lines` lines in its own text font.
class MLInputBrain : public WidgetBrain {
public:
    int lines;
    int chars;
    MLInputBrain(Fl_Widget* widget, int chars, int lines);
    bool preferred_size(int& w, int& h) override;
};

// A spinner sized for `chars` + 3 digits (room for the arrows) in its text font, one line.
class SpinnerBrain : public WidgetBrain {
public:
    int chars;
    SpinnerBrain(Fl_Widget* widget, int chars);
    bool preferred_size(int& w, int& h) override;
};

// A packing group answers with its own measure.
class BodyLayoutBrain : public WidgetBrain {
public:
    explicit BodyLayoutBrain(Fl_Widget* widget);
    bool preferred_size(int& w, int& h) override;
};

// Deletes the brain the widget holds, if any, and stores `brain` (may be null) in its
// user-data slot. The widget owns the brain from then on: once the widget is destroyed the
// brain is deleted (at the latest by the next call here). A null widget: the brain is deleted.
void set_widget_brain(Fl_Widget* widget, WidgetBrain* brain);
// Deletes every installed brain whose widget has been destroyed.
void collect_orphan_brains();
// The brain in the widget's user-data slot, or null when the slot holds anything else.
WidgetBrain* widget_brain(const Fl_Widget* widget);
// Records the owning panel in the widget's brain; false when the widget has no brain.
bool link_brain_panel(Fl_Widget* widget, Fl_Group* panel);
// The panel recorded in the widget's brain, or null.
Fl_Group* brain_panel(const Fl_Widget* widget);
// Deletes the brains of every widget below `group` (not the group's own). Groups that are
// about to delete their children call this, since the toolkit does not tell a brain that
// its widget is gone.
void release_brains_within(Fl_Group* group);

// Border widths that the preferred sizes add for a box type.
int box_border_w(Fl_Boxtype box);
int box_border_h(Fl_Boxtype box);

// Preferred size of one widget: its brain's answer when it gives one, else its current size.
void widget_preferred_size(Fl_Widget* widget, int& w, int& h);
