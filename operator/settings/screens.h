// The screens and their work areas (the screen minus task bars), behind one small interface so
// that the settings' defaults and the window placement work with no display at all.
#pragma once

#include <vector>

struct ScreenRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

class Screens {
public:
    virtual ~Screens() = default;
    // At least 1.
    virtual int count() = 0;
    // The work area of screen n (0..count-1); other numbers give screen 0's.
    virtual ScreenRect work_area(int n) = 0;
    // The screen under the mouse pointer.
    virtual int under_mouse() = 0;

    ScreenRect work_area_under_mouse() { return work_area(under_mouse()); }
};

// A fixed set of work areas: the stand-in when no display can be opened, and for tests.
class FixedScreens : public Screens {
public:
    // One 1024 x 768 work area at 0, 0.
    FixedScreens();
    // The given areas (one 1024 x 768 area when empty); the pointer on screen mouse_screen.
    explicit FixedScreens(std::vector<ScreenRect> areas, int mouse_screen = 0);

    int count() override;
    ScreenRect work_area(int n) override;
    int under_mouse() override;

private:
    std::vector<ScreenRect> areas_;
    int mouse_screen_;
};

// The screen whose work area holds the point (a window's top-left corner); -1 for none.
int screen_of_point(Screens& screens, int x, int y);
// The rectangle moved to the top-left corner of the screen's work area and shrunk to fit it;
// true when it is already on that screen (unchanged) or was moved; false for a screen number
// that does not exist.
bool rect_to_screen(Screens& screens, int screen, ScreenRect& r);

// The screens of this run: the toolkit's when a display can be opened, otherwise one fixed
// 1024 x 768 work area at 0, 0. The object lives until the program ends. Made by the program's
// platform layer (operator/app/toolkit_screens.cpp).
Screens& system_screens();
