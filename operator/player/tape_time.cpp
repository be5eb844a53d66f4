#include "operator/player/tape_time.h"

#include <climits>
#include <cmath>
#include <cstdio>

#include "model/srt_format.h"
#include "model/subtitle.h"

int seconds_to_ms(double t) {
    if (!std::isfinite(t)) return UNTIMED;
    double ms = t * 1000.0;
    // Tape times are whole milliseconds scaled by the speed; a product that lands a hair
    // below a whole millisecond counts as that millisecond.
    const double whole = std::round(ms);
    ms = std::fabs(ms - whole) < 1e-6 ? whole : std::trunc(ms);
    // UNTIMED is INT_MIN, so only values above it count.
    if (!(ms > static_cast<double>(INT_MIN) && ms <= static_cast<double>(INT_MAX))) return UNTIMED;
    return static_cast<int>(ms);
}

void format_tape_time(int ms, char (&out)[TAPE_TIME_TEXT]) {
    if (ms == UNTIMED) {
        std::snprintf(out, sizeof out, "%s", "--:--:--,---");
        return;
    }
    int hours, minutes, seconds, millis;
    // Hours from 100 on are shown all the same; this is a display, not a file.
    split_ms(ms < 0 ? -ms : ms, hours, minutes, seconds, millis);
    std::snprintf(out, sizeof out, "%s%02i:%02i:%02i,%03i", ms < 0 ? "-" : "", hours, minutes,
                  seconds, millis);
}
