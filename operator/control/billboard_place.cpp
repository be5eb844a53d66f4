/*
 * Places the billboard window: insets a work area, and clamps a stored rectangle into that inset.
 */
#include "operator/control/billboard_place.h"

void inset_billboard_area(const ScreenRect& a, ScreenRect& r) {
    // Integer arithmetic: a 1920 by 1080 area gives dx 96 and dy 108.
    const int dx = a.w * 10 / 200;
    const int dy = a.h * 20 / 200;
    r.x = a.x + dx;
    r.w = a.w - 2 * dx;
    r.y = a.y + dy;
    r.h = a.h - 2 * dy;
}

// Each size is checked before its corner, so an oversized width also resets x.
void fit_billboard_rect(const ScreenRect& r, int& x, int& y, int& w, int& h) {
    if (w < 0 || w > r.w) {
        w = r.w;
        x = r.x;
    }
    if (h < 0 || h > r.h) {
        h = r.h;
        y = r.y;
    }
    if (x < r.x || x >= r.x + r.w) x = r.x;
    if (y < r.y || y >= r.y + r.h) y = r.y;
}
