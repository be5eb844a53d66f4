// The controller's windows: where the billboard goes on one and two screens, full screen, the
// quit question, the language switch and the screen saver, through fakes of the windows and
// of the screens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/sub_list.h"
#include "model/subtitle_doc.h"
#include "model/subtitle_formats.h"
#include "operator/control/billboard_place.h"
#include "operator/control/heart.h"
#include "operator/settings/lang_table.h"
#include "operator/settings/locale_name.h"
#include "operator/settings/prefs.h"
#include "operator/settings/screens.h"
#include "tests/operator/control/fake_parts.h"
#include "tests/operator/temp_home.h"

namespace {

using lumo_test::FakeParts;
using lumo_test::FakeQuestion;
using lumo_test::FakeScreenSaver;

// Two screens side by side: RIGHT begins where LEFT ends, at x 1024.
const ScreenRect LEFT{0, 0, 1024, 768};
const ScreenRect RIGHT{1024, 0, 1280, 1024};

// A controller over fixed screens whose main window stands at main_at.
struct Rig {
    // home, locale and screens are declared before h, so they exist when h takes their addresses.
    // The fakes are installed afterwards, with the billboard closed and the main window at
    // main_at.
    Rig(std::vector<ScreenRect> areas, ScreenRect main_at)
        : screens(std::move(areas)), h(&locale, &screens) {
        parts.billboard_open = false;
        parts.window_exists = true;
        parts.window_rect = main_at;
        parts.install(h);
        h.set_question_part(&question);
    }
    TempHome home;
    FakeLocaleName locale{"C"};
    FixedScreens screens;
    Heart h;
    FakeParts parts;
    FakeQuestion question;
};

// For a 1024x768 screen the usable area is inset by 51 on the left and right and by 76 on top and
// bottom, which gives 922x616.
TEST(BillboardPlace, InsetAndFit) {
    ScreenRect in;
    inset_billboard_area(ScreenRect{0, 0, 1024, 768}, in);
    EXPECT_EQ(in.x, 51);
    EXPECT_EQ(in.w, 1024 - 102);
    EXPECT_EQ(in.y, 76);
    EXPECT_EQ(in.h, 768 - 152);
    struct Case {
        ScreenRect stored, want;
    };
    // Only the stored top-left corner is tested against the area. 973,692 lies on its far edges
    // (51+922, 76+616) and counts as outside, while 972,691 is kept even though the rectangle then
    // reaches past the edge.
    const Case cases[] = {
        {{-1, -1, -1, -1}, {51, 76, 922, 616}},        // no size yet: the whole inset area
        {{100, 100, 400, 300}, {100, 100, 400, 300}},  // fits: kept
        {{10, 900, 400, 300}, {51, 76, 400, 300}},     // corner outside: to the area's edge
        {{300, 200, 2000, 300}, {51, 200, 922, 300}},  // too wide: the whole width
        {{973, 692, 10, 10}, {51, 76, 10, 10}},        // just outside the far edges
        {{972, 691, 10, 10}, {972, 691, 10, 10}},      // just inside
    };
    for (const Case& c : cases) {
        ScreenRect r = c.stored;
        fit_billboard_rect(in, r.x, r.y, r.w, r.h);
        EXPECT_EQ(r.x, c.want.x) << c.stored.x << "," << c.stored.y;
        EXPECT_EQ(r.y, c.want.y) << c.stored.x << "," << c.stored.y;
        EXPECT_EQ(r.w, c.want.w) << c.stored.x << "," << c.stored.y;
        EXPECT_EQ(r.h, c.want.h) << c.stored.x << "," << c.stored.y;
    }
}

// fix_billboard_prefs picks the billboard's screen and fullscreen flag. On one screen it is
// windowed inside the inset area, and with two screens it goes full on the screen without the main
// window. A stored screen is kept only while it still exists.
TEST(HeartWindows, BillboardScreenOnOneAndTwoScreens) {
    struct Case {
        const char* name;
        std::vector<ScreenRect> screens;
        ScreenRect main;
        int stored_screen;
        int want_screen;
        int want_full;
        int want_x;
    };
    // 1088 is RIGHT's x of 1024 plus its left margin of 64.
    const Case cases[] = {
        {"one screen: windowed and inset", {LEFT}, {112, 84, 800, 600}, -1, 0, 0, 51},
        {"two, main on 0: the other, full", {LEFT, RIGHT}, {112, 84, 800, 600}, -1, 1, 1, 1088},
        {"two, main on the last: screen 0", {LEFT, RIGHT}, {1100, 50, 800, 600}, -1, 0, 1, 51},
        {"a stored screen that exists stays", {LEFT, RIGHT}, {112, 84, 800, 600}, 0, 0, 0, 51},
        {"a stored screen gone: chosen again", {LEFT}, {112, 84, 800, 600}, 1, 0, 0, 51},
    };
    for (const Case& c : cases) {
        Rig r(c.screens, c.main);
        r.h.prefs->bb_screen_num = c.stored_screen;
        r.h.prefs->bb_window_width = -1;
        r.h.prefs->bb_window_height = -1;
        // Set to the opposite of the expected value, so the fix has to change it and the panel's
        // check gets updated.
        r.h.prefs->bb_fullscreen = 1 - c.want_full;
        r.h.fix_billboard_prefs();
        EXPECT_EQ(r.h.prefs->bb_screen_num, c.want_screen) << c.name;
        EXPECT_EQ(r.h.prefs->bb_fullscreen, c.want_full) << c.name;
        EXPECT_EQ(r.h.prefs->bb_window_x, c.want_x) << c.name;
        // The panel's "Fullscreen" check follows the change.
        ASSERT_FALSE(r.parts.checks.empty()) << c.name;
        EXPECT_EQ(r.parts.checks.back().first, DashCheck::BILLBOARD_FULLSCREEN);
        EXPECT_EQ(r.parts.checks.back().second, c.want_full == 1) << c.name;
    }
}

// A main window at 5000,5000 lies on no screen, so its screen is logged as -1 and the billboard
// falls back to screen 0.
TEST(HeartWindows, UnknownMainScreenIsLoggedWithLineEnds) {
    Rig r({LEFT}, {5000, 5000, 800, 600});
    r.h.prefs->bb_screen_num = -1;
    testing::internal::CaptureStderr();
    r.h.fix_billboard_prefs();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(r.h.prefs->bb_screen_num, 0);
    EXPECT_NE(log.find("Main window is on screen -1!\n"), std::string::npos) << log;
    EXPECT_NE(log.find(", bb screen: 0\n"), std::string::npos) << log;
}

// With one screen, opening the projector takes the main window out of full screen into its stored
// rectangle. It then opens the billboard windowed in the inset area, at x 51 with height 616,
// showing the text set before.
TEST(HeartWindows, ProjectorOpensOnTheSharedScreenAndLeavesFullScreen) {
    Rig r({LEFT}, {0, 0, 1024, 768});
    r.parts.window_full = true;
    r.h.prefs->fullscreen = 1;
    r.h.prefs->main_window_x = 112;
    r.h.prefs->main_window_y = 84;
    r.h.prefs->main_window_width = 800;
    r.h.prefs->main_window_height = 600;
    r.h.prefs->bb_screen_num = -1;
    r.h.set_billboard_text("shown before", nullptr);
    r.h.projector_checked(true);
    EXPECT_FALSE(r.parts.window_full) << "the controls stay reachable";
    EXPECT_EQ(r.parts.window_rect.x, 112);
    EXPECT_EQ(r.parts.window_rect.w, 800);
    EXPECT_EQ(r.h.prefs->fullscreen, 0);
    EXPECT_TRUE(r.parts.billboard_open);
    EXPECT_FALSE(r.parts.billboard_full);
    EXPECT_EQ(r.parts.billboard_rect.x, 51);
    EXPECT_EQ(r.parts.billboard_rect.h, 616);
    EXPECT_EQ(r.parts.billboard.back(), "shown before") << "it opens with the last text";
    EXPECT_EQ(r.h.prefs->bb_visible, 1);

    // Unchecking stores where it was; checking again opens it there.
    r.parts.billboard_rect = ScreenRect{200, 150, 300, 200};
    r.h.projector_checked(false);
    EXPECT_FALSE(r.parts.billboard_open);
    EXPECT_EQ(r.h.prefs->bb_visible, 0);
    EXPECT_EQ(r.h.prefs->bb_window_x, 200);
    EXPECT_EQ(r.h.prefs->bb_window_width, 300);
    r.h.projector_checked(true);
    EXPECT_EQ(r.parts.billboard_rect.x, 200);
    EXPECT_EQ(r.parts.billboard_rect.w, 300);
}

// The font panel is bound to one title at a time, together with that title's height: 700 for the
// billboard's title and 200 for the main one.
TEST(HeartWindows, FontPanelFollowsTheShownTitleWithItsHeight) {
    Rig r({LEFT}, {0, 0, 1024, 768});
    r.parts.title_height = 200;
    r.parts.billboard_title_height = 700;
    r.h.prefs->bb_window_height = 300;
    // Opening the billboard binds the font panel to its title, measured against its height.
    r.h.set_billboard_shown(true, false);
    ASSERT_TRUE(r.parts.billboard_open);
    ASSERT_FALSE(r.parts.font_targets.empty());
    EXPECT_EQ(r.parts.font_targets.back(), std::make_pair(true, 700));
    // A resize of the open billboard's title reaches the panel with the new height.
    r.h.billboard_title_resized(500);
    ASSERT_EQ(r.parts.font_heights.size(), 1u);
    EXPECT_EQ(r.parts.font_heights.back(), std::make_pair(true, 500));
    r.h.refresh_billboard_title();
    EXPECT_EQ(r.parts.billboard_refreshes, 1);
    // Closing it binds the main title again; a late resize of a window that went is ignored.
    r.h.set_billboard_shown(false, false);
    EXPECT_FALSE(r.parts.billboard_open);
    EXPECT_EQ(r.parts.font_targets.back(), std::make_pair(false, 200));
    // After closing, a resize or refresh for the billboard title changes nothing.
    r.h.billboard_title_resized(400);
    EXPECT_EQ(r.parts.font_heights.size(), 1u);
    r.h.refresh_billboard_title();
    EXPECT_EQ(r.parts.billboard_refreshes, 1);
    r.h.refresh_title();
    EXPECT_EQ(r.parts.title_refreshes, 1);
}

// On one screen the check asks first: only answer 0 makes the billboard full and keeps the check.
// Any other answer, a closed question (-1) included, leaves it windowed and unchecked. With two
// screens it moves to x 1024 and goes full without asking.
TEST(HeartWindows, FullscreenCheckAsksOnOneScreenAndMovesOnTwo) {
    struct Case {
        const char* name;
        std::vector<ScreenRect> screens;
        int answer;
        bool kept;  // the check stays checked
        bool full;
        int asked;
        int bb_x;  // where the billboard ends up
    };
    const Case cases[] = {
        {"one screen, Do nothing", {LEFT}, 1, false, false, 1, 100},
        {"one screen, closed question", {LEFT}, -1, false, false, 1, 100},
        {"one screen, Make it fullscreen!", {LEFT}, 0, true, true, 1, 100},
        {"two screens: moved, no question", {LEFT, RIGHT}, -1, true, true, 0, 1024},
    };
    for (const Case& c : cases) {
        Rig r(c.screens, {112, 84, 800, 600});
        r.parts.billboard_open = true;
        r.parts.billboard_rect = ScreenRect{100, 100, 400, 300};
        r.h.prefs->bb_fullscreen = 0;
        r.question.answers = {c.answer};
        EXPECT_EQ(r.h.billboard_fullscreen_checked(true), c.kept) << c.name;
        EXPECT_EQ(r.parts.billboard_full, c.full) << c.name;
        EXPECT_EQ(r.h.prefs->bb_fullscreen, c.full ? 1 : 0) << c.name;
        EXPECT_EQ(static_cast<int>(r.question.asked.size()), c.asked) << c.name;
        EXPECT_EQ(r.parts.billboard_rect.x, c.bb_x) << c.name;
    }
    // With the billboard already elsewhere, nothing moves.
    Rig r({LEFT, RIGHT}, {112, 84, 800, 600});
    r.parts.billboard_open = true;
    r.parts.billboard_rect = ScreenRect{1100, 10, 400, 300};
    // The billboard at x 1100 already lies on the other screen, so the move returns 0 and leaves
    // it where it is.
    EXPECT_EQ(r.h.move_billboard_to_other_screen(), 0);
    EXPECT_EQ(r.parts.billboard_rect.x, 1100);
}

// Escape closes the billboard only when it shares the main window's screen; the one at x 1100 lies
// on RIGHT and stays open.
TEST(HeartWindows, EscapeClosesOnlyABillboardOnTheSameScreen) {
    struct Case {
        ScreenRect bb;
        bool closed;
    };
    for (const Case& c : {Case{{100, 100, 300, 200}, true}, Case{{1100, 0, 300, 200}, false}}) {
        Rig r({LEFT, RIGHT}, {112, 84, 800, 600});
        r.parts.billboard_open = true;
        r.parts.billboard_rect = c.bb;
        r.h.escape_pressed();
        EXPECT_EQ(!r.parts.billboard_open, c.closed);
        EXPECT_EQ(r.parts.window_hides, 0) << "Escape never quits";
        EXPECT_TRUE(r.question.asked.empty());
        if (c.closed) {
            // Closing it updates the projector check on the panel, which is the last check
            // recorded.
            EXPECT_EQ(r.parts.checks.back().first, DashCheck::PROJECTOR);
        }
    }
}

// Only answer 0 quits, hiding both windows and stopping the player. With unsaved changes, answer 2
// saves once and stays; every other answer, -1 and 7 included, just stays.
TEST(HeartWindows, OnlyTheQuitAnswerQuits) {
    struct Case {
        bool unsaved;
        int answer;
        bool quits;
        int saves;
    };
    const Case cases[] = {
        {false, 0, true, 0}, {false, 1, false, 0}, {false, -1, false, 0}, {false, 7, false, 0},
        {true, 0, true, 0},  {true, 1, false, 0},  {true, 2, false, 1},   {true, -1, false, 0},
    };
    for (const Case& c : cases) {
        Rig r({LEFT}, {112, 84, 800, 600});
        r.parts.billboard_open = true;
        if (c.unsaved) {
            r.h.doc->set_from_utf8("a\n", "x.txt", ParseOptions{FORMAT_TXT, CANDY_OFF});
            // Changing the source text after loading makes the document report unsaved changes.
            r.h.doc->subs->at(0)->open().source_text = "changed";
        }
        r.question.answers = {c.answer};
        r.h.ask_quit();
        ASSERT_EQ(r.question.asked.size(), 1u);
        EXPECT_EQ(r.question.asked[0].message, c.unsaved
                                                   ? "There are unsaved changes in the subtitles!"
                                                   : "Do you really want to quit?");
        EXPECT_EQ(r.parts.window_hides, c.quits ? 1 : 0) << c.unsaved << " " << c.answer;
        EXPECT_EQ(r.parts.billboard_hides, c.quits ? 1 : 0);
        EXPECT_EQ(r.parts.quit_stops, c.quits ? 1 : 0) << "the player stops before the end";
        EXPECT_EQ(r.parts.save_calls, c.saves);
    }
    // The recorder's question may cancel before anything is asked.
    Rig r({LEFT}, {112, 84, 800, 600});
    // The fake recorder refuses, so ask_quit returns before asking anything.
    r.parts.recorder_ok = false;
    r.question.answers = {0};
    r.h.ask_quit();
    EXPECT_TRUE(r.question.asked.empty());
    EXPECT_EQ(r.parts.window_hides, 0);
}

// 0, -1, 2 and 99 must not trigger a rebuild. 1 stores its name, hides both windows and sets
// rebuild.
TEST(HeartWindows, LanguageSwitchRebuildsOnlyForAnotherValidLanguage) {
    Rig r({LEFT}, {112, 84, 800, 600});
    r.parts.billboard_open = true;
    for (int bad : {0, -1, 2, 99}) {
        r.h.set_language(bad);
        EXPECT_FALSE(r.h.rebuild) << bad;
    }
    EXPECT_EQ(r.parts.window_hides, 0);
    r.h.set_language(1);
    EXPECT_TRUE(r.h.rebuild);
    EXPECT_EQ(r.h.lang->current(), 1);
    EXPECT_EQ(r.h.prefs->language, "Česky");
    EXPECT_EQ(r.parts.window_hides, 1);
    EXPECT_EQ(r.parts.billboard_hides, 1);
    EXPECT_TRUE(r.parts.billboard_open) << "reopened by the next pass";
}

// inhibit_screensaver(true) reads and remembers the setting, then writes 0.
// inhibit_screensaver(false) writes back 1 for any nonzero value read, or 0. A value that cannot
// be read, is empty or is 64 characters long is saved as -1 and never written.
TEST(HeartWindows, ScreenSaverRememberedWrittenOffAndPutBack) {
    struct Case {
        bool readable;
        std::string value;
        int saved;
        std::vector<std::string> calls;
        std::string after;
    };
    const std::string big(64, '1');
    const Case cases[] = {
        {true, "1", 1, {"awake", "read", "write 0", "rest", "write 1"}, "1"},
        {true, "0", 0, {"awake", "read", "write 0", "rest", "write 0"}, "0"},
        {true, "17", 1, {"awake", "read", "write 0", "rest", "write 1"}, "1"},
        // Not read: left alone for good, so nothing is lost.
        {false, "1", -1, {"awake", "read", "rest"}, "1"},
        {true, "", -1, {"awake", "read", "rest"}, ""},
        {true, big, -1, {"awake", "read", "rest"}, big},
    };
    for (const Case& c : cases) {
        Rig r({LEFT}, {112, 84, 800, 600});
        FakeScreenSaver saver;
        saver.readable = c.readable;
        saver.value = c.value;
        r.h.set_screen_saver(&saver);
        EXPECT_TRUE(r.h.inhibit_screensaver(true));
        EXPECT_EQ(r.h.saved_screensaver, c.saved) << c.value;
        EXPECT_TRUE(r.h.inhibit_screensaver(false));
        EXPECT_EQ(saver.calls, c.calls) << c.value;
        EXPECT_EQ(saver.value, c.after) << c.value;
        // The saver is handed to leave before it goes out of scope at the end of the iteration.
        r.h.leave(static_cast<const ScreenSaver*>(&saver));
    }
}

TEST(HeartWindows, LeavingFullScreenFitsTheStoredRectangle) {
    // The stored window lay on a screen that is gone: it comes back inside the one left.
    Rig r({LEFT}, {0, 0, 1024, 768});
    r.parts.window_full = true;
    r.h.prefs->fullscreen = 1;
    r.h.prefs->main_window_x = 1500;
    r.h.prefs->main_window_y = 100;
    r.h.prefs->main_window_width = 1200;
    r.h.prefs->main_window_height = 600;
    // The stored rectangle starts at x 1500 and is 1200 wide, beyond the one 1024-wide screen. The
    // result is checked only for lying within 0..1024, not for an exact position.
    r.h.set_fullscreen(false);
    EXPECT_FALSE(r.parts.window_full);
    const ScreenRect w = r.parts.window_rect;
    EXPECT_GE(w.x, 0);
    EXPECT_LE(w.x + w.w, 1024);
    EXPECT_LE(w.w, 1024);
    EXPECT_EQ(r.parts.checks.back().first, DashCheck::FULLSCREEN);
    // Going full screen from a window stores its rectangle first.
    r.parts.window_rect = ScreenRect{10, 20, 640, 480};
    r.h.set_fullscreen(true);
    EXPECT_EQ(r.h.prefs->main_window_x, 10);
    EXPECT_EQ(r.h.prefs->main_window_width, 640);
    EXPECT_TRUE(r.parts.window_full);
}

}  // namespace
