// The real program on a display of its own with no window manager and a fresh settings store:
// where its windows go, what the title shows, which keys do what and how it ends.
#include "tests/operator/windows/own_display.h"

#include <string>

#include "tests/operator/temp_home.h"

namespace {

using lumo_test::OwnDisplay;
using lumo_test::WindowBox;

constexpr unsigned long YELLOW = 0xFFFF00;  // the title colour of a first start

TEST(ProgramWindow, WelcomeKeysAndTheQuitQuestion) {
    TempHome home;
    OwnDisplay d("-screen 0 1024x768x24", false);
    ASSERT_TRUE(d.ok()) << "no display server of our own";
    d.start(home.dir(), {"--no-fullscreen"});
    std::vector<WindowBox> w = d.wait_windows(1);
    ASSERT_EQ(w.size(), 1u);
    // The default geometry: 800 x 600 centred in the 1024 x 768 work area.
    EXPECT_EQ(w[0].x, 112);
    EXPECT_EQ(w[0].y, 84);
    EXPECT_EQ(w[0].w, 800);
    EXPECT_EQ(w[0].h, 600);
    const WindowBox m = w[0];
    auto title_yellow = [&] { return d.count_colour(m.x, m.y, m.w, m.h / 3, YELLOW); };
    EXPECT_GT(title_yellow(), 100) << "the welcome text in the title colour";

    d.xdotool("mousemove " + std::to_string(m.x + 400) + " " + std::to_string(m.y + 100));
    d.xdotool("key Right");
    EXPECT_EQ(title_yellow(), 0) << "Right blanks the welcome text";
    d.xdotool("type abc");
    EXPECT_EQ(title_yellow(), 0) << "free-text keys do not bring it back";
    d.xdotool("key Escape");
    EXPECT_EQ(d.wait_exit(0.5), -1) << "Escape never quits";

    // The close request asks the quit question inside the main window; its first answer quits.
    d.ask_to_close(m.id);
    std::vector<WindowBox> ask;
    for (int i = 0; i < 40 && ask.empty(); ++i) {
        ask = d.child_windows(m.id);
        if (ask.empty()) d.wait_exit(0.05);
    }
    ASSERT_EQ(ask.size(), 1u) << "the question window";
    EXPECT_EQ(d.wait_exit(0.3), -1) << "nothing quits before the answer";
    d.xdotool("mousemove " + std::to_string(ask[0].x + 15) + " " +
              std::to_string(ask[0].y + ask[0].h - 15) + " click 1");
    EXPECT_EQ(d.wait_exit(10), 0);
    const std::string text = read_file(home.settings_file());
    EXPECT_EQ(settings_value(text, "main-window-width"), "800") << text;
    EXPECT_EQ(settings_value(text, "bb-visible"), "0");
}

TEST(ProgramWindow, PlainStartCoversTheScreenAndOpensTheFileGiven) {
    TempHome home;
    OwnDisplay d("-screen 0 1024x768x24", false);
    ASSERT_TRUE(d.ok());
    d.start(home.dir(), {std::string(LUMO_FIXTURES) + "/formats/talk_lf.txt"});
    std::vector<WindowBox> w = d.wait_windows(1);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].x, 0);
    EXPECT_EQ(w[0].y, 0);
    EXPECT_EQ(w[0].w, 1024);
    EXPECT_EQ(w[0].h, 768);
    // The file replaced the welcome text: the title is blank, the list rows are drawn.
    EXPECT_EQ(d.count_colour(0, 0, 1024, 200, YELLOW), 0);
    EXPECT_GT(d.count_colour(0, 200, 1024, 300, 0x00FF00), 50) << "rows in the list colour";
}

TEST(ProgramWindow, BillboardOnOneAndOnTwoScreens) {
    struct Case {
        const char* name;
        const char* screens;
        bool xinerama;
        WindowBox want;  // the billboard window
    };
    const Case cases[] = {
        // Windowed, inset by 5 % and 10 % of the only screen.
        {"one screen", "-screen 0 1024x768x24", false, {0, 51, 76, 922, 616}},
        // Full screen on the second screen. Xvfb lays both heads at the origin, so the second
        // one covers the same pixels as the first.
        {"two screens", "-screen 0 1024x768x24 -screen 1 1024x768x24", true, {0, 0, 0, 1024, 768}},
    };
    for (const Case& c : cases) {
        TempHome home;
        home.write_settings({"bb-visible:1"});
        OwnDisplay d(c.screens, c.xinerama);
        ASSERT_TRUE(d.ok()) << c.name;
        d.start(home.dir(), {"--no-fullscreen"});
        std::vector<WindowBox> w = d.wait_windows(2);
        ASSERT_EQ(w.size(), 2u) << c.name;
        const WindowBox& main = w[0].w == 800 ? w[0] : w[1];
        const WindowBox& bb = w[0].w == 800 ? w[1] : w[0];
        EXPECT_EQ(main.x, 112) << c.name;
        EXPECT_EQ(bb.x, c.want.x) << c.name;
        EXPECT_EQ(bb.y, c.want.y) << c.name;
        EXPECT_EQ(bb.w, c.want.w) << c.name;
        EXPECT_EQ(bb.h, c.want.h) << c.name;
        if (c.xinerama) continue;  // the heads overlap: no "other screen" to test Escape with
        // Escape in the main window closes the billboard on its own screen, and never quits.
        d.xdotool("mousemove " + std::to_string(main.x + 400) + " " + std::to_string(main.y + 100));
        d.xdotool("key Escape");
        EXPECT_EQ(d.top_windows().size(), 1u) << c.name;
        EXPECT_EQ(d.wait_exit(0.2), -1) << c.name;
    }
}

}  // namespace
