// The recorder's panel as the recorder drives it. GUI thread only.
#pragma once

class RecorderView {
public:
    virtual ~RecorderView() = default;
    // The recording or the paused look.
    virtual void set_recording(bool recording) = 0;
    // n: recorded subtitles.
    virtual void show_count(int n) = 0;
    // ms: the recording clock; UNTIMED shows no time.
    virtual void show_time(int ms) = 0;
    // "Save" and "Clear" follow SubRecorder::can_save.
    virtual void update_buttons() = 0;
};
