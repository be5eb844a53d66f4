/*
 * Records live timings: while its timer runs, each shown subtitle is appended as a copy whose
 * start is the recording clock, and the next show or a hide closes the copy's duration. It also
 * tracks the lowest and highest document indices shown, and the offset between recorded and
 * original times at the first and the latest timed show. Saving merges the recording with the
 * document's untouched subtitles before and after that range, shifted by those offsets, and writes
 * the result through the host's save chooser. clicked_reset asks before discarding unsaved work.
 * The view follows the timer's ticks and start and stop.
 */
#include "operator/player/sub_recorder.h"

#include <algorithm>
#include <string>

#include "model/debug_log.h"
#include "model/error_code.h"
#include "model/subtitle_doc.h"
#include "operator/player/recorder_host.h"
#include "operator/player/recorder_view.h"
#include "operator/player/tape_time.h"

namespace {

constexpr double RECORDER_INTERVAL = 0.1;
// Until the next show or a hide ends it.
constexpr std::int32_t RECORDED_DURATION = 1000;

// a - b within the shiftable range (UNTIMED excluded).
std::int32_t offset_between(std::int64_t a, std::int64_t b) {
    const std::int64_t d = std::clamp<std::int64_t>(a - b, INT32_MIN + 1, INT32_MAX);
    return static_cast<std::int32_t>(d);
}

}  // namespace

SubRecorder::SubRecorder(RecorderHost& host, const TapeClock& clock, TapeScheduler& scheduler)
    : host_(host), timer_(clock, scheduler, RECORDER_INTERVAL, this) {}

SubRecorder::~SubRecorder() {
    timer_.player = nullptr;
}

void SubRecorder::set_view(RecorderView* view) {
    view_ = view;
}

bool SubRecorder::can_save() const {
    return !timer_.is_running() && recorded_count() > 0;
}

void SubRecorder::record_show(const Subtitle& sub, int index) {
    // Shows are recorded only while the clock runs; a time before zero or no time is logged and
    // skipped.
    if (!timer_.is_running()) return;
    const int now_ms = seconds_to_ms(timer_.time());
    if (now_ms == UNTIMED || now_ms < 0) {
        debug_log("SubRecorder::record_show", DBG_ODD,
                  "The recording clock stands at no usable time; subtitle %i not recorded.\n",
                  index);
        return;
    }
    if (!recording_) {
        recording_.reset(new SubList());
        recording_->flags |= LIST_TIMED;
    }
    // An open previous subtitle is closed first, so its duration ends exactly at this show.
    if (open_) record_hide();
    Subtitle copy = sub;
    copy.start = now_ms;
    copy.duration = RECORDED_DURATION;
    open_ = true;
    recording_->append(std::move(copy));
    if (sub.is_timed()) {
        // Example: a subtitle timed at 10000 ms and shown at 12500 ms gives an offset of 2500;
        // first_offset_ keeps the first such value until clicked_record finds nothing recorded.
        latest_offset_ = offset_between(now_ms, sub.start);
        if (first_offset_ == UNTIMED) first_offset_ = latest_offset_;
    }
    // A negative index is not a document subtitle and leaves the range alone.
    if (index >= 0) {
        lowest_index_ = std::min(lowest_index_, index);
        highest_index_ = std::max(highest_index_, index);
    }
    if (view_) view_->show_count(recording_->count());
    unsaved_ = true;
}

void SubRecorder::record_hide() {
    if (!timer_.is_running()) return;
    if (!recording_) {
        debug_log("SubRecorder::record_hide", DBG_ODD,
                  "Dude, you're trying to hide a subtitle with no subtitles being recorded!\n");
        return;
    }
    // Without an open subtitle there is nothing to close, so repeated hides do nothing.
    if (!open_) return;
    Subtitle* last = recording_->at(recording_->count() - 1);
    const int now_ms = seconds_to_ms(timer_.time());
    // open_ is cleared before the early return, so a later hide cannot stretch the same subtitle.
    open_ = false;
    if (!last || now_ms == UNTIMED) return;
    // The duration is clamped at zero, in case the clock stands before the subtitle's start.
    last->duration = offset_between(now_ms, last->start);
    if (last->duration < 0) last->duration = 0;
    unsaved_ = true;
}

bool SubRecorder::seek_to_subtitle(const Subtitle& sub, const Subtitle* prev) {
    if (timer_.is_running()) return false;
    std::int64_t target;
    // An untimed subtitle falls back to the end of a timed previous one. Example: prev start 4000,
    // duration 1500 gives 5.5 s.
    if (sub.is_timed())
        target = sub.start;
    else if (prev && prev->is_timed())
        target = static_cast<std::int64_t>(prev->start) + prev->duration;
    else
        return false;
    return seek(static_cast<double>(target) / 1000.0);
}

bool SubRecorder::seek(double seconds) {
    if (!timer_.seek(seconds)) return false;
    if (view_) view_->show_time(seconds_to_ms(seconds));
    return true;
}

