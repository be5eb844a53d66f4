// A controller, panel and network side for the timed player that record what it asks of them.
#pragma once

#include <string>
#include <vector>

#include "model/sub_list.h"
#include "net/player_state.h"
#include "operator/player/player_host.h"
#include "operator/player/player_state_sender.h"
#include "operator/player/player_view.h"

// Timed subtitle: start and duration in ms.
inline Subtitle timed_sub(const char* text, int start, int duration) {
    // Both the source text and the display text get the same string, so a test can read either
    // one.
    Subtitle s;
    s.open().source_text = s.open().display_text = text;
    s.start = start;
    s.duration = duration;
    return s;
}

// Only the texts are set; start and duration stay as a default-built Subtitle has them.
inline Subtitle untimed_sub(const char* text) {
    Subtitle s;
    s.open().source_text = s.open().display_text = text;
    return s;
}

// A host fake that holds its own list, shown index and cursor, and appends each show or hide to
// log; -2 in shown_ and in log means nothing is shown.
class FakePlayerHost : public PlayerHost {
public:
    struct Shown {
        int index;  // -2 hidden
        bool sent;
    };
    const SubList* subtitles() const override { return has_list ? &list : nullptr; }
    int shown() const override { return shown_; }
    int cursor() const override { return cursor_; }
    bool show_and_advance(int index, bool send) override {
        // An index outside the list is refused and leaves no log entry. A valid one moves the
        // cursor just past the shown line, so index 3 gives cursor 4.
        if (index < 0 || index >= list.count()) return false;
        shown_ = index;
        cursor_ = index + 1;
        log.push_back({index, send});
        return true;
    }
    bool set_cursor(int index, bool hide) override {
        // The cursor may equal count(), which means one past the last subtitle; a shown index may
        // not.
        if (index < 0 || index > list.count()) return false;
        cursor_ = index;
        // A hide is logged only when something was shown, so hiding twice leaves one entry.
        if (hide && shown_ != -2) {
            shown_ = -2;
            log.push_back({-2, false});
        }
        return true;
    }
    void hide_shown(bool send) override {
        // Unlike set_cursor, this logs a hide even when nothing is shown.
        shown_ = -2;
        log.push_back({-2, send});
    }
    void set_clicking_active(bool active) override { clicking_active = active; }

    SubList list;
    // Set to false to make subtitles() return null.
    bool has_list = true;
    int shown_ = -2;
    int cursor_ = 0;
    bool clicking_active = true;
    std::vector<Shown> log;
};

// Keeps the last value of each call; time_updates and shift_drops count calls instead.
class FakePlayerView : public PlayerView {
public:
    void show_time(int ms) override {
        time_ms = ms;
        ++time_updates;
    }
    void set_playing(bool on) override { playing = on; }
    void set_play_active(bool on) override { play_active = on; }
    void set_speed_value(double speed) override { speed_value = speed; }
    void drop_shift() override { ++shift_drops; }

    int time_ms = 0;
    int time_updates = 0;
    bool playing = false;
    bool play_active = true;
    double speed_value = 0.0;
    int shift_drops = 0;
};

class FakeSender : public PlayerStateSender {
public:
    // Each state is kept, in the order it was sent.
    void send_player_state(const PlayerState& state) override { sent.push_back(state); }
    std::vector<PlayerState> sent;
};
