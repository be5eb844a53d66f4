/*
 * Plays subtitles against a tape clock: each tick it works out the tape time minus the delay,
 * shows the subtitle due at that moment, hides one whose time has passed, and moves the host's
 * cursor forward. A raised delay can move the cursor back to subtitles that are due again.
 * Playback stops on an untimed subtitle or at the end of the list. start, stop, speed changes and
 * shifts send the player's state through the sender, while apply_state takes a remote state and
 * seeks, sets the speed, shows and starts or stops locally, all without sending it back. The timer
 * calls tick, started and stopped, and started and stopped send only when the call that began them
 * asked for it.
 */
#include "operator/player/auto_player.h"

#include <cmath>
#include <limits>

#include "model/debug_log.h"
#include "model/sub_list.h"
#include "net/player_state.h"
#include "operator/player/player_host.h"
#include "operator/player/player_state_rules.h"
#include "operator/player/player_state_sender.h"
#include "operator/player/player_view.h"
#include "operator/player/tape_clock.h"
#include "operator/player/tape_scheduler.h"
#include "operator/player/tape_time.h"

namespace {

// This largest double marks that the tape stays where it stands; start does not seek when it gets
// this value.
constexpr double KEEP_POSITION = std::numeric_limits<double>::max();
// States closer than this are the same playback; showing again would only flicker.
constexpr double STATE_TIME_TOLERANCE = 1.0;
constexpr double STATE_SPEED_TOLERANCE = 1e-6;

// A subtitle index together with its status at the time that was scanned.
struct Due {
    int index;
    SubtitleTimeStatus status;
};

// Forward from `from` over past and current subtitles: the last of them when it was current,
// else the first subtitle that is neither.
Due find_due_subtitle(const SubList& list, int from, int ms) {
    // Example: when subtitle 0 is past, 1 is current and 2 is future, the scan returns {1,
    // CURRENT}; when 0 is past and 1 is future, it returns {1, FUTURE}. The loop ends at the first
    // status that is neither past nor current, and NONE is such a status.
    int i = from;
    SubtitleTimeStatus passed = SUB_TIME_NONE;
    for (;;) {
        const SubtitleTimeStatus s = subtitle_time_status(list, i, ms);
        if (s != SUB_TIME_PAST && s != SUB_TIME_CURRENT) {
            if (passed == SUB_TIME_CURRENT) return {i - 1, SUB_TIME_CURRENT};
            return {i, s};
        }
        passed = s;
        ++i;
    }
}

}  // namespace

// A negative index gives NONE without touching the list. The start is widened to 64 bits so that
// start plus duration cannot overflow. Example: start 5000 and duration 2000 give FUTURE at 4999,
// CURRENT at 5000 and PAST at 7000, because the end is exclusive.
SubtitleTimeStatus subtitle_time_status(const SubList& list, int index, int ms) {
    const Subtitle* s = index >= 0 ? list.at(index) : nullptr;
    if (!s) return SUB_TIME_NONE;
    if (!s->is_timed()) return SUB_TIME_UNTIMED;
    const std::int64_t start = s->start;
    if (start + s->duration <= ms) return SUB_TIME_PAST;
    if (ms < start) return SUB_TIME_FUTURE;
    return SUB_TIME_CURRENT;
}

AutoPlayer::AutoPlayer(PlayerHost& host, const TapeClock& clock, TapeScheduler& scheduler)
    : host_(host), scheduler_(scheduler), timer_(clock, scheduler, PLAYER_INTERVAL, this) {}

AutoPlayer::~AutoPlayer() {
    // The timer's pointer back to this player is cleared so the timer no longer calls into a
    // player being destroyed.
    timer_.player = nullptr;
}

bool AutoPlayer::get_resume_time(double& seconds) const {
    const SubList* list = host_.subtitles();
    if (!list) return false;
    const Subtitle* shown = host_.shown() >= 0 ? list->at(host_.shown()) : nullptr;
    // A shown comment does not count, and the cursor subtitle decides. A shown untimed subtitle
    // blocks the start.
    if (shown && !shown->is_comment()) {
        if (!shown->is_timed()) return false;
        seconds = KEEP_POSITION;
        return true;
    }
    const Subtitle* next = host_.cursor() >= 0 ? list->at(host_.cursor()) : nullptr;
    if (!next || !next->is_timed()) return false;
    seconds = next->start / 1000.0;
    return true;
}

