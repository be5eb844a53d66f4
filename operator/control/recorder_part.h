// What the controller asks of the timing recorder. The default stands for "no recorder".
// GUI thread only.
#pragma once

struct Subtitle;

class RecorderPart {
public:
    virtual ~RecorderPart() = default;
    virtual void record_show(const Subtitle& /*sub*/, int /*index*/) {}
    virtual void record_hide() {}
    // Moves the idle recorder to the subtitle after prev (prev null for the first).
    virtual void seek(const Subtitle* /*prev*/, const Subtitle& /*sub*/) {}
    // The reset question before another document is opened or the program quits: false
    // cancels.
    virtual bool clicked_reset() { return true; }
};
