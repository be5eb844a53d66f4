// Where the billboard window goes on its screen: inside the work area inset by 5 % of its
// width and 10 % of its height on each side.
#pragma once

#include "operator/settings/screens.h"

// The inset area of a work area.
void inset_billboard_area(const ScreenRect& work, ScreenRect& inset);
// Fits a stored rectangle into the inset area: a negative or too large size takes the whole
// width or height (and its edge), a corner outside the area moves to the area's edge.
void fit_billboard_rect(const ScreenRect& inset, int& x, int& y, int& w, int& h);
