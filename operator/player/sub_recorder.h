// The timing recorder: while its tape runs, every subtitle the operator shows is recorded
// with the tape time as its start, until the next show or a hide ends it. Saving merges the
// recording into a copy of the current document, the document's subtitles around the
// recorded range moved by the offsets the recording found, and writes it as a timed file.
// Threads: GUI thread only; its tape's ticks and notifications arrive there.
#pragma once

#include <cstdint>
#include <memory>

#include "model/sub_list.h"
#include "operator/player/subtitle_player_timer.h"
#include "operator/player/timered_player.h"

class RecorderHost;
class RecorderView;

class SubRecorder : public TimeredPlayer {
public:
    // The host, clock and scheduler outlive the recorder.
    SubRecorder(RecorderHost& host, const TapeClock& clock, TapeScheduler& scheduler);
    ~SubRecorder() override;
    SubRecorder(const SubRecorder&) = delete;
    SubRecorder& operator=(const SubRecorder&) = delete;

    // The controller showed document subtitle index (-1 for none of the document).
    void record_show(const Subtitle& sub, int index);
    // The controller hid what was shown.
    void record_hide();
    // While idle, moves the tape to sub's start, or just after prev when sub is untimed.
    bool seek_to_subtitle(const Subtitle& sub, const Subtitle* prev);
    // "Save": false when the operator cancelled the chooser or the file could not be
    // written (the recording then stays unsaved).
    bool clicked_save();
    // "Clear", and the question before opening files or quitting: false when the operator
    // cancelled or saving failed.
    bool clicked_reset();
    bool seek(double seconds);
    // The record button: pauses, or starts from the tape's time.
    void clicked_record();
    // The rewind button: back to 0 while idle.
    void clicked_rewind();

    void tick(double t) override;
    void started() override;
    void stopped() override;

    bool is_recording() const { return timer_.is_running(); }
    // Whether "Save" and "Clear" may be used: idle with something recorded.
    bool can_save() const;
    int recorded_count() const { return recording_ ? recording_->count() : 0; }
    bool has_unsaved() const { return unsaved_; }
    const SubList* recording() const { return recording_.get(); }
    const SubtitlePlayerTimer& tape() const { return timer_; }

    void set_view(RecorderView* view);
    RecorderView* view() const { return view_; }

private:
    // The recording merged with the current document's subtitles around it.
    SubList* merged_recording() const;

    RecorderHost& host_;
    RecorderView* view_ = nullptr;
    SubtitlePlayerTimer timer_;
    bool unsaved_ = false;
    bool open_ = false;  // the last recorded subtitle has not ended yet
    // Recorded start minus the document start (ms) of the first and the latest recorded
    // subtitle that had a time.
    std::int32_t first_offset_ = UNTIMED;
    std::int32_t latest_offset_ = 0;
    std::unique_ptr<SubList> recording_;  // created on the first recording, flagged timed
    int lowest_index_ = INT32_MAX;        // lowest document index recorded
    int highest_index_ = -1;              // highest document index recorded
};
