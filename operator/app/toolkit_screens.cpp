#include "operator/app/toolkit_screens.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdlib>

int ToolkitScreens::count() {
    int n = Fl::screen_count();
    return n < 1 ? 1 : n;
}

ScreenRect ToolkitScreens::work_area(int n) {
    if (n < 0 || n >= count()) n = 0;
    ScreenRect screen;
    Fl::screen_xywh(screen.x, screen.y, screen.w, screen.h, n);
    // The toolkit may answer with the desktop's work area (that of the first screen) for
    // every screen: keep only what lies on screen n, and the whole screen when nothing does.
    ScreenRect work;
    Fl::screen_work_area(work.x, work.y, work.w, work.h, n);
    const int x0 = std::max(screen.x, work.x), y0 = std::max(screen.y, work.y);
    const int x1 = std::min(screen.x + screen.w, work.x + work.w);
    const int y1 = std::min(screen.y + screen.h, work.y + work.h);
    if (x1 <= x0 || y1 <= y0) return screen;
    return ScreenRect{x0, y0, x1 - x0, y1 - y0};
}

int ToolkitScreens::under_mouse() {
    int mx = 0, my = 0;
    Fl::get_mouse(mx, my);
    int n = Fl::screen_num(mx, my);
    return (n < 0 || n >= count()) ? 0 : n;
}

bool display_can_open() {
    static const bool can = [] {
        if (fl_display) return true;
        const char* name = std::getenv("DISPLAY");
        if (!name || !*name) return false;
        // Try it ourselves first: the toolkit ends the program when it cannot open one.
        Display* probe = XOpenDisplay(nullptr);
        if (!probe) return false;
        XCloseDisplay(probe);
        fl_open_display();
        return fl_display != nullptr;
    }();
    return can;
}

Screens& system_screens() {
    static ToolkitScreens toolkit;
    static FixedScreens fixed;
    if (display_can_open()) return toolkit;
    return fixed;
}
