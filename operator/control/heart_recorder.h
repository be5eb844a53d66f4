// The timing recorder joined to the controller: it serves the controller's recorder part and
// takes the current document, the question window, the language table and the save chooser
// from the controller. GUI thread only.
#pragma once

#include "operator/control/recorder_part.h"
#include "operator/player/recorder_host.h"
#include "operator/player/sub_recorder.h"

class Heart;

class HeartRecorder : public RecorderPart, public RecorderHost {
public:
    // Sets itself as h's recorder part; h, the clock and the scheduler outlive it.
    HeartRecorder(Heart& h, const TapeClock& clock, TapeScheduler& scheduler);
    ~HeartRecorder() override;
    HeartRecorder(const HeartRecorder&) = delete;
    HeartRecorder& operator=(const HeartRecorder&) = delete;

    SubRecorder& recorder() { return recorder_; }
    // The panel's close button.
    void close_panel();

    // RecorderPart
    void record_show(const Subtitle& sub, int index) override;
    void record_hide() override;
    void seek(const Subtitle* prev, const Subtitle& sub) override;
    bool clicked_reset() override;

    // RecorderHost
    const SubtitleDoc* document() const override;
    int ask(const char* title, const char* message, const char* spec) override;
    const char* translate(const char* english) const override;
    bool choose_save_path(const std::string& suggested, std::string& path) override;

private:
    Heart& heart_;
    SubRecorder recorder_;
};
