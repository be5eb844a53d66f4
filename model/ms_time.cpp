/*
 * Converts Boost times to and from millisecond counts since NetTimeEpoch, and formats them as
 * text. Counts outside the range between min_ms and max_ms give not-a-date-time. Arithmetic leaves
 * an invalid time unchanged, while INVALID_MS or an overflow gives not-a-date-time.
 */
#include "model/ms_time.h"

#include <boost/date_time/posix_time/posix_time.hpp>

namespace pt = boost::posix_time;

namespace {

// The millisecond counts of the first and last representable instants; counts outside would
// overflow Boost's tick counter or collide with its special values.
std::int64_t min_ms() {
    // Computed once, on the first call, and reused afterwards.
    static const std::int64_t value =
        (NetTime(boost::gregorian::date(1400, 1, 1)) - NetTimeEpoch).total_milliseconds();
    return value;
}

std::int64_t max_ms() {
    static const std::int64_t value =
        (NetTime(boost::gregorian::date(9999, 12, 31),
                 pt::hours(23) + pt::minutes(59) + pt::seconds(59) + pt::millisec(999)) -
         NetTimeEpoch)
            .total_milliseconds();
    return value;
}

}  // namespace

// The round trip through a count drops the clock's sub-millisecond part.
NetTime utc_now() {
    return ms_to_time(time_to_ms(pt::microsec_clock::universal_time()));
}

bool is_valid_time(const NetTime& t) {
    return !t.is_special();
}

std::int64_t time_to_ms(const NetTime& t) {
    if (!is_valid_time(t)) return INVALID_MS;
    // Integer division truncates toward zero: -1500 microseconds gives -1, not -2.
    return (t - NetTimeEpoch).total_microseconds() / 1000;
}

NetTime ms_to_time(std::int64_t ms) {
    if (ms == INVALID_MS || ms < min_ms() || ms > max_ms()) return NetTime(pt::not_a_date_time);
    return NetTimeEpoch + pt::milliseconds(ms);
}

bool time_less(const NetTime& a, const NetTime& b) {
    // Two invalid times compare false both ways, and a valid time sorts before any invalid one.
    if (!is_valid_time(a)) return false;
    if (!is_valid_time(b)) return true;
    return a < b;
}

std::int64_t ms_between(const NetTime& a, const NetTime& b) {
    if (!is_valid_time(a) || !is_valid_time(b)) return INVALID_MS;
    return time_to_ms(a) - time_to_ms(b);
}

void add_ms(NetTime& t, std::int64_t ms) {
    if (!is_valid_time(t)) return;
    std::int64_t sum = 0;
    // The built-in check catches int64 overflow before ms_to_time gets a wrapped sum to
    // range-check.
    if (ms == INVALID_MS || __builtin_add_overflow(time_to_ms(t), ms, &sum)) {
        t = NetTime(pt::not_a_date_time);
        return;
    }
    t = ms_to_time(sum);
}

void sub_ms(NetTime& t, std::int64_t ms) {
    if (!is_valid_time(t)) return;
    std::int64_t difference = 0;
    if (ms == INVALID_MS || __builtin_sub_overflow(time_to_ms(t), ms, &difference)) {
        t = NetTime(pt::not_a_date_time);
        return;
    }
    t = ms_to_time(difference);
}

std::string time_to_text(const NetTime& t, int flags, char ms_separator, char time_separator) {
    if (!is_valid_time(t)) return "-?-";
    try {
        if (flags & TIME_TEXT_SIMPLE) return pt::to_simple_string(t);
        // "YYYYMMDDThhmmss" followed by a fraction when it is not zero.
        const std::string iso = pt::to_iso_string(t);
        const std::size_t tpos = iso.find('T');
        // Fewer than six characters after "T" means no full hhmmss to cut out.
        if (tpos == std::string::npos || iso.size() < tpos + 7) return "-~";
        const std::string clock = iso.substr(tpos + 1, 6);
        std::string text;
        if (time_separator) {
            text = clock.substr(0, 2) + time_separator + clock.substr(2, 2) + time_separator +
                   clock.substr(4, 2);
        } else {
            text = clock;
        }
        if (flags & TIME_TEXT_MS) {
            if (ms_separator) text += ms_separator;
            std::string fraction;
            // Only three fraction digits are kept, and resize pads a short or missing fraction, so
            // "5" becomes "500" and none becomes "000".
            if (iso.size() > tpos + 7 && (iso[tpos + 7] == '.' || iso[tpos + 7] == ','))
                fraction = iso.substr(tpos + 8, 3);
            fraction.resize(3, '0');
            text += fraction;
        }
        return text;
    } catch (...) {
        // Boost throws for dates beyond its calendar; a log line must never bring us down.
        return "-~";
    }
}
