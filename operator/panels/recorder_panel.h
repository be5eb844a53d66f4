// The timing recorder's panel ("RECORDER"): the recording clock, record/pause, the count of
// recorded subtitles, "Save", "Clear", rewind and close. It is the recorder's view while it
// exists. GUI thread only.
#pragma once

#include <functional>
#include <string>

#include "operator/panels/control_panel.h"
#include "operator/player/recorder_view.h"
#include "operator/player/tape_time.h"
#include "widgets/lumo_button.h"
#include "widgets/sim_layout.h"

class LangTable;
class SubRecorder;
struct PanelContext;

class RecorderPanel : public ControlPanel, public RecorderView {
public:
    // Registers itself as the recorder's view.
    RecorderPanel(Skin* skin, const LangTable* lang, SubRecorder* recorder);
    ~RecorderPanel() override;

    void set_recording(bool recording) override;
    void show_count(int n) override;
    void show_time(int ms) override;
    void update_buttons() override;

    void relayout() override;
    bool preferred_size(int* w, int* h) override;

    // The close button: hides the panel (null: nothing).
    std::function<void()> on_close;

    SubRecorder* recorder;  // not owned
    LumoButton* time_display;
    LumoButton* record;
    LumoButton* count_display;
    LumoButton* save;
    LumoButton* clear;
    LumoButton* rewind;
    LumoButton* close;
    std::string count_text;
    EnableSet enables;  // bit 0 "Save", bit 1 "Clear"
    char time_text[TAPE_TIME_TEXT];

private:
    const LangTable* lang_;
    SimpLE layout_;
};

// The row's factory: a recorder panel when the context has a recorder, else none.
ControlPanel* make_recorder_panel(const PanelContext& ctx);