SubList* SubRecorder::merged_recording() const {
    // recording_ must exist here; clicked_save returns early when it is empty. The caller takes
    // the new list.
    SubList* merged = new SubList(*recording_);
    const SubtitleDoc* doc = host_.document();
    const SubList* source = doc ? doc->subs : nullptr;
    if (!source) return merged;
    // The document may have been edited since: only what it still holds is added, and only
    // what was added is moved.
    if (lowest_index_ > 0 && lowest_index_ != INT32_MAX) {
        // Example: with lowest 3 and a 10-subtitle document, source subtitles 0 to 2 are put in
        // front and shifted by first_offset_; min guards a document that has shrunk since.
        const int before = std::min(lowest_index_, source->count());
        if (before > 0 && merged->insert_from(0, *source, 0, before) && first_offset_ != UNTIMED)
            merged->shift_times(0, before, first_offset_);
    }
    // Only when at least one subtitle follows the highest shown one: example, highest 6 of 10
    // appends 7 to 9, shifted by latest_offset_.
    if (highest_index_ >= 0 && highest_index_ < source->count() - 1) {
        const int from = merged->count();
        if (merged->insert_from(-1, *source, highest_index_ + 1, -1) && latest_offset_ != 0)
            merged->shift_times(from, -1, latest_offset_);
    }
    merged->update_all_timed();
    return merged;
}

bool SubRecorder::clicked_save() {
    // An empty recording is answered true, so a reset that asked to save goes on.
    if (!recording_ || recording_->count() == 0) {
        debug_log("SubRecorder::clicked_save", DBG_ODD,
                  "You shouldn't be able to click 'save recorded subs' with no subs recorded!\n");
        return true;
    }
    SubtitleDoc out;
    // The document's own list is replaced by the merged one, which out then holds.
    delete out.subs;
    out.subs = merged_recording();
    const SubtitleDoc* doc = host_.document();
    if (doc) out.text_form = doc->text_form;
    out.set_versioned_name(doc && !doc->file_name.empty() ? doc->file_name.c_str() : nullptr);
    std::string path;
    // A cancelled chooser answers false and keeps unsaved_, so a reset that asked to save is
    // stopped as well.
    if (!host_.choose_save_path(out.save_as_name, path)) return false;
    const int written = out.save_file(path.c_str());
    // save_file reports errors as negative codes, so the code is negated for its text.
    if (written < 0) {
        debug_log("SubRecorder::clicked_save", DBG_FILE, "Cannot save the recording to %s: %s\n",
                  path.c_str(), error_code_text(-written));
        host_.ask(host_.translate("Problem!"), error_code_text(-written),
                  host_.translate("Uh huh."));
        return false;
    }
    out.apply_extension(path);
    out.set_file_name(path.c_str());
    unsaved_ = false;
    return true;
}

bool SubRecorder::clicked_reset() {
    if (unsaved_) {
        const int answer = host_.ask(
            host_.translate("Attention!"), host_.translate("There are unsaved recorded subtitles!"),
            host_.translate("#0 #c0xff000000 Discard|#1 #c0x00ff0000 Save|#2 #c0x0000ff00 Cancel"));
        // Answer 1 saves first and resets only if saving succeeded, 0 discards, and 2 or anything
        // else keeps the recording.
        if (answer == 1) {
            if (!clicked_save()) return false;
        } else if (answer != 0) {
            if (answer != 2)
                debug_log("SubRecorder::clicked_reset", DBG_ODD,
                          "WEIRD! A dialog with options 0-2 returned %i!\n", answer);
            return false;
        }
    }
    // The list is emptied but kept; the index range goes back to its empty sentinels so the next
    // recording starts a new range.
    if (recording_) recording_->clear();
    highest_index_ = -1;
    lowest_index_ = INT32_MAX;
    unsaved_ = false;
    open_ = false;
    timer_.reset();
    if (view_) {
        view_->show_time(0);
        view_->show_count(0);
        view_->update_buttons();
    }
    return true;
}

void SubRecorder::clicked_record() {
    if (timer_.is_running()) {
        timer_.stop();
        return;
    }
    // The offsets start again only when nothing is recorded, so a paused and resumed recording
    // keeps its first offset.
    if (recorded_count() == 0) {
        latest_offset_ = 0;
        first_offset_ = UNTIMED;
    }
    timer_.start();
}

void SubRecorder::clicked_rewind() {
    // Rewinding is ignored while recording, so recorded times never jump back.
    if (!timer_.is_running()) seek(0.0);
}

void SubRecorder::tick(double t) {
    if (view_) view_->show_time(seconds_to_ms(t));
}

void SubRecorder::started() {
    if (!view_) return;
    view_->set_recording(true);
    view_->update_buttons();
}

void SubRecorder::stopped() {
    if (!view_) return;
    view_->set_recording(false);
    view_->update_buttons();
}
