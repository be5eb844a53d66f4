// The screen saver on X11: suspended through the screen-saver extension (the X server also
// holds off its power saving while suspended, and ends the suspension by itself should the
// program die). There is no per-user "ScreenSaveActive" setting on Linux: a stand-in holds it,
// read first from whether the X server's screen saver is on, and remembers what is written,
// without touching the server's own settings. GUI thread only.
#pragma once

#include <string>

#include "operator/control/screen_saver.h"

class XScreenSaver : public ScreenSaver {
public:
    void keep_awake(bool on) override;
    bool read_active(std::string& value) override;
    bool write_active(const std::string& value) override;

private:
    bool read_ = false;
    std::string value_;
};
