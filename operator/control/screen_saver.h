// Keeping the screen saver and the system's sleep away while a show runs. The platform layer
// serves it; the default does nothing and reads no setting. GUI thread only.
#pragma once

#include <string>

class ScreenSaver {
public:
    virtual ~ScreenSaver() = default;
    // Keeps the display and the system awake (on), or lets them rest again (off).
    virtual void keep_awake(bool /*on*/) {}
    // The user's "ScreenSaveActive" setting: false when it cannot be read.
    virtual bool read_active(std::string& /*value*/) { return false; }
    virtual bool write_active(const std::string& /*value*/) { return false; }
};