bool AutoPlayer::start(bool send) {
    if (is_playing()) return true;
    double resume = 0.0;
    if (!get_resume_time(resume)) return false;
    // A failed seek leaves the player stopped and reports false.
    if (resume != KEEP_POSITION && !timer_.seek(resume)) return false;
    start_tape(send);
    return true;
}

void AutoPlayer::start_tape(bool send) {
    if (is_playing()) return;
    // Both delays start again at zero, so a shift made before the start does not carry over; send_
    // is kept for the started callback.
    last_delay_ = 0.0;
    delay_ = 0.0;
    send_ = send;
    timer_.start();
}

void AutoPlayer::stop_tape(bool send) {
    // send_ is set before stopping because the stopped callback reads it.
    send_ = send;
    timer_.stop();
}

bool AutoPlayer::stop(bool send) {
    stop_tape(send);
    return true;
}

void AutoPlayer::toggle_play() {
    if (is_playing())
        stop(true);
    else
        start(true);
}

bool AutoPlayer::seek(double seconds) {
    if (!timer_.seek(seconds)) return false;
    if (view_) view_->show_time(seconds_to_ms(seconds));
    return true;
}

bool AutoPlayer::seek_to_subtitle(const Subtitle& sub) {
    // Seeking is refused while playing, so the tape does not jump under a running tick.
    if (is_playing()) return false;
    if (!sub.is_timed()) {
        if (view_) view_->set_play_active(false);
        return false;
    }
    if (view_) view_->set_play_active(true);
    return seek(sub.start / 1000.0);
}

bool AutoPlayer::set_speed(bool update_control, bool send, double speed) {
    // The range check comes first; if either check fails, nothing is changed and the speed control
    // keeps its old value.
    if (!player_speed_usable(speed) || !timer_.set_speed(speed)) {
        debug_log("AutoPlayer::set_speed", DBG_STATE, "Speed %g is out of range.\n", speed);
        return false;
    }
    if (update_control && view_) view_->set_speed_value(speed);
    if (send) send_state();
    return true;
}

void AutoPlayer::shift(double seconds) {
    // A non-finite shift is ignored so the delay stays finite; the next tick sees a larger delay
    // as grown.
    if (!std::isfinite(seconds)) return;
    delay_ += seconds;
    send_state();
}

void AutoPlayer::capture_state(PlayerState& state) const {
    state.stamp = timer_.stamp();
    state.base = timer_.base();
    state.speed = timer_.speed();
    state.delay = delay_;
    state.playing = is_playing();
    state.shown = host_.shown();
    state.cursor = host_.cursor();
}

void AutoPlayer::send_state() {
    if (!sender_) return;
    PlayerState state(0, 0, 1.0);
    capture_state(state);
    sender_->send_player_state(state);
}

bool AutoPlayer::apply_state(const PlayerState& state, double extra_delay) {
    // A state that fails the check changes nothing locally.
    if (!player_state_usable(state) || !std::isfinite(extra_delay)) {
        debug_log("AutoPlayer::apply_state", DBG_NET,
                  "Dropped a player state with base %g, delay %g, speed %g and extra delay %g.\n",
                  state.base, state.delay, state.speed, extra_delay);
        return false;
    }
    PlayerState local(0, 0, 1.0);
    // The local state is captured before the tape is moved, so the comparison below is made
    // against what was playing here.
    capture_state(local);
    const NetTime now = timer_.clock().now();
    // The remote tape's time now; a stopped remote tape stands at its base.
    const double t = player_state_time(state, now);
    timer_.seek(t);
    if (view_) view_->show_time(seconds_to_ms(t));
    // Sending is off so that a state that came in is not sent back out.
    set_speed(true, false, state.speed);

    PlayerState remote = state;
    remote.delay += extra_delay;
    // When both sides already describe the same playback within the tolerances, only the tape is
    // adjusted and nothing is shown again, which avoids flicker.
    if (!player_states_equal(local, remote, STATE_TIME_TOLERANCE, STATE_SPEED_TOLERANCE, now)) {
        if (state.shown < 0)
            host_.set_cursor(state.cursor, true);
        else
            host_.show_and_advance(state.shown, false);
    }
    // A received start plays from the position the state set, not from the cursor.
    if (state.playing)
        start_tape(false);
    else
        stop_tape(false);
    // This line must follow start_tape and stop_tape, because start_tape sets delay_ back to zero.
    delay_ = state.delay + extra_delay;
    return true;
}

