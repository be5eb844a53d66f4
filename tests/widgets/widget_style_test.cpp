// gtest comes first: the toolkit's drawing header pulls in X11 macros such as None.
#include <gtest/gtest.h>

#include "widgets/quick_image.h"
#include "widgets/widget_style.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>

#include <memory>
#include <typeinfo>
#include <vector>

namespace {

// Records which widget it was applied to and counts its destruction.
struct TraceStyle : WidgetStyle {
    // The tag doubles as the style's colour, so after apply a widget's color() shows which style
    // was applied last.
    TraceStyle(int tag_, std::vector<std::pair<int, Fl_Widget*>>* log_, int* deaths_)
        : WidgetStyle(Fl_Color(tag_), FL_FLAT_BOX, FL_SELECTION_COLOR, FL_NO_LABEL, false),
          tag(tag_),
          log(log_),
          deaths(deaths_) {}
    // Counts destructions so a test can tell whether the book deleted a style.
    ~TraceStyle() override { ++*deaths; }
    // Logs the pair before the base writes its fields, so the log gives the exact order of
    // application.
    void apply(Fl_Widget* w) const override {
        log->push_back({tag, w});
        WidgetStyle::apply(w);
    }
    int tag;
    std::vector<std::pair<int, Fl_Widget*>>* log;
    int* deaths;
};

class StyleBookTest : public ::testing::Test {
protected:
    // Clearing the current group keeps the widgets a test creates from being added to a group left
    // open earlier.
    void SetUp() override { Fl_Group::current(nullptr); }
    // The style is on the heap. The book takes ownership only when add_style accepts it; a refused
    // one must be deleted by the test.
    TraceStyle* trace(int tag) { return new TraceStyle(tag, &log, &deaths); }
    std::vector<std::pair<int, Fl_Widget*>> log;
    int deaths = 0;
};

TEST_F(StyleBookTest, AddStyleTakesExplicitAndAutomaticIds) {
    StyleBook book;
    // An explicit free id is returned as given, and 0 is accepted as an id.
    EXPECT_EQ(book.add_style(1, trace(1)), 1);
    EXPECT_EQ(book.add_style(0, trace(0)), 0);
    TraceStyle* refused = trace(9);
    EXPECT_EQ(book.add_style(1, refused), -1);  // taken: not taken over
    EXPECT_EQ(deaths, 0);
    delete refused;
    // A null style is refused without using up the id.
    EXPECT_EQ(book.add_style(5, nullptr), -1);
    EXPECT_TRUE(book.is_free(5));
    // Automatic ids step over the ids that were given explicitly.
    EXPECT_EQ(book.add_style(-1, trace(2)), 2);
    EXPECT_EQ(book.add_style(-1, trace(3)), 3);
    EXPECT_FALSE(book.is_free(3));
    EXPECT_TRUE(book.is_free(4));
    // One slot for each of ids 0 to 3.
    EXPECT_EQ(book.slots.size(), 4u);
    // Styles added through add_style are owned by the book, so clear deletes all four.
    EXPECT_TRUE(book.slots.at(2)->owns_style);
    deaths = 0;
    book.clear();
    EXPECT_EQ(deaths, 4);
    EXPECT_TRUE(book.slots.empty());
}

// apply returns the number of widgets it applied the style to: 0 for a style with no widget and -1
// for an unknown id. apply_all returns 3 here both times, once for each of the three styles,
// whether or not any widget is attached.
TEST_F(StyleBookTest, ApplyRunsInAttachOrderAndApplyAllInAscendingIds) {
    Fl_Box a(0, 0, 10, 10), b(0, 0, 10, 10), c(0, 0, 10, 10);
    StyleBook book;
    book.add_style(107, trace(107));
    book.add_style(100, trace(100));
    book.add_style(3, trace(3));
    EXPECT_EQ(book.apply_all(), 3);  // no widgets yet
    EXPECT_TRUE(log.empty());

    // attach returns 1 for a known id and 0 for an unknown one.
    EXPECT_EQ(book.attach(107, &a), 1);
    Fl_Widget* both[] = {&b, &a, &b, nullptr};
    // attach_all reads up to the null entry and keeps duplicates, so b is attached twice. It still
    // returns 1, not the number of widgets.
    EXPECT_EQ(book.attach_all(100, both), 1);
    EXPECT_EQ(book.attach(42, &c), 0);
    EXPECT_EQ(book.attach_all(42, both), 0);

    struct {
        int id;
        int result;
        std::vector<std::pair<int, Fl_Widget*>> applied;
    } cases[] = {
        {100, 3, {{100, &b}, {100, &a}, {100, &b}}},  // duplicates are applied twice
        {107, 1, {{107, &a}}},
        {3, 0, {}},
        {42, -1, {}},
    };
    for (const auto& k : cases) {
        log.clear();
        EXPECT_EQ(book.apply(k.id), k.result) << k.id;
        EXPECT_EQ(log, k.applied) << k.id;
    }

    log.clear();
    // Styles are applied in ascending id order (3, 100, 107), and within one id in the order the
    // widgets were attached.
    EXPECT_EQ(book.apply_all(), 3);
    EXPECT_EQ(
        log, (std::vector<std::pair<int, Fl_Widget*>>{{100, &b}, {100, &a}, {100, &b}, {107, &a}}));
    // A widget attached to two ids keeps the values of the higher one.
    EXPECT_EQ(a.color(), 107u);
    EXPECT_EQ(b.color(), 100u);
}

// detach_all_of takes a null-terminated array and drops every attachment of those widgets under
// every id, duplicates included; a null array is accepted. Neither call removes or deletes a
// style: id 1 stays taken and deaths stays 0.
TEST_F(StyleBookTest, DetachingKeepsTheStyles) {
    Fl_Box a(0, 0, 10, 10), b(0, 0, 10, 10);
    StyleBook book;
    book.add_style(1, trace(1));
    book.add_style(2, trace(2));
    book.attach(1, &a);
    book.attach(1, &b);
    book.attach(1, &a);
    book.attach(2, &a);
    Fl_Widget* gone[] = {&a, nullptr};
    book.detach_all_of(gone);
    EXPECT_EQ(book.apply(1), 1);  // only b is left
    EXPECT_EQ(book.apply(2), 0);
    book.detach_all_of(nullptr);
    book.detach_everything();
    EXPECT_EQ(book.apply(1), 0);
    EXPECT_FALSE(book.is_free(1));
    EXPECT_EQ(deaths, 0);
}

TEST_F(StyleBookTest, DestroyingTheBookDeletesOnlyOwnedStyles) {
    TraceStyle* kept = trace(7);
    {
        StyleBook book;
        book.add_style(1, trace(1));
        book.add_style(7, kept);
        // Cleared ownership makes the book's destructor leave this style alone, so only trace(1)
        // dies with the book and kept must be deleted by the test.
        book.slots.at(7)->owns_style = false;
    }
    EXPECT_EQ(deaths, 1);
    delete kept;
    EXPECT_EQ(deaths, 2);
}

class StyleApplyTest : public ::testing::Test {
protected:
    void SetUp() override { Fl_Group::current(nullptr); }
};

// The five fields are colour, selection colour, box, label type and visible focus. Label colour,
// label size and the down box keep the values set before apply.
TEST_F(StyleApplyTest, WidgetStyleWritesItsFiveFieldsOnly) {
    Fl_Button w(0, 0, 10, 10, "x");
    w.labelcolor(FL_RED);
    w.labelsize(33);
    w.down_box(FL_DOWN_BOX);
    w.set_visible_focus();
    WidgetStyle s(FL_GREEN, FL_BORDER_BOX, FL_BLUE, FL_SHADOW_LABEL, false);
    s.apply(&w);
    EXPECT_EQ(w.color(), FL_GREEN);
    EXPECT_EQ(w.selection_color(), FL_BLUE);
    EXPECT_EQ(w.box(), FL_BORDER_BOX);
    EXPECT_EQ(w.labeltype(), FL_SHADOW_LABEL);
    EXPECT_EQ(w.visible_focus(), 0u);
    EXPECT_EQ(w.labelcolor(), FL_RED);
    EXPECT_EQ(w.labelsize(), 33);
    EXPECT_EQ(w.down_box(), FL_DOWN_BOX);
    WidgetStyle focus(FL_BLACK, FL_FLAT_BOX, FL_BLACK, FL_NO_LABEL, true);
    focus.apply(&w);
    EXPECT_NE(w.visible_focus(), 0u);
    // The defaults.
    WidgetStyle d;
    EXPECT_EQ(d.color, FL_BLACK);
    EXPECT_EQ(d.selection_color, FL_SELECTION_COLOR);
    EXPECT_EQ(d.box, FL_FLAT_BOX);
    EXPECT_EQ(d.label_type, FL_NO_LABEL);
    EXPECT_FALSE(d.visible_focus);
}

TEST_F(StyleApplyTest, ButtonStyleSetsTheDownBoxOnlyOfButtonsAndOnlyWhenAsked) {
    // The trailing true asks for the down box to be cleared. The label type is always a normal
    // label and visible focus is always off, whatever the arguments.
    ButtonStyle s(FL_YELLOW, FL_UP_FRAME, FL_BLACK, 21, FL_WHITE, FL_COURIER, true);
    EXPECT_EQ(s.label_type, FL_NORMAL_LABEL);
    EXPECT_FALSE(s.visible_focus);

    Fl_Button button(0, 0, 10, 10, "b");
    button.down_box(FL_DOWN_BOX);
    s.apply(&button);
    EXPECT_EQ(button.down_box(), FL_NO_BOX);
    EXPECT_EQ(button.labelsize(), 21);
    EXPECT_EQ(button.labelfont(), FL_COURIER);
    EXPECT_EQ(button.labelcolor(), FL_WHITE);
    EXPECT_EQ(button.color(), FL_YELLOW);
    EXPECT_EQ(button.box(), FL_UP_FRAME);

    // With false the button's own down box is kept.
    ButtonStyle keep(FL_YELLOW, FL_UP_FRAME, FL_BLACK, 21, FL_WHITE, 0, false);
    Fl_Button other(0, 0, 10, 10, "c");
    other.down_box(FL_DOWN_BOX);
    keep.apply(&other);
    EXPECT_EQ(other.down_box(), FL_DOWN_BOX);

    // On a group (a composite) only colours, box, label type, focus and label attributes change.
    Fl_Group group(0, 0, 50, 50, "g");
    group.end();
    group.align(FL_ALIGN_LEFT);
    // The group is not a button, so there is no down box to change; its alignment and size are
    // untouched as well.
    s.apply(&group);
    EXPECT_EQ(group.color(), FL_YELLOW);
    EXPECT_EQ(group.labelsize(), 21);
    EXPECT_EQ(group.align(), FL_ALIGN_LEFT);
    EXPECT_EQ(group.w(), 50);
}

TEST_F(StyleApplyTest, ImgBStyleSetsImagesAndAlignmentButNotTheDownBox) {
    // The constructor makes its own greyed copy of the image for the inactive state. The copy has
    // FL_BACKGROUND_COLOR and the same number of lines, the style owns it, and the original keeps
    // its yellow.
    StockImage star(ICON_STAR, 10, 10, FL_YELLOW);
    ImgBStyle s(FL_BLACK, &star, FL_NO_BOX, FL_RED, 16, FL_GREEN, FL_ALIGN_IMAGE_BACKDROP);
    ASSERT_NE(s.inactive_image, nullptr);
    EXPECT_NE(s.inactive_image, &star);
    EXPECT_TRUE(s.owns_inactive_image);
    EXPECT_EQ(s.inactive_image->color, FL_BACKGROUND_COLOR);
    EXPECT_EQ(star.color, FL_YELLOW);
    EXPECT_EQ(s.inactive_image->lines.size(), star.lines.size());

    Fl_Button b(0, 0, 30, 30);
    b.down_box(FL_DOWN_BOX);
    // apply sets the image, the inactive image and the alignment, but never the down box.
    s.apply(&b);
    EXPECT_EQ(b.image(), &star);
    EXPECT_EQ(b.deimage(), s.inactive_image);
    EXPECT_EQ(b.align(), FL_ALIGN_IMAGE_BACKDROP);
    EXPECT_EQ(b.down_box(), FL_DOWN_BOX);
    EXPECT_EQ(b.labelcolor(), FL_GREEN);
    EXPECT_EQ(b.labelfont(), 0);

    // Without an image both label images become null.
    ImgBStyle none(FL_BLACK, nullptr, FL_NO_BOX, FL_RED, 24, FL_GREEN, FL_ALIGN_TEXT_NEXT_TO_IMAGE);
    EXPECT_EQ(none.inactive_image, nullptr);
    EXPECT_FALSE(none.owns_inactive_image);
    none.apply(&b);
    EXPECT_EQ(b.image(), nullptr);
    EXPECT_EQ(b.deimage(), nullptr);
    EXPECT_EQ(b.align(), FL_ALIGN_TEXT_NEXT_TO_IMAGE);
    EXPECT_EQ(b.labelsize(), 24);
}

TEST_F(StyleApplyTest, InputAndBrowserStylesWriteTextAttributesOfTheirKindOnly) {
    // The fourth argument is the text colour. An input style has no label and turns visible focus
    // on.
    InputStyle in(FL_BLACK, FL_FLAT_BOX, 0x00BBBBFF, FL_YELLOW);
    EXPECT_EQ(in.label_type, FL_NO_LABEL);
    EXPECT_TRUE(in.visible_focus);
    in.text_size = 19;
    in.text_font = FL_TIMES;
    in.cursor_color = FL_RED;
    Fl_Input input(0, 0, 100, 20);
    input.clear_visible_focus();
    // Visible focus was cleared first to show that apply sets it back on.
    in.apply(&input);
    EXPECT_EQ(input.textcolor(), FL_YELLOW);
    EXPECT_EQ(input.textsize(), 19);
    EXPECT_EQ(input.textfont(), FL_TIMES);
    EXPECT_EQ(input.cursor_color(), FL_RED);
    EXPECT_EQ(input.selection_color(), 0x00BBBBFFu);
    EXPECT_NE(input.visible_focus(), 0u);

    BrowserStyle br;
    br.text_color = FL_CYAN;
    br.text_size = 13;
    br.text_font = FL_COURIER;
    br.selection_color = FL_MAGENTA;
    Fl_Browser browser(0, 0, 100, 100);
    br.apply(&browser);
    EXPECT_EQ(browser.textcolor(), FL_CYAN);
    EXPECT_EQ(browser.textsize(), 13);
    EXPECT_EQ(browser.textfont(), FL_COURIER);
    EXPECT_EQ(browser.selection_color(), FL_MAGENTA);

    // Applied to a widget of another kind they write only the base part.
    Fl_Box box(0, 0, 10, 10);
    // On a box the input style writes only its base fields. The browser style on an input changes
    // the base selection colour but not the text colour.
    in.apply(&box);
    br.apply(&input);
    EXPECT_EQ(box.color(), FL_BLACK);
    EXPECT_EQ(input.textcolor(), FL_YELLOW);  // the browser style did not touch it
    EXPECT_EQ(input.selection_color(), FL_MAGENTA);
}

TEST(StyleCopy, CopyFromAndCloneKeepTheClassAndTheFields) {
    Fl_Group::current(nullptr);
    ButtonStyle button(FL_RED, FL_UP_FRAME, FL_BLUE, 22, FL_CYAN, FL_TIMES, true);
    InputStyle input(FL_GREEN, FL_DOWN_BOX, FL_RED, FL_MAGENTA);
    input.text_size = 11;
    input.text_font = 3;
    input.cursor_color = FL_YELLOW;
    BrowserStyle browser;
    browser.text_color = FL_RED;
    browser.text_size = 9;
    browser.text_font = 4;
    browser.box = FL_NO_BOX;
    WidgetStyle widget(FL_CYAN, FL_BORDER_BOX, FL_GREEN, FL_SHADOW_LABEL, true);

    // clone keeps the dynamic class and makes a new object carrying both the base and the subclass
    // fields.
    std::unique_ptr<WidgetStyle> clones[] = {
        std::unique_ptr<WidgetStyle>(widget.clone()), std::unique_ptr<WidgetStyle>(button.clone()),
        std::unique_ptr<WidgetStyle>(input.clone()), std::unique_ptr<WidgetStyle>(browser.clone())};
    const WidgetStyle* originals[] = {&widget, &button, &input, &browser};
    for (int i = 0; i < 4; ++i) {
        const WidgetStyle& clone = *clones[i];
        const WidgetStyle& original = *originals[i];
        EXPECT_EQ(typeid(clone), typeid(original)) << i;
        EXPECT_NE(clones[i].get(), originals[i]);
        EXPECT_EQ(clones[i]->color, originals[i]->color);
        EXPECT_EQ(clones[i]->box, originals[i]->box);
        EXPECT_EQ(clones[i]->label_type, originals[i]->label_type);
        EXPECT_EQ(clones[i]->visible_focus, originals[i]->visible_focus);
    }
    auto* bc = static_cast<ButtonStyle*>(clones[1].get());
    EXPECT_EQ(bc->label_size, 22);
    EXPECT_EQ(bc->label_font, FL_TIMES);
    EXPECT_EQ(bc->label_color, FL_CYAN);
    EXPECT_TRUE(bc->no_down_box);
    auto* ic = static_cast<InputStyle*>(clones[2].get());
    EXPECT_EQ(ic->text_size, 11);
    EXPECT_EQ(ic->text_font, 3);
    EXPECT_EQ(ic->cursor_color, FL_YELLOW);
    EXPECT_EQ(ic->text_color, FL_MAGENTA);
    auto* brc = static_cast<BrowserStyle*>(clones[3].get());
    EXPECT_EQ(brc->text_size, 9);
    EXPECT_EQ(brc->text_color, FL_RED);

    // copy_from of the base copies the five base fields and leaves the rest.
    ButtonStyle target(FL_BLACK, FL_FLAT_BOX, FL_BLACK, 8, FL_BLACK, 0, false);
    // Through a base reference, copy_from copies only the five base fields, so label_size and
    // no_down_box keep the target's values. From a ButtonStyle it copies those as well.
    target.copy_from(static_cast<const WidgetStyle&>(widget));
    EXPECT_EQ(target.color, FL_CYAN);
    EXPECT_EQ(target.label_type, FL_SHADOW_LABEL);
    EXPECT_TRUE(target.visible_focus);
    EXPECT_EQ(target.label_size, 8);
    EXPECT_FALSE(target.no_down_box);
    target.copy_from(button);
    EXPECT_EQ(target.label_size, 22);
    EXPECT_EQ(target.color, FL_RED);
    EXPECT_TRUE(target.no_down_box);

    InputStyle in2(FL_BLACK, FL_FLAT_BOX, FL_BLACK, FL_BLACK);
    in2.copy_from(input);
    EXPECT_EQ(in2.text_size, 11);
    EXPECT_EQ(in2.selection_color, FL_RED);
    BrowserStyle br2;
    br2.copy_from(browser);
    EXPECT_EQ(br2.text_font, 4);
    EXPECT_EQ(br2.box, FL_NO_BOX);
}

// Each ImgBStyle holds its own inactive image. A clone shares the active image pointer but makes a
// new greyed copy, so no two styles ever delete the same one.
TEST(StyleCopy, ImageButtonStylesNeverShareAnInactiveImage) {
    Fl_Group::current(nullptr);
    StockImage play(ICON_PLAY, 25, 25, FL_WHITE, 0, 0, 0, 4);
    StockImage cross(ICON_CROSS, 10, 10, FL_RED);
    ImgBStyle a(FL_GREEN, &play, FL_UP_FRAME, FL_BLACK, 18, FL_WHITE, 0);
    std::unique_ptr<ImgBStyle> b(a.clone());
    const ImgBStyle& b_ref = *b;
    EXPECT_EQ(typeid(b_ref), typeid(ImgBStyle));
    EXPECT_EQ(b->image, &play);
    EXPECT_NE(b->inactive_image, a.inactive_image);
    EXPECT_TRUE(b->owns_inactive_image);
    EXPECT_EQ(b->label_size, 18);
    EXPECT_EQ(b->color, FL_GREEN);

    ImgBStyle c(FL_RED, &cross, FL_NO_BOX, FL_BLACK, 16, FL_BLACK, FL_ALIGN_IMAGE_BACKDROP);
    c.copy_from(a);  // replaces (and frees) its own greyed cross
    EXPECT_EQ(c.image, &play);
    EXPECT_EQ(c.align, 0);
    EXPECT_EQ(c.color, FL_GREEN);
    ASSERT_NE(c.inactive_image, nullptr);
    EXPECT_NE(c.inactive_image, a.inactive_image);
    EXPECT_EQ(c.inactive_image->w(), play.w());
    EXPECT_EQ(c.inactive_image->color, FL_BACKGROUND_COLOR);
    c.copy_from(c);  // copying itself changes nothing
    EXPECT_EQ(c.image, &play);
    ASSERT_NE(c.inactive_image, nullptr);

    // Copying a style without an image drops the owned copy.
    ImgBStyle empty(FL_BLACK, nullptr, FL_NO_BOX, FL_BLACK, 16, FL_BLACK, 0);
    // The owned grey copy goes away and ownership is cleared, so c's destructor has nothing to
    // delete.
    c.copy_from(empty);
    EXPECT_EQ(c.image, nullptr);
    EXPECT_EQ(c.inactive_image, nullptr);
    EXPECT_FALSE(c.owns_inactive_image);

    // A plain button copy keeps the image fields.
    ButtonStyle plain(FL_BLUE, FL_FLAT_BOX, FL_BLACK, 30, FL_RED, 0, false);
    // Copying from a plain ButtonStyle changes the button fields, such as label size, but not the
    // image or the inactive image.
    b->copy_from(plain);
    EXPECT_EQ(b->image, &play);
    EXPECT_EQ(b->label_size, 30);
    // Destroying a, b and c frees each inactive image once (checked by the sanitizer build).
}

}  // namespace
