// The group-widget base of every panel of the main window, the preferred-size brain that lets
// packing rows ask a panel for its size, and the set through which a panel switches groups of
// its widgets on and off. GUI thread only.
#pragma once

#include <FL/Fl_Group.H>

#include <cstddef>
#include <utility>
#include <vector>

#include "widgets/widget_brain.h"

class Skin;

class ControlPanel : public Fl_Group {
public:
    const char* name;  // short upper-case name; "ANONYMOUS" when none was given
    // The styles the panel attaches its widgets to and restyles from; may be null (then
    // restyling only redraws).
    Skin* skin;

    // A group at 0,0 of the given size without a label; it becomes the current group, so the
    // subclass builds its children next and ends the group itself.
    ControlPanel(const char* name, Skin* skin, int w, int h);
    ~ControlPanel() override;
    ControlPanel(const ControlPanel&) = delete;
    ControlPanel& operator=(const ControlPanel&) = delete;

    // Resizes the group, then places the children.
    void resize(int x, int y, int w, int h) override;

    // Switches the members of the panel's enable set chosen by mask; the base has none.
    virtual void set_enabled(unsigned mask, bool on);
    void disable(unsigned mask) { set_enabled(mask, false); }
    // Applies every style of the style book in ascending id order, then redraws.
    virtual void restyle();
    // Places the children; the base leaves them where they are.
    virtual void relayout();
    // Natural size for packing; the base has none (false).
    virtual bool preferred_size(int* w, int* h);
};

// The brain in a panel's user-data slot: it answers with the panel's own preferred size.
class ControlPanelBrain : public WidgetBrain {
public:
    explicit ControlPanelBrain(ControlPanel* panel);
    bool preferred_size(int& w, int& h) override;

private:
    ControlPanel* owner_;
};

// Members a panel switches together: bit i of a mask selects the i-th member added.
class EnableSet {
public:
    enum Kind { ACTIVATE = 1, SHOW = 2 };
    // Appends the pair; a null widget is not added (0). Returns 1 when added.
    int add(Fl_Widget* widget, int kind);
    // Kind 1 members are activated or deactivated, kind 2 members shown or hidden; other
    // kinds are listed but never switched. Bits beyond the members are ignored.
    void apply(unsigned mask, bool on) const;
    std::size_t size() const { return members_.size(); }

private:
    std::vector<std::pair<Fl_Widget*, int>> members_;
};
