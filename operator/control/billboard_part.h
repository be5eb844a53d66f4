// What the controller asks of the billboard window. The do-nothing default stands for "no
// billboard window" (opening one does nothing). GUI thread only.
#pragma once

#include "model/paint.h"
#include "operator/settings/screens.h"

class BillboardPart {
public:
    virtual ~BillboardPart() = default;
    // Whether a billboard window exists.
    virtual bool exists() const { return false; }
    // Opens the window at r, full screen or not, its title at the top or the bottom, showing
    // text with runs (null: none).
    virtual void open(const ScreenRect& /*r*/, bool /*fullscreen*/, bool /*top*/,
                      const char* /*text*/, const PaintList* /*runs*/) {}
    // Hides and deletes the window.
    virtual void close() {}
    virtual void hide() {}
    virtual void set_text(const char* /*text*/, const PaintList* /*runs*/) {}
    virtual ScreenRect rect() const { return ScreenRect{}; }
    virtual void move(const ScreenRect& /*r*/) {}
    virtual bool fullscreen() const { return false; }
    virtual void set_fullscreen(bool /*on*/) {}
    virtual void set_top(bool /*top*/) {}
    // Its title laid out again and redrawn (a font or colour changed).
    virtual void refresh() {}
    // Its title's height in pixels (0: no window).
    virtual int title_height() const { return 0; }
};
