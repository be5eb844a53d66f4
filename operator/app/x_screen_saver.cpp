/*
 * Suspends the X server's screen saver through its extension when a display opens and the
 * extension exists. It keeps the active setting only in memory: the first read takes it from the
 * server's timeout, and later reads return what was read or written.
 */
#include "operator/app/x_screen_saver.h"

#include <FL/x.H>
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include "model/debug_log.h"
#include "operator/app/toolkit_screens.h"

void XScreenSaver::keep_awake(bool on) {
    if (!display_can_open()) return;
    int event_base = 0, error_base = 0;
    if (!XScreenSaverQueryExtension(fl_display, &event_base, &error_base)) {
        debug_log("XScreenSaver::keep_awake", 8, "No screen saver extension on this display\n");
        return;
    }
    XScreenSaverSuspend(fl_display, on ? True : False);
    XFlush(fl_display);
}

bool XScreenSaver::read_active(std::string& value) {
    if (!read_) {
        if (!display_can_open()) return false;
        int timeout = 0, interval = 0, blanking = 0, exposures = 0;
        XGetScreenSaver(fl_display, &timeout, &interval, &blanking, &exposures);
        // A positive timeout, such as 600, reads as "1"; 0 reads as "0".
        value_ = timeout > 0 ? "1" : "0";
        read_ = true;
    }
    value = value_;
    return true;
}

// Only the kept value changes; the server's settings are left alone.
bool XScreenSaver::write_active(const std::string& value) {
    value_ = value;
    read_ = true;
    return true;
}
