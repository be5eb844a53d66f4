/*
 * Tests of the panel base class and its EnableSet, run without showing a window. SizedPanel
 * overrides the two layout hooks so the tests can see when resize reaches relayout and when a
 * reported size replaces the current one. Each test clears the current group first, so its widgets
 * join only the groups it opens itself.
 */
#include "operator/panels/control_panel.h"

#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "widgets/body_pack.h"
#include "widgets/skin.h"
#include "widgets/widget_brain.h"

namespace {

// Reports a fixed 123 by 45 and counts relayout calls.
class SizedPanel : public ControlPanel {
public:
    int layouts = 0;
    SizedPanel(const char* panel_name, Skin* panel_skin)
        : ControlPanel(panel_name, panel_skin, 30, 40) {}
    void relayout() override { ++layouts; }
    bool preferred_size(int* w, int* h) override {
        *w = 123;
        *h = 45;
        return true;
    }
};

// By address: the widget may be gone already.
bool attached(const Skin& skin, int id, std::uintptr_t w) {
    for (const Fl_Widget* x : skin.book->slots.at(id)->widgets)
        if (reinterpret_cast<std::uintptr_t>(x) == w) return true;
    return false;
}

TEST(ControlPanel, NameSizeBrainAndLayoutHooks) {
    // New FLTK widgets join the current group, so a group left open elsewhere must not adopt this
    // panel.
    Fl_Group::current(nullptr);
    ControlPanel plain(nullptr, nullptr, 70, 80);
    plain.end();
    // A null name becomes this fixed name, and no label is set.
    EXPECT_STREQ(plain.name, "ANONYMOUS");
    EXPECT_EQ(plain.x(), 0);
    EXPECT_EQ(plain.y(), 0);
    EXPECT_EQ(plain.w(), 70);
    EXPECT_EQ(plain.h(), 80);
    EXPECT_EQ(plain.label(), nullptr);
    int w = -1, h = -1;
    EXPECT_FALSE(plain.preferred_size(&w, &h));
    // Without its own size a panel packs at its current size.
    widget_preferred_size(&plain, w, h);
    EXPECT_EQ(w, 70);
    EXPECT_EQ(h, 80);
    EXPECT_EQ(brain_panel(&plain), &plain);

    SizedPanel sized("DASH", nullptr);
    // The child list stays open for the subclass: a widget made now is the panel's.
    auto* child = new Fl_Box(0, 0, 5, 5);
    sized.end();
    EXPECT_EQ(child->parent(), &sized);
    EXPECT_STREQ(sized.name, "DASH");
    widget_preferred_size(&sized, w, h);
    EXPECT_EQ(w, 123);
    EXPECT_EQ(h, 45);
    // One resize runs relayout exactly once.
    sized.resize(10, 20, 300, 200);
    EXPECT_EQ(sized.layouts, 1);
    EXPECT_EQ(sized.w(), 300);
    sized.disable(0xFF);  // the base has no members: nothing happens
}

TEST(ControlPanel, RestyleAppliesTheWholeBookAndDeathDetaches) {
    Skin skin{SkinSettings{}};
    Fl_Group::current(nullptr);
    auto* panel = new SizedPanel("FILE", &skin);
    auto* inner = new Fl_Group(0, 0, 10, 10);
    auto* deep = new Fl_Button(0, 0, 5, 5, "x");
    inner->end();
    panel->end();
    skin.book->attach(STYLE_PANEL_BACKGROUND, panel);
    skin.book->attach(STYLE_GREEN_BUTTON, deep);
    // Both start red, so matching the skin afterwards shows that restyle reached the panel and the
    // button inside the nested group.
    panel->color(FL_RED);
    deep->color(FL_RED);
    panel->restyle();
    EXPECT_EQ(panel->color(), skin.panel_background->color);
    EXPECT_EQ(deep->color(), skin.green_button->color);
    // A deleted panel leaves no pointer to itself or its widgets in the book.
    const auto panel_at = reinterpret_cast<std::uintptr_t>(panel);
    const auto deep_at = reinterpret_cast<std::uintptr_t>(deep);
    EXPECT_TRUE(attached(skin, STYLE_GREEN_BUTTON, deep_at));
    delete panel;
    EXPECT_FALSE(attached(skin, STYLE_PANEL_BACKGROUND, panel_at));
    EXPECT_FALSE(attached(skin, STYLE_GREEN_BUTTON, deep_at));
    // The book stays usable after the deletion and still applies at least one style.
    EXPECT_GE(skin.book->apply_all(), 1);
}

TEST(EnableSet, SwitchesChosenMembersByKind) {
    struct Case {
        unsigned mask;
        bool on;
        bool active0, visible1, active2, visible3;
    };
    // Members: 0 kind 1, 1 kind 2, 2 kind 1, 3 kind 7 (listed, never switched).
    const Case cases[] = {
        {0, false, true, true, true, true},  // mask 0: nothing changes
        {0x1, false, false, true, true, true},
        {0x2, false, true, false, true, true},
        {0x5, false, false, true, false, true},
        {0xF, false, false, false, false, true},      // kind 7 stays
        {0xFFFFFFF0, false, true, true, true, true},  // bits beyond the members are ignored
        {0xFFFFFFFF, false, false, false, false, true},
    };
    for (const Case& c : cases) {
        Fl_Group::current(nullptr);
        // The group on the stack deletes its four boxes at the end of each round, so every case
        // starts from fresh widgets.
        Fl_Group g(0, 0, 100, 100);
        Fl_Box& a = *new Fl_Box(0, 0, 1, 1);
        Fl_Box& b = *new Fl_Box(0, 0, 1, 1);
        Fl_Box& d = *new Fl_Box(0, 0, 1, 1);
        Fl_Box& e = *new Fl_Box(0, 0, 1, 1);
        g.end();
        EnableSet set;
        EXPECT_EQ(set.add(&a, 1), 1);
        // A null member is refused with 0 and takes no bit, so the four members hold bits 0 to 3.
        EXPECT_EQ(set.add(nullptr, 2), 0);
        EXPECT_EQ(set.add(&b, 2), 1);
        EXPECT_EQ(set.add(&d, 1), 1);
        EXPECT_EQ(set.add(&e, 7), 1);
        EXPECT_EQ(set.size(), 4u);
        set.apply(c.mask, c.on);
        EXPECT_EQ(a.active() != 0, c.active0) << std::hex << c.mask;
        EXPECT_EQ(b.visible() != 0, c.visible1) << std::hex << c.mask;
        EXPECT_EQ(d.active() != 0, c.active2) << std::hex << c.mask;
        EXPECT_EQ(e.visible() != 0 && e.active() != 0, c.visible3) << std::hex << c.mask;
        // Switching back on restores everything the mask chose.
        set.apply(c.mask, true);
        EXPECT_TRUE(a.active() && b.visible() && d.active() && e.visible());
    }
}

}  // namespace
