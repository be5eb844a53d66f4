/*
 * Joins the timed player to the controller. The constructor makes this object the controller's
 * player part, and the destructor takes it out again. Player-part calls and network states go to
 * the AutoPlayer. The player's host and panel requests are answered from the controller's fields
 * and methods.
 */
#include "operator/control/heart_player.h"

#include "model/subtitle_doc.h"
#include "operator/control/heart.h"

HeartPlayer::HeartPlayer(Heart& h, const TapeClock& clock, TapeScheduler& scheduler)
    : heart_(h), player_(*this, clock, scheduler) {
    heart_.set_player_part(this);
}

HeartPlayer::~HeartPlayer() {
    // The cast selects the PlayerPart overload of leave.
    heart_.leave(static_cast<const PlayerPart*>(this));
}

void HeartPlayer::seek(const Subtitle& sub) {
    player_.seek_to_subtitle(sub);
}

bool HeartPlayer::playing() const {
    return player_.is_playing();
}

bool HeartPlayer::has_resume_time() const {
    double seconds = 0;
    // Only whether a resume time exists matters here; the seconds are thrown away.
    return player_.get_resume_time(seconds);
}

void HeartPlayer::toggle_play() {
    player_.toggle_play();
}

void HeartPlayer::stop_for_quit() {
    player_.finish();
}

const SubList* HeartPlayer::subtitles() const {
    return heart_.doc ? heart_.doc->subs : nullptr;
}

int HeartPlayer::shown() const {
    return heart_.shown;
}

int HeartPlayer::cursor() const {
    return heart_.cursor;
}

bool HeartPlayer::show_and_advance(int index, bool send) {
    return heart_.show_and_advance(index, send);
}

bool HeartPlayer::set_cursor(int index, bool hide) {
    return heart_.set_cursor(index, hide);
}

void HeartPlayer::hide_shown(bool send) {
    // Cleared so the next "next" shows a subtitle rather than only blanking.
    heart_.blank_pending = false;
    heart_.show_subtitle(-2, "", send);
}

void HeartPlayer::set_clicking_active(bool active) {
    heart_.set_click_panel_active(active);
}

void HeartPlayer::apply_state(const PlayerState& state, double delay) {
    player_.apply_state(state, delay);
}

void HeartPlayer::move_cursor(int step) {
    heart_.move_cursor(step);
}

void HeartPlayer::toggle_clicking_panel() {
    heart_.toggle_click_panel(Toggle::FLIP);
}

void HeartPlayer::relayout_dash(bool redraw) {
    heart_.relayout_dash(redraw);
}
