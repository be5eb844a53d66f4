/*
 * Supplies the screen list in two forms behind Screens: a fixed list and the toolkit's live
 * screens. Helpers find which screen holds a point and move a rectangle onto a chosen screen.
 * system_screens returns the toolkit form once a display opens, and the fixed form otherwise.
 */
#include "operator/app/screens.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

// Used whenever no areas are given, so every index falls back to a valid screen.
const ScreenRect FALLBACK_AREA{0, 0, 1024, 768};

}  // namespace

FixedScreens::FixedScreens() : areas_{FALLBACK_AREA}, mouse_screen_(0) {}

// An empty list gets the fallback area, and an out-of-range mouse screen becomes 0, so count is
// never 0.
FixedScreens::FixedScreens(std::vector<ScreenRect> areas, int mouse_screen)
    : areas_(std::move(areas)), mouse_screen_(mouse_screen) {
    if (areas_.empty()) areas_.push_back(FALLBACK_AREA);
    if (mouse_screen_ < 0 || mouse_screen_ >= static_cast<int>(areas_.size())) mouse_screen_ = 0;
}

int FixedScreens::count() {
    return static_cast<int>(areas_.size());
}

ScreenRect FixedScreens::work_area(int n) {
    // Any out-of-range index reads screen 0.
    if (n < 0 || n >= count()) n = 0;
    return areas_[static_cast<size_t>(n)];
}

int FixedScreens::under_mouse() {
    return mouse_screen_;
}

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
    // Takes the intersection. For example, screen 1 at x 1920 with width 1920 and a work area of 0
    // to 1920 do not overlap, so the whole screen is returned.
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

// Edges are half-open; the first work area containing the point wins, and -1 means no screen holds
// it.
int screen_of_point(Screens& screens, int x, int y) {
    for (int n = 0; n < screens.count(); ++n) {
        const ScreenRect a = screens.work_area(n);
        if (x >= a.x && x < a.x + a.w && y >= a.y && y < a.y + a.h) return n;
    }
    return -1;
}

// Leaves r as is when its top-left corner already lies on that screen. Otherwise it moves r to the
// work area's corner and clips its size. It returns false only for a bad screen index.
bool rect_to_screen(Screens& screens, int screen, ScreenRect& r) {
    if (screen < 0 || screen >= screens.count()) return false;
    if (screen_of_point(screens, r.x, r.y) == screen) return true;
    const ScreenRect a = screens.work_area(screen);
    r.x = a.x;
    r.y = a.y;
    if (r.w > a.w) r.w = a.w;
    if (r.h > a.h) r.h = a.h;
    return true;
}

bool display_can_open() {
    // The lambda runs once; the answer is kept for every later call.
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

// Both objects are static, so the returned reference stays valid for the whole program.
Screens& system_screens() {
    static ToolkitScreens toolkit;
    static FixedScreens fixed;
    if (display_can_open()) return toolkit;
    return fixed;
}
