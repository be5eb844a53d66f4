/*
 * The panel base installs a `ControlPanelBrain` in its own user-data slot on construction and
 * removes it on destruction. Before removing it, the destructor detaches every widget of the
 * panel's subtree from the style book. `resize` calls the virtual `relayout`, so subclasses place
 * their children whenever the group's box changes. `EnableSet` maps mask bits to the widgets added
 * to it, in the order they were added.
 */
#include "operator/panels/control_panel.h"

#include "widgets/skin.h"
#include "widgets/widget_style.h"

#include <vector>

namespace {

// Pre-order: the widget first, then each child's subtree in child order.
void collect_subtree(Fl_Widget* w, std::vector<Fl_Widget*>& out) {
    out.push_back(w);
    Fl_Group* g = w->as_group();
    if (!g) return;
    for (int i = 0; i < g->children(); ++i) collect_subtree(g->child(i), out);
}

}  // namespace

ControlPanel::ControlPanel(const char* n, Skin* s, int w, int h_px)
    : Fl_Group(0, 0, w, h_px), name(n ? n : "ANONYMOUS"), skin(s) {
    set_widget_brain(this, new ControlPanelBrain(this));
}

ControlPanel::~ControlPanel() {
    // The styles keep raw widget pointers: whatever is still attached must not outlive us there.
    if (skin && skin->book) {
        std::vector<Fl_Widget*> all;
        collect_subtree(this, all);
        // A null entry ends the list for `detach_all_of`.
        all.push_back(nullptr);
        skin->book->detach_all_of(all.data());
    }
    set_widget_brain(this, nullptr);
}

void ControlPanel::resize(int x, int y, int w, int h) {
    // The group gets its new box first, so `relayout` places the children inside it.
    Fl_Group::resize(x, y, w, h);
    relayout();
}

void ControlPanel::set_enabled(unsigned, bool) {}

void ControlPanel::restyle() {
    if (skin && skin->book) skin->book->apply_all();
    redraw();
}

void ControlPanel::relayout() {}

bool ControlPanel::preferred_size(int*, int*) {
    return false;
}

ControlPanelBrain::ControlPanelBrain(ControlPanel* p) : WidgetBrain(p), owner_(p) {
    panel = p;
}

bool ControlPanelBrain::preferred_size(int& w, int& h) {
    // A brain with no owner reports no preferred size.
    return owner_ && owner_->preferred_size(&w, &h);
}

int EnableSet::add(Fl_Widget* widget, int kind) {
    // A null widget takes no index, so bit i always names the i-th non-null widget that was added.
    if (!widget) return 0;
    members_.emplace_back(widget, kind);
    return 1;
}

void EnableSet::apply(unsigned mask, bool on) const {
    // The loop stops at the member count, at 32 bits, or once no higher bits are set: mask 0b101
    // with five members visits only i = 0, 1 and 2.
    for (size_t i = 0; i < members_.size() && i < 32 && (mask >> i) != 0; ++i) {
        if (!(mask & (1u << i))) continue;
        Fl_Widget* w = members_[i].first;
        switch (members_[i].second) {
            case ACTIVATE:
                if (on)
                    w->activate();
                else
                    w->deactivate();
                break;
            case SHOW:
                if (on)
                    w->show();
                else
                    w->hide();
                break;
            default:
                break;
        }
    }
}
