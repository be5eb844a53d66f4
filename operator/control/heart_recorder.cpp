/*
 * Adapts the controller to the timing recorder in both directions. Calls from the controller's
 * recorder part go straight to the owned SubRecorder. The recorder's host queries are answered
 * from the controller's document, question window, language table and save chooser.
 */
#include "operator/control/heart_recorder.h"

#include "operator/control/heart.h"
#include "operator/settings/lang_table.h"

HeartRecorder::HeartRecorder(Heart& h, const TapeClock& clock, TapeScheduler& scheduler)
    : heart_(h), recorder_(*this, clock, scheduler) {
    // Registration comes after recorder_ is fully built, so the controller never calls a half-made
    // recorder.
    heart_.set_recorder_part(this);
}

HeartRecorder::~HeartRecorder() {
    // The cast passes the RecorderPart base, the same pointer the constructor set as the recorder
    // part.
    heart_.leave(static_cast<const RecorderPart*>(this));
}

void HeartRecorder::close_panel() {
    heart_.toggle_recorder_panel(Toggle::HIDE);
}

void HeartRecorder::record_show(const Subtitle& sub, int index) {
    recorder_.record_show(sub, index);
}

void HeartRecorder::record_hide() {
    recorder_.record_hide();
}

void HeartRecorder::seek(const Subtitle* prev, const Subtitle& sub) {
    recorder_.seek_to_subtitle(sub, prev);
}

bool HeartRecorder::clicked_reset() {
    return recorder_.clicked_reset();
}

const SubtitleDoc* HeartRecorder::document() const {
    return heart_.doc;
}

int HeartRecorder::ask(const char* title, const char* message, const char* spec) {
    return heart_.ask(title, message, spec);
}

const char* HeartRecorder::translate(const char* english) const {
    // Without a language table the English text comes back unchanged.
    return heart_.lang ? heart_.lang->translate(english) : english;
}

bool HeartRecorder::choose_save_path(const std::string& suggested, std::string& path) {
    return heart_.choose_save_path(suggested, path);
}
