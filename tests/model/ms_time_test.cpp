/*
 * Checks how NetTime, a Boost posix time, converts to and from signed millisecond counts whose
 * zero is midnight of 2016-07-21, and covers ordering, differences, in-place addition and text
 * output. Each test runs a table of cases through the functions under test. The three Boost
 * special values defined below serve both as inputs and as expected results. Not-a-date-time and
 * the infinities count as INVALID_MS, while INVALID_MS, overflowing sums and counts outside
 * Boost's calendar become not-a-date-time. Sub-millisecond parts are truncated toward zero.
 */
#include "model/ms_time.h"

#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>

namespace {

namespace pt = boost::posix_time;
using boost::gregorian::date;

// Boost's three special values, shared by the tables below as inputs and as expected results.
const NetTime kNotATime(pt::not_a_date_time);
const NetTime kPlusInf(pt::pos_infin);
const NetTime kMinusInf(pt::neg_infin);

TEST(MsTime, CountsFromEpoch) {
    struct Case {
        NetTime time;
        std::int64_t ms;
    };
    // Zero is midnight of 2016-07-21, so 1970-01-01 lies 1469059200000 ms before it. Truncation
    // goes toward zero: 900 µs before midnight is -0.9 ms and gives 0, and 1900 µs before midnight
    // is -1.9 ms and gives -1.
    const Case cases[] = {
        {NetTime(date(2016, 7, 21)), 0},
        {NetTime(date(2016, 7, 20), pt::hours(23) + pt::minutes(59) + pt::seconds(59)), -1000},
        {NetTime(date(2016, 7, 22), pt::microseconds(900)), 86400000},
        {NetTime(date(2016, 7, 20), pt::hours(24) - pt::microseconds(900)), 0},  // toward zero
        {NetTime(date(2016, 7, 20), pt::hours(24) - pt::microseconds(1900)), -1},
        {NetTime(date(1970, 1, 1)), -1469059200000LL},
        {kNotATime, INVALID_MS},
        {kPlusInf, INVALID_MS},
        {kMinusInf, INVALID_MS},
    };
    for (const Case& c : cases) EXPECT_EQ(time_to_ms(c.time), c.ms) << c.time;
}

TEST(MsTime, RoundTripAndNow) {
    const std::int64_t counts[] = {0, 1, -1, 86400000, -1469059200000LL, 123456789012LL};
    for (std::int64_t ms : counts) EXPECT_EQ(time_to_ms(ms_to_time(ms)), ms);
    EXPECT_TRUE(ms_to_time(INVALID_MS).is_not_a_date_time());
    // Counts beyond Boost's calendar are no time rather than garbage or a special value.
    EXPECT_FALSE(is_valid_time(ms_to_time(INT64_MAX - 1)));
    EXPECT_FALSE(is_valid_time(ms_to_time(INT64_MIN)));
    EXPECT_FALSE(is_valid_time(ms_to_time(400000000000000LL)));

    // utc_now must carry no sub-millisecond part, because a trip through time_to_ms and back has
    // to return the same value; repeating the check makes it more likely to catch a reading that
    // has one.
    for (int i = 0; i < 50; ++i) {
        NetTime now = utc_now();
        ASSERT_TRUE(is_valid_time(now));
        EXPECT_EQ(ms_to_time(time_to_ms(now)), now);
    }
    NetTime system = pt::microsec_clock::universal_time();
    // utc_now must agree with Boost's own UTC clock to within five seconds.
    EXPECT_LT(std::llabs(ms_between(utc_now(), system)), 5000);
}

TEST(MsTime, OrderingAndDifference) {
    const NetTime a(date(2020, 1, 1));
    const NetTime b = a + pt::milliseconds(1500);
    struct Case {
        NetTime x, y;
        bool less;
        std::int64_t between;
    };
    // time_less sorts every special value after every valid time and never calls one special value
    // less than another. ms_between is x minus y in milliseconds, or INVALID_MS when either side
    // is special.
    const Case cases[] = {
        {a, b, true, -1500},
        {b, a, false, 1500},
        {a, a, false, 0},
        {a, kNotATime, true, INVALID_MS},
        {a, kPlusInf, true, INVALID_MS},
        {a, kMinusInf, true, INVALID_MS},  // even minus infinity sorts after valid times
        {kNotATime, a, false, INVALID_MS},
        {kMinusInf, a, false, INVALID_MS},
        {kNotATime, kNotATime, false, INVALID_MS},
        {kPlusInf, kMinusInf, false, INVALID_MS},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(time_less(c.x, c.y), c.less) << c.x << " < " << c.y;
        EXPECT_EQ(ms_between(c.x, c.y), c.between) << c.x << " - " << c.y;
    }
}

TEST(MsTime, AddAndSubtract) {
    const NetTime start(date(2016, 7, 21), pt::microseconds(700));
    struct Case {
        NetTime time;
        std::int64_t ms;
        bool add;
        NetTime expected;
    };
    // add_ms and sub_ms change the time in place and drop its sub-millisecond part. Start is 700
    // µs past midnight, yet adding 0 gives midnight and adding 1500 gives exactly 00:00:01.500.
    // The infinities stay as they are, and INVALID_MS, not-a-date-time and overflow all give
    // not-a-date-time.
    const Case cases[] = {
        {start, 1500, true, NetTime(date(2016, 7, 21), pt::milliseconds(1500))},
        {start, 1500, false, NetTime(date(2016, 7, 20), pt::hours(24) - pt::milliseconds(1500))},
        {start, 0, true, NetTime(date(2016, 7, 21))},
        {start, -86400000, true, NetTime(date(2016, 7, 20))},
        {start, INVALID_MS, true, kNotATime},
        {start, INVALID_MS, false, kNotATime},
        {kPlusInf, 10, true, kPlusInf},
        {kMinusInf, 10, false, kMinusInf},
        {kNotATime, 10, true, kNotATime},
        {start, INT64_MAX - 1, true, kNotATime},  // would overflow
        {start, INT64_MIN, false, kNotATime},
        {start, INT64_MIN, true, kNotATime},
    };
    for (const Case& c : cases) {
        NetTime t = c.time;
        if (c.add)
            add_ms(t, c.ms);
        else
            sub_ms(t, c.ms);
        if (c.expected.is_special()) {
            EXPECT_TRUE(t.is_special() && t == c.expected) << c.time << " " << c.ms << " -> " << t;
        } else {
            EXPECT_EQ(t, c.expected) << c.time << " " << c.ms;
        }
    }
}

TEST(MsTime, Text) {
    const NetTime t(date(2016, 7, 21),
                    pt::hours(14) + pt::minutes(5) + pt::seconds(9) + pt::milliseconds(250));
    const NetTime whole(date(2016, 7, 21), pt::hours(14) + pt::minutes(5) + pt::seconds(9));
    const NetTime fine(date(2016, 7, 21), pt::hours(1) + pt::microseconds(999999));
    struct Case {
        NetTime time;
        int flags;
        char ms_sep, time_sep;
        std::string text;
    };
    // TIME_TEXT_MS appends milliseconds, truncated, so 999999 µs shows as 999. A zero separator is
    // left out. TIME_TEXT_SIMPLE switches to Boost's simple form with microseconds, where a whole
    // second shows no fraction even with TIME_TEXT_MS. Every special value prints as -?-.
    const Case cases[] = {
        {t, TIME_TEXT_MS, '.', ':', "14:05:09.250"},
        {whole, TIME_TEXT_MS, '.', ':', "14:05:09.000"},
        {fine, TIME_TEXT_MS, ',', ':', "01:00:00,999"},
        {t, 0, '.', ':', "14:05:09"},
        {t, TIME_TEXT_MS, 0, 0, "140509250"},
        {t, 0, 0, '-', "14-05-09"},
        {t, TIME_TEXT_SIMPLE, '.', ':', "2016-Jul-21 14:05:09.250000"},
        {whole, TIME_TEXT_SIMPLE | TIME_TEXT_MS, 0, 0, "2016-Jul-21 14:05:09"},
        {kPlusInf, 0, '.', ':', "-?-"},
        {kPlusInf, TIME_TEXT_SIMPLE, '.', ':', "-?-"},
        {kMinusInf, TIME_TEXT_MS, '.', ':', "-?-"},
        {kNotATime, TIME_TEXT_MS, '.', ':', "-?-"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(time_to_text(c.time, c.flags, c.ms_sep, c.time_sep), c.text);
}

// A date in year 9999 plus 400 days lies past Boost's calendar, yet every text form must still
// return something non-empty.
TEST(MsTime, TextBeyondCalendarDoesNotThrow) {
    // Arithmetic can carry a time past the last year Boost can name.
    const NetTime late = NetTime(date(9999, 12, 31)) + pt::hours(24 * 400);
    for (int flags : {0, TIME_TEXT_MS, TIME_TEXT_SIMPLE}) {
        std::string text;
        EXPECT_NO_THROW(text = time_to_text(late, flags, '.', ':'));
        EXPECT_FALSE(text.empty());
    }
}

}  // namespace
