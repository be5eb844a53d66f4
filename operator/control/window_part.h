// What the controller asks of the main window: where it is, full screen, showing and hiding,
// and work deferred until the current event is over. The default stands for "no main window"
// and runs deferred work at once. GUI thread only.
#pragma once

#include <functional>

#include "operator/settings/screens.h"

class WindowPart {
public:
    virtual ~WindowPart() = default;
    virtual bool exists() const { return false; }
    // The window's rectangle on the desktop.
    virtual ScreenRect rect() const { return ScreenRect{}; }
    virtual bool fullscreen() const { return false; }
    // Off: the window goes back to restore.
    virtual void set_fullscreen(bool /*on*/, const ScreenRect& /*restore*/) {}
    // Names the window in the diagnostic log.
    virtual unsigned long id() const { return 0; }
    virtual void resize(const ScreenRect& /*r*/) {}
    virtual void show() {}
    // Hidden, the event loop returns once no window is left.
    virtual void hide() {}
    // Runs work after the current event (on the GUI thread).
    virtual void defer(std::function<void()> work) { work(); }
    // The keyboard-help and About windows inside it closed, when open; the next press of
    // their buttons opens them afresh.
    virtual void close_floating() {}
};
