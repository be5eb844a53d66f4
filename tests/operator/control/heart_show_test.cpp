// The controller's showing, cursor, marking and keyboard decisions, checked through what it
// hands to the title display, the billboard, the list view, the recorder and the network.
#include <FL/Enumerations.H>
#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "model/sub_list.h"
#include "model/subtitle_doc.h"
#include "model/subtitle_formats.h"
#include "operator/control/heart.h"
#include "operator/settings/locale_name.h"
#include "operator/settings/prefs.h"
#include "tests/operator/control/fake_parts.h"
#include "tests/operator/temp_home.h"

namespace {

using lumo_test::FakeParts;
using lumo_test::Sent;

// A controller with a loaded plain-text document: 0 "One", 1 a comment, 2 "Three" (marked),
// 3 "Four".
constexpr const char* FOUR = "One\n\n#note\n\n(*)Three\n\nFour\n";

// Every test starts with FOUR loaded and with the fake parts empty; load() can be called again to
// swap in another document the same way.
class HeartShow : public ::testing::Test {
protected:
    void SetUp() override { load(FOUR); }
    // Installs the fakes with the new list before on_document_changed so the reset reaches them.
    // forget() then drops what that reset produced, so each check sees only the calls made after
    // loading.
    void load(const char* text, bool spaces = false) {
        h.doc->set_from_utf8(text, "show.txt", ParseOptions{FORMAT_TXT, CANDY_OFF});
        h.prefs->with_spaces = spaces ? 1 : 0;
        hooks.list = h.doc->subs;
        hooks.install(h);
        h.on_document_changed();
        hooks.forget();
    }
    // Declared before h, so the temporary home exists while the Heart is built and is removed only
    // after the Heart is destroyed.
    TempHome home;
    FakeLocaleName locale{"C"};
    Heart h{&locale};
    FakeParts hooks;
};

// show_next returns the new cursor. With four subtitles it walks 1, 2, 3, 4 and then stays at 4,
// the count, where each further press only blanks with index -2.
TEST_F(HeartShow, NextWalksTheDocumentAndBlanksBehindTheEnd) {
    ASSERT_EQ(h.doc->subs->count(), 4);
    EXPECT_EQ(h.cursor, 0);
    EXPECT_EQ(h.shown, -2);
    const std::vector<int> cursors{1, 2, 3, 4, 4};
    for (int want : cursors) EXPECT_EQ(h.show_next(), want);
    // The comment line reaches the title with no text, which the fake records as "<null>"; past
    // the end the title gets an empty string.
    EXPECT_EQ(hooks.title, (std::vector<std::string>{"One", "<null>", "Three", "Four", ""}));
    EXPECT_EQ(hooks.billboard, hooks.title);
    // The comment line goes out with its own display text although nothing is shown here.
    EXPECT_EQ(hooks.net,
              (std::vector<Sent>{{"One", 0}, {"#note", 1}, {"Three", 2}, {"Four", 3}, {"", -2}}));
    // The recorder gets each shown index, and -2 for the blank past the end.
    EXPECT_EQ(hooks.recorded, (std::vector<int>{0, 1, 2, 3, -2}));
    // Only index 2, the one starting with the (*) marker, lights the mark indicator.
    EXPECT_EQ(hooks.indicator, (std::vector<bool>{false, false, true, false, false}));
    // list_first gets the new cursor for each press that moved it; the fifth press leaves the
    // cursor at 4 and adds nothing.
    EXPECT_EQ(hooks.list_first, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(hooks.seeks, (std::vector<int>{1, 2, 3})) << "nothing to seek to behind the end";
    EXPECT_EQ(h.shown, -2);
    EXPECT_EQ(h.cursor, 4);
}

// With the spaces option a shown subtitle leaves a blank pending, so the next press sends ""
// instead of advancing. A comment leaves none, so in the second case B follows #c at once and the
// blank comes after B.
TEST_F(HeartShow, SpacesRuleAlternatesExceptAfterComments) {
    struct Case {
        const char* text;
        bool spaces;
        std::vector<Sent> want;  // what three presses send
    };
    const Case cases[] = {
        {"A\n\nB\n\nC\n", true, {{"A", 0}, {"", -2}, {"B", 1}}},
        {"#c\n\nB\n\nC\n", true, {{"#c", 0}, {"B", 1}, {"", -2}}},
        {"A\n\nB\n\nC\n", false, {{"A", 0}, {"B", 1}, {"C", 2}}},
    };
    for (const Case& c : cases) {
        load(c.text, c.spaces);
        for (int i = 0; i < 3; ++i) h.show_next();
        EXPECT_EQ(hooks.net, c.want) << c.text << " spaces " << c.spaces;
    }
    // Without the option a pending blank is never honoured.
    load("A\n\nB\n", false);
    // Set by hand to show that the flag alone does nothing while with_spaces is 0.
    h.blank_pending = true;
    h.show_next();
    EXPECT_EQ(hooks.net, (std::vector<Sent>{{"A", 0}}));
}

TEST_F(HeartShow, HidingAndShowingAgain) {
    h.show_next();  // "One"
    hooks.forget();
    // Hiding sends a blank but keeps what was shown, so the next toggle sends index 0 again.
    h.toggle_hide();
    EXPECT_EQ(hooks.net, (std::vector<Sent>{{"", -2}}));
    EXPECT_EQ(h.shown, -2);
    h.toggle_hide();
    EXPECT_EQ(hooks.net, (std::vector<Sent>{{"", -2}, {"One", 0}}));
    EXPECT_EQ(h.shown, 0);
    // Showing again counts as a show, so a blank is pending afterwards.
    EXPECT_TRUE(h.blank_pending);
    EXPECT_EQ(h.cursor, 1) << "showing again leaves the cursor";

    // Free text is not shown again.
    h.show_subtitle(-1, "Hello venue", true);
    h.toggle_hide();
    hooks.forget();
    h.toggle_hide();
    EXPECT_TRUE(hooks.net.empty());
    EXPECT_EQ(h.shown, -2);

    // A subtitle that has since gone blanks instead.
    h.show_subtitle(3, "", false);
    h.toggle_hide();
    // Erasing index 3 leaves three subtitles, so the remembered index is out of range and the
    // toggle blanks.
    h.doc->subs->erase_at(3);
    hooks.forget();
    h.toggle_hide();
    EXPECT_EQ(hooks.net, (std::vector<Sent>{{"", -2}}));
    EXPECT_EQ(h.shown, -2);
}

TEST_F(HeartShow, FreeTextAndSplash) {
    // show_subtitle returns false here, and shown becomes -1, the value used for free text.
    EXPECT_FALSE(h.show_subtitle(-1, "Pause", true));
    EXPECT_EQ(h.shown, -1);
    EXPECT_TRUE(hooks.recorded.empty()) << "free text never reaches the recorder";
    // The splash reaches the title but not the network, so the network list still holds only
    // Pause.
    h.show_splash();
    EXPECT_EQ(hooks.net, (std::vector<Sent>{{"Pause", -1}})) << "the splash is never sent";
    EXPECT_EQ(hooks.title.back(), h.splash_text);
    // Any other index, also one out of range, shows nothing.
    for (int bad : {-7, 4, 99}) {
        hooks.forget();
        EXPECT_FALSE(h.show_subtitle(bad, "ignored", true));
        EXPECT_EQ(h.shown, -2);
        EXPECT_EQ(hooks.net, (std::vector<Sent>{{"", -2}})) << bad;
        EXPECT_EQ(hooks.recorded, (std::vector<int>{-2}));
    }
}

// move_cursor clamps to 0..count-1, and by these cases a step larger than one moves five places in
// its direction. For example 0+3 gives 5, 10-2 gives 5, and 8+2 gives 13, which clamps to 11.
TEST_F(HeartShow, BrowsingClampsAndHidesWithoutSending) {
    struct Case {
        int from;
        int step;
        int want;
    };
    std::string twelve;
    // Twelve one-line subtitles s0 to s11, so the last valid index is 11.
    for (int i = 0; i < 12; ++i) twelve += "s" + std::to_string(i) + "\n\n";
    load(twelve.c_str());
    ASSERT_EQ(h.doc->subs->count(), 12);
    const Case cases[] = {{0, 3, 5},  {10, -2, 5}, {9, -3, 4},  {8, 1, 9}, {2, -1, 1}, {2, -3, 0},
                          {8, 2, 11}, {11, 1, 11}, {12, 0, 11}, {0, 0, 0}, {1, -5, 0}};
    for (const Case& c : cases) {
        // set_cursor accepts values up to the count, 12 included; show_subtitle then puts index 0
        // on screen so the move has something to blank.
        ASSERT_TRUE(h.set_cursor(c.from, false));
        h.show_subtitle(0, "", true);
        hooks.forget();
        // Starting at 12, the count, even a zero step clamps to 11.
        EXPECT_EQ(h.move_cursor(c.step), c.want) << c.from << " " << c.step;
        EXPECT_EQ(h.cursor, c.want);
        EXPECT_EQ(h.shown, -2);
        EXPECT_TRUE(hooks.net.empty()) << "browsing blanks locally only";
        // Only the local title is blanked, and the list seeks to the new cursor.
        EXPECT_EQ(hooks.title, (std::vector<std::string>{""}));
        EXPECT_EQ(hooks.seeks, (std::vector<int>{c.want}));
    }
    // set_cursor refuses what lies outside 0..count.
    for (int bad : {-1, 13}) EXPECT_FALSE(h.set_cursor(bad, true));
    EXPECT_TRUE(h.set_cursor(12, false));
    EXPECT_EQ(h.cursor, 12);
}

// With no subtitles the cursor is -1, and show_next returns it while blanking.
TEST_F(HeartShow, EmptyDocument) {
    load("");
    ASSERT_EQ(h.doc->subs->count(), 0);
    EXPECT_EQ(h.cursor, -1);
    EXPECT_EQ(h.show_next(), -1);
    EXPECT_EQ(hooks.net, (std::vector<Sent>{{"", -2}}));
    // From -1 either step lands on 0.
    for (int step : {1, -1}) {
        h.cursor = -1;
        EXPECT_EQ(h.move_cursor(step), 0);
        EXPECT_EQ(h.cursor, 0);
    }
    hooks.forget();
    // show_next from 0 in an empty list returns 0 and blanks again.
    EXPECT_EQ(h.show_next(), 0);
    EXPECT_EQ(hooks.net, (std::vector<Sent>{{"", -2}}));
    EXPECT_EQ(h.toggle_mark_displayed(), -1);
    // Searching an empty list leaves the cursor where it is.
    h.search("x", true);
    EXPECT_EQ(h.cursor, 0);
}

// toggle_mark_displayed returns 1 when it adds the (*) marker, 0 when it removes it and -1 when
// there is no target.
TEST_F(HeartShow, MarkingTheShownOrJustHiddenSubtitle) {
    h.show_next();  // "One"
    EXPECT_EQ(h.toggle_mark_displayed(), 1);
    EXPECT_EQ(h.doc->subs->at(0)->source_text(), "(*)One");
    EXPECT_EQ(hooks.indicator.back(), true);
    h.toggle_hide();
    EXPECT_EQ(h.toggle_mark_displayed(), 0) << "just hidden: still the target";
    EXPECT_EQ(h.doc->subs->at(0)->source_text(), "One");
    h.move_cursor(1);
    EXPECT_EQ(h.toggle_mark_displayed(), -1) << "the cursor moved since";
    EXPECT_FALSE(h.doc->subs->at(0)->is_marked());
    // Nothing shown at all.
    load(FOUR);
    EXPECT_EQ(h.toggle_mark_displayed(), -1);

    // Marking by index relays the list out and leaves the indicator.
    hooks.indicator.clear();
    // toggle_mark(index) gives the same 1/0/-1 results. Index 2 starts marked and index 3 does
    // not; 4, the count, and -1 are refused.
    EXPECT_EQ(h.toggle_mark(2), 0);
    EXPECT_EQ(h.toggle_mark(3), 1);
    EXPECT_EQ(h.toggle_mark(4), -1);
    EXPECT_EQ(h.toggle_mark(-1), -1);
    // Only the two accepted toggles relay out the list.
    EXPECT_EQ(hooks.list_relayouts, 2);
    EXPECT_TRUE(hooks.indicator.empty());
}

// Going forward, search starts after the cursor; going backward, it starts before it. It ignores
// case and leaves the cursor alone when nothing matches, and "(*)" finds the marked subtitles.
TEST_F(HeartShow, SearchMovesOnlyTheCursor) {
    load("alpha\n\nBeta\n\n(*)gamma\n\nbeta two\n\n(*)delta\n");
    h.show_next();  // alpha, cursor 1
    hooks.forget();
    struct Case {
        int from;
        const char* needle;
        bool forward;
        int want;
    };
    const Case cases[] = {{0, "BETA", true, 1},  {1, "beta", true, 3}, {3, "beta", true, 3},
                          {3, "beta", false, 1}, {0, "(*)", true, 2},  {2, "(*)", true, 4},
                          {4, "(*)", false, 2},  {0, "zzz", true, 0}};
    for (const Case& c : cases) {
        h.cursor = c.from;
        h.search(c.needle, c.forward);
        EXPECT_EQ(h.cursor, c.want) << c.needle << " from " << c.from;
    }
    EXPECT_EQ(h.shown, 0) << "what is shown stays";
    EXPECT_TRUE(hooks.net.empty());
    EXPECT_TRUE(hooks.seeks.empty());
}

// show_at handles an index and text from the network. A known index shows the local copy and puts
// the cursor behind it, any other index shows the text as free text, and -2 blanks. With spaces
// on, a blank is pending after every case, the blank included.
TEST_F(HeartShow, WhatTheNetworkAsksFor) {
    load(FOUR, true);
    struct Case {
        int index;
        const char* text;
        int shown;
        int cursor;
        std::string title;
    };
    const Case cases[] = {
        {2, "remote three", 2, 3, "Three"},  // our own copy, cursor behind it
        {9, "beyond", -1, 3, "beyond"},      // unknown index: free text, cursor stays
        {-2, "", -2, 3, ""},                 // blank
        {1, "#note", 1, 2, "<null>"},        // a comment: nothing shown here either
        {-1, "typed elsewhere", -1, 2, "typed elsewhere"},
    };
    for (const Case& c : cases) {
        hooks.forget();
        // Cases run in sequence, so the last case still finds the cursor at 2, where the comment
        // case left it.
        h.show_at(c.index, c.text);
        EXPECT_EQ(h.shown, c.shown) << c.index;
        EXPECT_EQ(h.cursor, c.cursor) << c.index;
        EXPECT_EQ(hooks.title.back(), c.title) << c.index;
        EXPECT_TRUE(hooks.net.empty()) << "nothing is sent back";
        EXPECT_TRUE(h.blank_pending);
    }
}

// show_and_advance shows a valid index, moves the cursor behind it and returns true without
// hiding. -1 returns false with shown still 2, and 7 returns false with the cursor still 3.
TEST_F(HeartShow, PlayerShowsAndAdvances) {
    load(FOUR, true);
    EXPECT_TRUE(h.show_and_advance(2, true));
    EXPECT_EQ(h.cursor, 3);
    EXPECT_TRUE(h.blank_pending);
    EXPECT_EQ(hooks.title.back(), "Three") << "advancing does not hide";
    EXPECT_FALSE(h.show_and_advance(-1, true));
    EXPECT_EQ(h.shown, 2);
    EXPECT_FALSE(h.show_and_advance(7, true));
    EXPECT_EQ(h.cursor, 3);
    hooks.forget();
    // -2 blanks, clears the pending blank and sends nothing.
    h.show_and_advance(-2, false);
    EXPECT_FALSE(h.blank_pending);
    EXPECT_EQ(h.shown, -2);
    EXPECT_TRUE(hooks.net.empty());
}

TEST_F(HeartShow, BillboardKeepsTheLastTextAndRuns) {
    load("*Anna speaks\n\nplain\n", false);
    // Adds one paint so the subtitle has a run to copy.
    h.doc->subs->at(0)->open().paints.push_back(Paint{});
    hooks.billboard_open = false;
    // The billboard window is closed, yet its text and runs are kept, one run per paint.
    h.show_next();
    EXPECT_TRUE(hooks.billboard.empty()) << "no window, nothing handed over";
    EXPECT_EQ(h.billboard_text, h.doc->subs->at(0)->display_text());
    EXPECT_EQ(h.billboard_runs.size(), h.doc->subs->at(0)->paints().size());
    EXPECT_FALSE(h.billboard_runs.empty());
    h.show_subtitle(-1, "free", false);
    EXPECT_EQ(h.billboard_text, "free");
    EXPECT_TRUE(h.billboard_runs.empty()) << "free text comes without runs";
    // Null text clears the kept text to an empty string.
    h.set_billboard_text(nullptr, nullptr);
    EXPECT_EQ(h.billboard_text, "");
}

// After two presses the cursor is 2 and the comment at index 1 is shown. A rebuild keeps that
// state, while a plain document change resets it, and neither sends anything.
TEST_F(HeartShow, NewDocumentAndRebuildResetDifferently) {
    h.show_next();
    h.show_next();
    h.edit_index = 1;
    hooks.forget();
    hooks.plans.clear();
    h.rebuild = true;
    h.on_document_changed();
    EXPECT_EQ(h.cursor, 2) << "a rebuild keeps the cursor";
    EXPECT_EQ(h.edit_index, 1);
    EXPECT_EQ(h.shown, 1) << "and what is shown";
    EXPECT_TRUE(hooks.net.empty()) << "without telling the network";
    h.rebuild = false;
    h.on_document_changed();
    EXPECT_EQ(h.cursor, 0);
    EXPECT_EQ(h.edit_index, -1);
    EXPECT_FALSE(h.blank_pending);
    EXPECT_TRUE(hooks.net.empty());
    // Each of the two on_document_changed calls adds one entry to the fake's plans.
    EXPECT_EQ(hooks.plans.size(), 2u);
}

// A rebuild hands what was shown to the new title again and restores the indicator, shown and
// blank_pending. It leaves the kept billboard text as it was and touches neither the network nor
// the recorder.
TEST_F(HeartShow, RebuildShowsAgainWhatWasShown) {
    struct Case {
        const char* name;
        bool spaces;
        void (*operate)(Heart& h);
        std::vector<std::string> title;  // handed to the rebuilt title
        bool indicator;
        int shown;
        bool blank_pending;
    };
    const Case cases[] = {
        {"marked subtitle",
         false,
         [](Heart& x) {
             // Three presses end on Three, index 2, which is marked.
             for (int i = 0; i < 3; ++i) x.show_next();
         },
         {"Three"},
         true,
         2,
         true},
        {"with spaces", true, [](Heart& x) { x.show_next(); }, {"One"}, false, 0, true},
        {"hidden",
         false,
         [](Heart& x) {
             x.show_next();
             x.toggle_hide();
         },
         {""},
         false,
         -2,
         false},
        {"free text",
         false,
         [](Heart& x) { x.show_subtitle(-1, "free", false); },
         {"free"},
         false,
         -1,
         false},
    };
    for (const Case& c : cases) {
        load(FOUR, c.spaces);
        c.operate(h);
        const std::string billboard = h.billboard_text;
        hooks.forget();
        h.rebuild = true;
        h.on_document_changed();
        // Reset so that the next load is a plain document change again.
        h.rebuild = false;
        EXPECT_EQ(hooks.title, c.title) << c.name;
        EXPECT_EQ(h.billboard_text, billboard) << c.name << ": kept for the reopened billboard";
        EXPECT_EQ(hooks.indicator, std::vector<bool>{c.indicator}) << c.name;
        EXPECT_EQ(h.shown, c.shown) << c.name;
        EXPECT_EQ(h.blank_pending, c.blank_pending) << c.name;
        EXPECT_TRUE(hooks.net.empty()) << c.name;
        EXPECT_TRUE(hooks.recorded.empty()) << c.name;
    }
}

// The keyboard map, with the held keys given by the test.
std::set<int> g_held;
// Stands in for the keyboard-state query: a key counts as held when the test put it in g_held.
bool test_held(int key) {
    return g_held.count(key) != 0;
}

// Each case starts from FOUR with One shown and cursor 1. result is what handle_key_state returns:
// 1 when it handles the key and 0 when it ignores it.
TEST_F(HeartShow, KeyMap) {
    struct Case {
        const char* name;
        int event;
        const char* typed;
        int key;  // held (and the event's key)
        bool click_visible;
        bool playing;
        bool player_ready;
        int result;
        int cursor;  // afterwards, from cursor 1 with "One" (0) shown
        int shown;
        int toggles;
    };
    // Next-keys act only with the click panel visible, and key-up events are ignored. Space
    // toggles the player when it is playing or ready, and otherwise steps. Up steps back and
    // hides, and Down hides what is shown. The page keys move five places and hide, and 0, c,
    // Backspace and Left hide. Up and the page keys are ignored while playing.
    const Case cases[] = {
        {"right", FL_KEYDOWN, "", FL_Right, true, false, false, 1, 2, 1, 0},
        {"right hidden panel", FL_KEYDOWN, "", FL_Right, false, false, false, 0, 1, 0, 0},
        {"right as shortcut", FL_SHORTCUT, "", FL_Right, true, false, false, 1, 2, 1, 0},
        {"key up event", FL_KEYUP, "", FL_Right, true, false, false, 0, 1, 0, 0},
        {"space next", FL_KEYDOWN, " ", ' ', true, false, false, 1, 2, 1, 0},
        {"space starts player", FL_KEYDOWN, " ", ' ', true, false, true, 1, 1, 0, 1},
        {"space stops player", FL_KEYDOWN, " ", ' ', false, true, false, 1, 1, 0, 1},
        {"space nothing", FL_KEYDOWN, " ", ' ', false, false, false, 0, 1, 0, 0},
        {"up", FL_KEYDOWN, "", FL_Up, true, false, false, 1, 0, -2, 0},
        {"up while playing", FL_KEYDOWN, "", FL_Up, true, true, false, 0, 1, 0, 0},
        {"down hides shown", FL_KEYDOWN, "", FL_Down, true, false, false, 1, 1, -2, 0},
        {"page down", FL_KEYDOWN, "", FL_Page_Down, true, false, false, 1, 3, -2, 0},
        {"page up", FL_KEYDOWN, "", FL_Page_Up, true, false, false, 1, 0, -2, 0},
        {"page while playing", FL_KEYDOWN, "", FL_Page_Down, true, true, false, 0, 1, 0, 0},
        {"zero hides", FL_KEYDOWN, "0", '0', true, false, false, 1, 1, -2, 0},
        {"c hides", FL_KEYDOWN, "c", 'c', true, false, false, 1, 1, -2, 0},
        {"C hidden panel", FL_KEYDOWN, "C", 'c', false, false, false, 0, 1, 0, 0},
        {"backspace", FL_KEYDOWN, "\b", FL_BackSpace, true, false, false, 1, 1, -2, 0},
        {"left", FL_KEYDOWN, "", FL_Left, true, false, false, 1, 1, -2, 0},
        {"other", FL_KEYDOWN, "x", 'x', true, false, false, 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        load(FOUR);
        h.show_next();
        // These set what the fake reports for the click panel, the player and its state; toggles
        // counts player toggles.
        hooks.shown(DashSlot::CLICK) = c.click_visible;
        hooks.playing = c.playing;
        hooks.shown(DashSlot::PLAYER) = c.player_ready;
        hooks.resume = c.player_ready;
        hooks.toggles = 0;
        // The held set matches the event's key, so both ways of reading the key agree.
        g_held = {c.key};
        EXPECT_EQ(h.handle_key_state(c.event, c.typed, c.key, test_held), c.result) << c.name;
        EXPECT_EQ(h.cursor, c.cursor) << c.name;
        EXPECT_EQ(h.shown, c.shown) << c.name;
        EXPECT_EQ(hooks.toggles, c.toggles) << c.name;
    }
    // The down arrow browses when nothing is shown; marking works with the panel hidden.
    load(FOUR);
    g_held = {FL_Down};
    EXPECT_EQ(h.handle_key_state(FL_KEYDOWN, "", FL_Down, test_held), 1);
    EXPECT_EQ(h.cursor, 1);
    h.show_next();  // "#note", then "Three"
    h.show_next();
    hooks.shown(DashSlot::CLICK) = false;
    // '*', Enter and keypad Enter each toggle the mark of the displayed subtitle, even with the
    // click panel hidden.
    for (int key : {int('*'), int(FL_Enter), int(FL_KP_Enter)}) {
        g_held = {key};
        // The typed text is the key's own character: '*', or a carriage return for the two Enter
        // keys.
        const char typed[2] = {key == '*' ? '*' : '\r', 0};
        EXPECT_EQ(h.handle_key_state(FL_KEYDOWN, typed, key, test_held), 1);
    }
    EXPECT_EQ(h.doc->subs->at(2)->is_marked(), false) << "three toggles from marked";
    // Cleared so the global set carries no held keys into later tests.
    g_held.clear();
}

}  // namespace
