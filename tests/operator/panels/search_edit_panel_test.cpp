// The search and edit panels under the test display, driven through their buttons into a real
// controller; and the "Go to #" number rule without a display.
#include "tests/operator/panels/panel_test_util.h"  // first: the test framework before X11

#include "operator/panels/edit_panel.h"
#include "operator/panels/search_panel.h"

#include <climits>
#include <string>

#include "model/sub_list.h"
#include "model/subtitle_doc.h"
#include "model/subtitle_formats.h"
#include "operator/windows/heart_commands.h"
#include "tests/operator/control/fake_parts.h"
#include "widgets/skin.h"

namespace {

using lumo_test::FakeParts;
using panel_test::click_on;
using panel_test::window_for;

TEST(GoToNumber, ParsesWithARangeCheck) {
    const struct {
        const char* text;
        bool ok;
        int index;
    } cases[] = {
        {"1", true, 0},
        {"  12", true, 11},
        {"\t3 and more", true, 2},
        {"0", true, 0},
        {"-4", true, -4},
        {"+7", true, 6},
        {"2147483647", true, INT_MAX - 1},
        {"-2147483648", true, INT_MIN},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"99999999999999999999999", false, 0},
        {"", false, 0},
        {"   ", false, 0},
        {"x12", false, 0},
        {"- 3", false, 0},
    };
    for (const auto& c : cases) {
        int index = 12345;
        EXPECT_EQ(SearchPanel::parse_go_to(c.text, index), c.ok) << '"' << c.text << '"';
        if (c.ok)
            EXPECT_EQ(index, c.index) << c.text;
        else
            EXPECT_EQ(index, 12345) << "untouched for " << c.text;
    }
    int index = 0;
    EXPECT_FALSE(SearchPanel::parse_go_to(nullptr, index));
}

class SearchEditTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fl_open_display(); }
    void SetUp() override {
        // A group another test left current (perhaps deleted since) must not adopt the panel.
        Fl_Group::current(nullptr);
        // Five subtitles, the fourth marked by the operator below.
        h.doc->set_from_utf8("Alpha\n\nBeta\n\nGamma\n\nDelta beta\n\nOmega\n", "s.txt",
                             ParseOptions{FORMAT_TXT, CANDY_OFF});
        h.on_document_changed();
        parts.install(h);
    }
    TempHome home;
    FakeLocaleName locale{"C"};
    Heart h{&locale};
    FakeParts parts;
    Skin skin{SkinSettings{}};
};

TEST_F(SearchEditTest, FindStarShowAndGoToFollowTheTable) {
    auto* p = new SearchPanel(panel_test::context(h, &skin));
    Fl_Double_Window* win = window_for(p);
    lumo_test::show_and_draw(win);
    EXPECT_STREQ(p->name, "SEARCH");
    EXPECT_LT(p->text->y(), p->find->y()) << "the text box above the buttons";

    // Find forward from the cursor, then back.
    p->text->value("beta");
    click_on(p->find);
    EXPECT_EQ(h.cursor, 1);
    click_on(p->find);
    EXPECT_EQ(h.cursor, 3) << "\"Delta beta\", case ignored";
    click_on(p->find_back);
    EXPECT_EQ(h.cursor, 1);

    // "*" puts "(*)" into the box, a second press clears it; "Find" then finds marks.
    h.toggle_mark(3);
    p->text->value("");
    click_on(p->star);
    EXPECT_STREQ(p->text->value(), "(*)");
    click_on(p->star);
    EXPECT_STREQ(p->text->value(), "");
    click_on(p->star);
    click_on(p->find);
    EXPECT_EQ(h.cursor, 3);

    // "Show" shows the box's text as free text and sends it, also when empty.
    p->text->value("free words");
    click_on(p->show_text);
    EXPECT_EQ(h.shown, -1);
    ASSERT_FALSE(parts.net.empty());
    EXPECT_EQ(parts.net.back().text, "free words");
    p->text->value("");
    click_on(p->show_text);
    EXPECT_EQ(parts.net.back().text, "");

    // "Go to #": numbers from 1; the count + 1 is behind the last; anything else keeps all.
    const struct {
        const char* text;
        int cursor;  // -99: unchanged
    } go[] = {
        {"1", 0},    {"0", 0}, {"5", 4}, {"6", 5}, {"7", -99}, {"nine", -99}, {"99999999999", -99},
        {"-1", -99}, {"3", 2}};
    for (const auto& g : go) {
        h.set_cursor(1, false);
        p->text->value(g.text);
        click_on(p->go_to);
        if (g.cursor == -99) {
            EXPECT_EQ(h.cursor, 1) << g.text;
            EXPECT_STREQ(p->text->value(), g.text) << "kept";
        } else {
            EXPECT_EQ(h.cursor, g.cursor) << g.text;
            EXPECT_STREQ(p->text->value(), "") << "emptied after " << g.text;
        }
    }
    delete win;
}

TEST_F(SearchEditTest, UseAppliesTheEditAndCancelLeavesTheSubtitle) {
    auto* p = new EditPanel(panel_test::context(h, &skin));
    h.set_edit_part(p);
    Fl_Double_Window* win = window_for(p);
    lumo_test::show_and_draw(win);
    EXPECT_STREQ(p->name, "EDIT");
    EXPECT_LT(p->use->y(), p->cancel->y());
    EXPECT_LT(p->use->x(), p->editor->x()) << "buttons left of the editor";

    h.edit_subtitle(2);
    EXPECT_STREQ(p->editor->value(), "Gamma");
    EXPECT_TRUE(parts.edit_mode);
    EXPECT_EQ(p->editor->position(), 0);
    p->editor->value("Gamma one\n\nGamma two");
    click_on(p->use);
    ASSERT_EQ(h.doc->subs->count(), 6) << "an empty line splits the subtitle";
    EXPECT_EQ(h.doc->subs->at(2)->source_text(), "Gamma one");
    EXPECT_EQ(h.doc->subs->at(3)->source_text(), "Gamma two");
    EXPECT_STREQ(p->editor->value(), "");
    EXPECT_EQ(h.edit_index, -1);
    EXPECT_FALSE(parts.edit_mode);

    h.edit_subtitle(0);
    p->editor->value("changed");
    click_on(p->cancel);
    EXPECT_EQ(h.doc->subs->at(0)->source_text(), "Alpha");
    EXPECT_STREQ(p->editor->value(), "");
    EXPECT_EQ(h.edit_index, -1);
    EXPECT_FALSE(parts.edit_mode);
    h.leave(static_cast<const EditPart*>(p));
    delete win;
}

}  // namespace