void AutoPlayer::finish() {
    if (is_playing()) stop(true);
    // The drain runs the posted work, such as the stopped notification that sends the state,
    // before the caller goes on.
    scheduler_.drain();
}

void AutoPlayer::tick(double t) {
    // The delay only counts as grown when it is larger than at the previous tick; a shrinking
    // delay is handled by the normal forward scan.
    const bool grew = last_delay_ < delay_;
    last_delay_ = delay_;
    const double at = t - delay_;
    if (view_) view_->show_time(seconds_to_ms(at));
    const SubList* list = host_.subtitles();
    if (!list) return;
    // Half an interval early, so that a subtitle is shown on the tick nearest its start.
    const int ms = seconds_to_ms(at + timer_.interval() / 2);
    if (ms == UNTIMED) return;

    const int shown = host_.shown();
    const SubtitleTimeStatus shown_status = subtitle_time_status(*list, shown, ms);
    // Only a shown subtitle whose time lies outside now is hidden; free text, nothing shown and
    // untimed subtitles give NONE or UNTIMED and stay.
    const bool hide = shown_status == SUB_TIME_PAST || shown_status == SUB_TIME_FUTURE;
    const int cursor = host_.cursor();

    int from = cursor;
    bool scan = true;
    Due due{cursor, subtitle_time_status(*list, cursor, ms)};
    // Example: cursor 5, and after a shift subtitles 4 and 3 are future while 2 is past. The
    // backward walk stops at i = 2 with earliest = 3, so due becomes {3, FUTURE} and the cursor
    // moves back to 3. Had subtitle 2 been current, the forward scan would start at 2 and show it.
    if (grew) {
        // A raised delay puts subtitles before the cursor back into the future.
        int i = cursor;
        int earliest = cursor;
        while (subtitle_time_status(*list, i, ms) == SUB_TIME_FUTURE) earliest = i--;
        if (i != cursor) {
            if (subtitle_time_status(*list, i, ms) == SUB_TIME_CURRENT) {
                from = i;
            } else {
                scan = false;
                due = {earliest, SUB_TIME_FUTURE};
            }
        }
    }
    if (scan) {
        due = find_due_subtitle(*list, from, ms);
        // An untimed subtitle ends timed play, but only once nothing current is showing, so the
        // last timed subtitle keeps its time on screen.
        if (due.status == SUB_TIME_UNTIMED && shown_status != SUB_TIME_CURRENT) {
            stop_tape(true);
            if (view_) view_->set_play_active(false);
        } else if (due.status == SUB_TIME_CURRENT && due.index != shown) {
            // show_and_advance moves the cursor itself, so the cursor update and the hide below
            // are skipped.
            host_.show_and_advance(due.index, true);
            return;
        }
    }
    if (due.index != cursor) host_.set_cursor(due.index, false);
    if (hide) host_.hide_shown(true);
    // At the end of the list, once nothing current is shown any more.
    if (due.index >= list->count() && shown_status != SUB_TIME_CURRENT && is_playing())
        stop_tape(true);
}

void AutoPlayer::started() {
    if (view_) view_->set_playing(true);
    if (send_) send_state();
    // The clicking panel stays usable only while idle, so manual showing cannot race the timed
    // play.
    host_.set_clicking_active(false);
}

void AutoPlayer::stopped() {
    if (view_) {
        view_->drop_shift();
        view_->set_playing(false);
    }
    if (send_) send_state();
    host_.set_clicking_active(true);
}
