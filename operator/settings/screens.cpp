/*
 * Implements Screens over a fixed list of work areas, with two helpers that work through any
 * Screens: finding the screen that holds a point, and moving a rectangle onto a chosen screen. An
 * empty list becomes one 1024 x 768 area, and out-of-range screen numbers fall back to screen 0.
 */
#include "operator/settings/screens.h"

#include <algorithm>
#include <utility>

namespace {

const ScreenRect FALLBACK_AREA{0, 0, 1024, 768};

}  // namespace

FixedScreens::FixedScreens() : areas_{FALLBACK_AREA}, mouse_screen_(0) {}

FixedScreens::FixedScreens(std::vector<ScreenRect> areas, int mouse_screen)
    : areas_(std::move(areas)), mouse_screen_(mouse_screen) {
    if (areas_.empty()) areas_.push_back(FALLBACK_AREA);
    if (mouse_screen_ < 0 || mouse_screen_ >= static_cast<int>(areas_.size())) mouse_screen_ = 0;
}

int FixedScreens::count() {
    return static_cast<int>(areas_.size());
}

ScreenRect FixedScreens::work_area(int n) {
    if (n < 0 || n >= count()) n = 0;
    return areas_[static_cast<size_t>(n)];
}

int FixedScreens::under_mouse() {
    return mouse_screen_;
}

int screen_of_point(Screens& screens, int x, int y) {
    for (int n = 0; n < screens.count(); ++n) {
        const ScreenRect a = screens.work_area(n);
        // Right and bottom edges are exclusive: on a 1024-wide area at 0, x 1024 lies outside.
        if (x >= a.x && x < a.x + a.w && y >= a.y && y < a.y + a.h) return n;
    }
    return -1;
}

bool rect_to_screen(Screens& screens, int screen, ScreenRect& r) {
    if (screen < 0 || screen >= screens.count()) return false;
    // Only the top-left corner decides, so a rectangle starting on the screen stays as is even
    // when it runs past the screen's edge.
    if (screen_of_point(screens, r.x, r.y) == screen) return true;
    const ScreenRect a = screens.work_area(screen);
    r.x = a.x;
    r.y = a.y;
    if (r.w > a.w) r.w = a.w;
    if (r.h > a.h) r.h = a.h;
    return true;
}
