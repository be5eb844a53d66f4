// What the controller asks of the main window's title display. The do-nothing default serves
// while no main window is built. GUI thread only.
#pragma once

#include "model/paint.h"

class TitlePart {
public:
    virtual ~TitlePart() = default;
    // text null shows an empty title; runs null: no style runs.
    virtual void set_text(const char* /*text*/, const PaintList* /*runs*/) {}
    // The candy colours changed: draw again.
    virtual void redraw() {}
    // The title colour (a toolkit colour) changed: restyle, lay out and draw again.
    virtual void set_color(unsigned /*color*/) {}
    // Its style or border changed: lay out and draw again.
    virtual void refresh() {}
    // Its height in pixels (0: none built).
    virtual int height() const { return 0; }
};
