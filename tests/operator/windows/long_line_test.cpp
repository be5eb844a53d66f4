// The real program with a subtitle of one very long line: it opens, the title, the list and the
// billboard show the part of the line that fits, the keys work and it keeps running.
#include "tests/operator/windows/own_display.h"

#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>

#include "tests/operator/temp_home.h"

namespace {

using lumo_test::OwnDisplay;
using lumo_test::WindowBox;

// Pixels of the rectangle (root coordinates) that are not black: text in any colour.
int inked(OwnDisplay& d, int x, int y, int w, int h) {
    XImage* img = XGetImage(d.x(), DefaultRootWindow(d.x()), x, y, static_cast<unsigned>(w),
                            static_cast<unsigned>(h), AllPlanes, ZPixmap);
    if (!img) return -1;
    int n = 0;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) n += (XGetPixel(img, i, j) & 0xFFFFFF) != 0;
    XDestroyImage(img);
    return n;
}

// The program draws in its own time (slowly in a sanitizer build): what a person would see is
// waited for, ten seconds at most.
bool soon(const std::function<bool()>& seen) {
    for (int i = 0; i < 200; ++i) {
        if (seen()) return true;
        usleep(50000);
    }
    return seen();
}

std::string repeated(const std::string& piece, int times) {
    std::string s;
    s.reserve(piece.size() * static_cast<size_t>(times));
    for (int i = 0; i < times; ++i) s += piece;
    return s;
}

TEST(LongLine, TheWindowOpensShowsTheLineAndKeepsWorking) {
    struct Case {
        const char* name;
        std::string first;  // the first subtitle, short
        std::string line;   // one line far wider than any screen
        bool billboard;
    };
    const Case cases[] = {
        {"letters", "short", std::string(300000, 'a'), false},
        // The candy header turns the colour marks into 60000 style runs.
        {"colour marks", "#*@+-", repeated("|999|x|2|x", 30000), false},
        {"words", "short", repeated("word ", 200000), false},
        {"billboard", "short", std::string(300000, 'a'), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        // No blank between two shows; the billboard windowed on the one screen when asked.
        home.write_settings({"with-spaces:0", c.billboard ? "bb-visible:1" : "bb-visible:0"});
        // The long line, a short one and the long line again.
        const std::string file = home.dir() + "/long.txt";
        {
            std::ofstream out(file, std::ios::binary);
            out << c.first << "\n\n" << c.line << "\n\nshort\n\n" << c.line << "\n";
        }
        OwnDisplay d("-screen 0 1024x768x24", false);
        ASSERT_TRUE(d.ok());
        d.start(home.dir(), {"--no-fullscreen", file});
        const size_t windows = c.billboard ? 2 : 1;
        std::vector<WindowBox> w = d.wait_windows(windows, 20);
        ASSERT_EQ(w.size(), windows) << "the program ended before its window was mapped";
        const WindowBox m = w[0].w == 800 ? w[0] : w[1];
        ASSERT_EQ(m.w, 800);
        if (c.billboard) {
            const WindowBox bb = w[0].w == 800 ? w[1] : w[0];
            auto bb_side = [&](int x) { return inked(d, bb.x + x, bb.y, 60, bb.h); };
            EXPECT_EQ(bb_side(0) + bb_side(bb.w - 60), 0) << "nothing shown yet";
            // The billboard covers the main window: the keys go to the main window raised, and
            // the billboard is looked at raised again.
            d.xdotool("windowraise " + std::to_string(m.id));
            d.xdotool("mousemove " + std::to_string(m.x + 400) + " " + std::to_string(m.y + 100));
            d.xdotool("key Right");
            d.xdotool("key Right");
            d.xdotool("windowraise " + std::to_string(bb.id));
            // The line is centred and wider than the window: it reaches both edges.
            EXPECT_TRUE(soon([&] { return bb_side(0) > 100; }));
            EXPECT_TRUE(soon([&] { return bb_side(bb.w - 60) > 100; }));
            EXPECT_EQ(d.wait_exit(0.5), -1) << "still running";
            continue;
        }
        // The title above, the list rows below it (the right half: the long rows only; the top
        // row alone).
        auto title_side = [&](int x) { return inked(d, m.x + x, m.y, 100, 180); };
        auto list_right = [&] { return inked(d, m.x + 400, m.y + 195, 380, 270); };
        auto top_row_right = [&] { return inked(d, m.x + 400, m.y + 195, 380, 35); };
        EXPECT_EQ(title_side(0) + title_side(700), 0) << "nothing shown yet";
        EXPECT_TRUE(soon([&] { return list_right() > 100; }))
            << "the long rows reach the right of the list";
        d.xdotool("mousemove " + std::to_string(m.x + 400) + " " + std::to_string(m.y + 100));
        d.xdotool("key Right");  // the first subtitle (the header shows nothing)
        d.xdotool("key Right");  // the long line
        EXPECT_TRUE(soon([&] { return title_side(0) > 100; }))
            << "the long line reaches the title's left edge";
        EXPECT_TRUE(soon([&] { return title_side(700) > 100; })) << "and its right edge";
        d.xdotool("key Down");  // hides it
        EXPECT_TRUE(soon([&] { return title_side(0) + title_side(700) == 0; }));
        EXPECT_TRUE(soon([&] { return top_row_right() == 0; })) << "\"short\" in the top row";
        d.xdotool("key Down");  // browses past it: the long line is the top row again
        EXPECT_TRUE(soon([&] { return top_row_right() > 100; }));
        d.xdotool("key Right");
        EXPECT_TRUE(soon([&] { return title_side(0) > 100; }));
        EXPECT_TRUE(soon([&] { return title_side(700) > 100; }));
        EXPECT_EQ(d.wait_exit(0.5), -1) << "still running";
    }
}

}  // namespace
