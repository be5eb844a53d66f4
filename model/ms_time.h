// One clock, validity rule, ordering and millisecond count for wall-clock times (UTC).
#pragma once

#include <boost/date_time/posix_time/posix_time_duration.hpp>
#include <boost/date_time/posix_time/ptime.hpp>
#include <cstdint>
#include <string>

typedef boost::posix_time::ptime NetTime;

// Stands for "no valid time" wherever a millisecond count is given or returned.
constexpr std::int64_t INVALID_MS = INT64_MAX;

// Flags of time_to_text.
constexpr int TIME_TEXT_MS = 2;      // append the milliseconds
constexpr int TIME_TEXT_SIMPLE = 4;  // Boost's simple text form, nothing else

// 2016-07-21 00:00:00 UTC, the zero of every millisecond count.
inline const NetTime NetTimeEpoch{boost::gregorian::date(2016, 7, 21)};

// Current UTC time in whole milliseconds since the epoch.
NetTime utc_now();

// False for not-a-date-time and the two infinities.
bool is_valid_time(const NetTime& t);

// Milliseconds since the epoch, truncated toward zero; INVALID_MS for an invalid time.
std::int64_t time_to_ms(const NetTime& t);

// The epoch plus ms; not-a-date-time for INVALID_MS and for counts outside the years Boost
// can represent.
NetTime ms_to_time(std::int64_t ms);

// a < b, with every invalid time after every valid one (two invalid times are unordered).
bool time_less(const NetTime& a, const NetTime& b);

// ms(a) - ms(b); INVALID_MS when either is invalid.
std::int64_t ms_between(const NetTime& a, const NetTime& b);

// Move t by whole milliseconds (dropping its sub-millisecond part); an invalid time stays,
// INVALID_MS (or a result out of range) gives not-a-date-time.
void add_ms(NetTime& t, std::int64_t ms);
void sub_ms(NetTime& t, std::int64_t ms);

// "hh<sep>mm<sep>ss[<ms_sep>mmm]" (a zero separator means none), Boost's simple form with
// TIME_TEXT_SIMPLE, "-?-" for an invalid time and "-~" when no text can be made. Never throws.
std::string time_to_text(const NetTime& t, int flags, char ms_separator, char time_separator);
