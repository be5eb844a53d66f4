/*
 * Tests the error code texts, the debug log's line form and its cut at 4096 bytes, its quiet
 * switch, whole lines under threads, the per-kind line limiter and the text of parse error lists.
 * Output is caught from stderr with gtest's capture functions, so each check sees exactly what its
 * debug_log calls wrote. Most limiter tests pass the time to Decide and TakeLeftOut directly and
 * give the constructor a clock stuck at zero; one moves a clock of its own to drive WriteLeftOut
 * and debug_log_limited. The quiet switch is global, so its test turns it back off before ending.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "model/debug_log.h"
#include "model/error_code.h"
#include "model/parse_error.h"

namespace {

// Known codes map to fixed texts; any negative code, INT_MIN included, gets the negative text, and
// any positive code outside the table, such as 5, 99, 305 or INT_MAX, gets the non-existent one.
TEST(ErrorCodeText, TableAndOutsiders) {
    struct Case {
        int code;
        const char* text;
    };
    const Case cases[] = {
        {0, "Ok"},
        {1, "Failed"},
        {2, "Out of memory"},
        {3, "An assertion failed"},
        {4, "No data"},
        {100, "Can't find file"},
        {101, "Can't open file"},
        {102, "Can't read file"},
        {103, "Can't write to file"},
        {104, "Found a different number of some things than expected"},
        {200, "Unknown encoding"},
        {300, "Unknown subtitle format"},
        {301, "This makes no sense"},
        {302, "Timing not understood"},
        {303, "Subtitle time out of range"},
        {304, "Subtitle number out of range"},
        {-1, "8-? Bad (negative) error code!"},
        {-2147483647 - 1, "8-? Bad (negative) error code!"},
        {5, "8-/ Bad (non-existent) error code!"},
        {305, "8-/ Bad (non-existent) error code!"},
        {99, "8-/ Bad (non-existent) error code!"},
        {2147483647, "8-/ Bad (non-existent) error code!"},
    };
    for (const Case& c : cases) EXPECT_STREQ(error_code_text(c.code), c.text) << c.code;
}

// Catches stderr around one debug_log call with a single string argument and returns all it wrote.
std::string log_output(const char* label, int level, const char* format, const char* arg) {
    testing::internal::CaptureStderr();
    debug_log(label, level, format, arg);
    return testing::internal::GetCapturedStderr();
}

TEST(DebugLog, LineFormAndTags) {
    struct Case {
        int level;
        const char* tag;
    };
    // Single bits map to one-letter tags and 16384 to a space; 0, the two-bit 3, 1024 and -1 get
    // no tag, so their lines begin with the colon.
    const Case cases[] = {{1, "N"},   {2, "R"},     {4, "F"}, {8, "C"}, {32, "H"},  {64, "O"},
                          {256, "G"}, {16384, " "}, {0, ""},  {3, ""},  {1024, ""}, {-1, ""}};
    for (const Case& c : cases) {
        // The text goes in through %s, so its percent sign is copied, not read as a conversion.
        std::string line = log_output("SubtitleFormats::Parse", c.level, "%s\n", "hello 100%");
        std::regex form(std::string("^") + (c.tag[0] == ' ' ? " " : c.tag) +
                        ": \\d\\d-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d \\(SubtitleFormats::Parse\\) "
                        "hello 100%\n$");
        EXPECT_TRUE(std::regex_match(line, form)) << c.level << ": [" << line << "]";
    }
}

TEST(DebugLog, NothingAddedBehindMessage) {
    std::string line = log_output("A::b", 4, "%s", "no end");
    // The last 13 bytes are the bracketed label and the message, so debug_log adds no line end of
    // its own.
    EXPECT_EQ(line.substr(line.size() - 13), "(A::b) no end");
}

TEST(DebugLog, NullFormatWritesNothing) {
    // A null format must produce no output at all, not even the tag and time.
    const char* volatile format = nullptr;
    testing::internal::CaptureStderr();
    debug_log("A::b", 4, format);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(DebugLog, QuietSwitchSilencesEveryLineUntilRestored) {
    // The switch is shared by the whole program, so the test sets it back to false and later tests
    // still see output.
    EXPECT_FALSE(debug_log_quiet());  // off unless asked for
    set_debug_log_quiet(true);
    EXPECT_EQ(log_output("A::b", 4, "%s\n", "hidden"), "");
    set_debug_log_quiet(false);
    EXPECT_NE(log_output("A::b", 4, "%s\n", "shown").find("(A::b) shown"), std::string::npos);
}

TEST(DebugLog, OverflowBoundary) {
    const std::string warning =
        "LUMO DEBUG WARNING: msg buffer overflow, truncating output. (max size: 4096 < string "
        "size: ";
    struct Case {
        std::size_t length;  // message length including its "\n"
        bool warned;
    };
    // 4096 bytes: the message no longer fits, so its line end would vanish unannounced.
    const Case cases[] = {{4094, false}, {4095, false}, {4096, true}, {4097, true}, {10000, true}};
    // At 4095 the message with its line end still fits; from 4096 on only its first 4095 bytes,
    // all x, are written, so the line end is lost and a warning line with the full length comes
    // first.
    for (const Case& c : cases) {
        std::string message(c.length - 1, 'x');
        message += '\n';
        std::string out = log_output("A::b", 1, "%s", message.c_str());
        bool has_warning = out.rfind(warning, 0) == 0;
        EXPECT_EQ(has_warning, c.warned) << c.length;
        std::size_t kept = c.length < 4096 ? c.length : 4095;
        // The message starts right after "(A::b) ", seven bytes on.
        std::size_t body = out.find("(A::b) ");
        ASSERT_NE(body, std::string::npos);
        EXPECT_EQ(out.substr(body + 7), message.substr(0, kept)) << c.length;
        if (c.warned) {
            EXPECT_EQ(out.substr(0, out.find('\n') + 1), warning + std::to_string(c.length) + "\n");
        }
    }
}

// Four threads each write 200 lines of a digit and 300 copies of one letter; every line must parse
// whole, its letter must match its digit, and there must be exactly 800 lines, so no line is split
// or mixed.
TEST(DebugLog, LinesFromManyThreadsStayWhole) {
    testing::internal::CaptureStderr();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            std::string payload(300, static_cast<char>('a' + t));
            for (int i = 0; i < 200; ++i) debug_log("T::run", 1, "%d %s\n", t, payload.c_str());
        });
    }
    for (auto& thread : threads) thread.join();
    std::string out = testing::internal::GetCapturedStderr();
    std::regex line_form(
        "N: \\d\\d-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d \\(T::run\\) ([0-3]) ([a-d]{300})");
    int lines = 0;
    std::size_t start = 0;
    while (start < out.size()) {
        std::size_t end = out.find('\n', start);
        ASSERT_NE(end, std::string::npos);
        std::string line = out.substr(start, end - start);
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, line_form)) << line;
        // Digit t pairs with letter 'a' + t, so a payload from another thread inside a line fails
        // here.
        EXPECT_EQ(m[2].str(), std::string(300, static_cast<char>('a' + (m[1].str()[0] - '0'))));
        ++lines;
        start = end + 1;
    }
    EXPECT_EQ(lines, 800);
}

// ---- the limit on lines of one kind, on a clock the test sets

const char* const FORMAT_1 = "first %d\n";
const char* const FORMAT_2 = "second %d\n";

// A label and a format pointer together name a line kind; the kind indexes in the steps below
// point into line_kinds.
struct LineKind {
    const char* label;
    const char* format;
};
// Same label and another format, or another label and the same format: each its own kind.
const LineKind line_kinds[] = {{"A::b", FORMAT_1}, {"A::b", FORMAT_2}, {"C::d", FORMAT_1}};

// Each step gives the time itself; leftOut is the count a kind dropped in its previous window,
// reported on the first line of its next one. In the first case lines at 0 and 10 are written, 20
// and 999 dropped, and the line at 1000 opens a new window and reports 2.
TEST(LogLimiter, AFewLinesOfEachKindAWindowThenTheCountOfTheRest) {
    struct Step {
        std::int64_t at;
        int kind;
        bool write;
        std::uint32_t leftOut;  // told before this line
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // Two lines a window of 1000 ms.
    const Case cases[] = {
        {"the first lines are written, the rest counted until the window is over",
         {{0, 0, true, 0},
          {10, 0, true, 0},
          {20, 0, false, 0},
          {999, 0, false, 0},
          {1000, 0, true, 2},
          {1001, 0, true, 0},
          {1002, 0, false, 0}}},
        {"kinds are counted apart",
         {{0, 0, true, 0},
          {0, 0, true, 0},
          {0, 0, false, 0},
          {0, 1, true, 0},
          {0, 2, true, 0},
          {0, 1, true, 0},
          {0, 1, false, 0},
          {0, 2, true, 0},
          {1000, 1, true, 1},
          {1000, 0, true, 1},
          {1000, 2, true, 0}}},
        {"a window starts with its first line, not on a fixed beat",
         {{0, 0, true, 0},
          {900, 0, true, 0},
          {950, 0, false, 0},
          {1950, 0, true, 1},
          {2500, 0, true, 0},
          {2949, 0, false, 0},
          {2950, 0, true, 1}}},
        {"a quiet window tells nothing",
         {{0, 0, true, 0}, {0, 0, true, 0}, {5000, 0, true, 0}, {9000, 0, true, 0}}},
        {"a clock that goes back ends the window",
         {{500, 0, true, 0},
          {500, 0, true, 0},
          {500, 0, false, 0},
          {100, 0, true, 1},
          {100, 0, true, 0},
          {100, 0, false, 0}}},
        {"a clock that jumps far ahead or back does not overflow",
         {{INT64_MAX, 0, true, 0},
          {INT64_MAX, 0, true, 0},
          {INT64_MAX, 0, false, 0},
          {INT64_MIN, 0, true, 1},
          {INT64_MIN, 0, true, 0},
          {INT64_MAX, 0, true, 0}}},
    };
    // The third case's second window opens at 1950, not 2000, so 2500 is its second line, 2949 is
    // dropped and 2950 opens the next. A clock moving back, even from INT64_MAX to INT64_MIN,
    // opens a new window.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogLimiter limiter([] { return std::int64_t(0); }, 2, 1000);
        int i = 0;
        for (const Step& s : c.steps) {
            const LineKind& k = line_kinds[s.kind];
            const LogLimiter::Verdict v = limiter.Decide(k.label, DBG_NET, k.format, s.at);
            EXPECT_EQ(v.write, s.write) << "step " << i;
            EXPECT_EQ(v.leftOut, s.leftOut) << "step " << i;
            ++i;
        }
    }
}

// Kind 0 writes two of five lines, kind 1 both of its two, kind 2 two of three. TakeLeftOut fills
// out with the counts whose windows are over at takeAt, or every count when all is true, returns
// how many it filled, and gives each count the level of its kind's lines.
TEST(LogLimiter, EachCountIsHandedOutOnceWhenItsWindowIsOver) {
    struct Case {
        const char* name;
        std::int64_t takeAt;
        bool all;
        std::vector<std::pair<std::string, std::uint32_t>> taken;  // label, count
    };
    // Kind 0 leaves 3 lines out and kind 2 one, from 0 and 400 on; kind 1 leaves none out.
    const Case cases[] = {
        {"nothing before the windows are over", 999, false, {}},
        {"the first window over", 1000, false, {{"A::b", 3}}},
        {"both windows over", 1400, false, {{"A::b", 3}, {"C::d", 1}}},
        {"everything at once, over or not", 1, true, {{"A::b", 3}, {"C::d", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogLimiter limiter([] { return std::int64_t(0); }, 2, 1000);
        for (int i = 0; i < 5; ++i) limiter.Decide("A::b", DBG_NET, FORMAT_1, 0);
        for (int i = 0; i < 2; ++i) limiter.Decide("A::b", DBG_NET, FORMAT_2, 0);
        for (int i = 0; i < 3; ++i) limiter.Decide("C::d", DBG_FILE, FORMAT_1, 400);
        // KINDS + 1 entries hold every place plus the shared one that kinds without a place fall
        // into.
        LogLimiter::LeftOut out[LogLimiter::KINDS + 1];
        const int n = limiter.TakeLeftOut(c.takeAt, c.all, out);
        std::vector<std::pair<std::string, std::uint32_t>> taken;
        for (int i = 0; i < n; ++i) {
            taken.emplace_back(out[i].label, out[i].count);
            EXPECT_EQ(out[i].level, taken.back().first == "C::d" ? DBG_FILE : DBG_NET);
        }
        EXPECT_EQ(taken, c.taken);
        EXPECT_EQ(limiter.TakeLeftOut(c.takeAt, c.all, out), 0) << "handed out once";
        // A count handed out is not told again by the next line of its kind; one kept is.
        EXPECT_EQ(limiter.Decide("A::b", DBG_NET, FORMAT_1, 5000).leftOut,
                  c.taken.empty() ? 3u : 0u);
    }
}

// The 1000 rows are all zero bytes and so equal as strings, yet written comes to KINDS + 2 rather
// than 2, which shows formats are told apart by address.
TEST(LogLimiter, MemoryIsFixedWhateverTheNumberOfKinds) {
    // Every kind its own format: far more kinds than places.
    static char formats[1000][8];
    LogLimiter limiter([] { return std::int64_t(0); }, 2, 1000);
    int written = 0;
    for (auto& f : formats) written += limiter.Decide("A::b", DBG_NET, f, 0).write;
    // Each place's first line, then the shared place's two.
    EXPECT_EQ(written, LogLimiter::KINDS + 2);
    LogLimiter::LeftOut out[LogLimiter::KINDS + 1];
    ASSERT_EQ(limiter.TakeLeftOut(1000, false, out), 1);
    // Only the shared place dropped lines: 1000 lines minus the KINDS first lines and the two the
    // shared place wrote.
    EXPECT_EQ(out[0].count, 1000u - LogLimiter::KINDS - 2);
    // Once their windows are over, new kinds find places of their own again.
    written = 0;
    for (int i = 0; i < LogLimiter::KINDS; ++i)
        written += limiter.Decide("E::f", DBG_NET, formats[i], 2000).write;
    EXPECT_EQ(written, LogLimiter::KINDS);
    // A label too long for its place is kept cut, and still names its kind.
    const std::string longLabel(300, 'L');
    EXPECT_TRUE(limiter.Decide(longLabel.c_str(), DBG_NET, FORMAT_1, 3000).write);
    EXPECT_TRUE(limiter.Decide(longLabel.c_str(), DBG_NET, FORMAT_1, 3000).write);
    EXPECT_FALSE(limiter.Decide(longLabel.c_str(), DBG_NET, FORMAT_1, 3000).write);
    // The count taken is the long label's alone; the E::f kinds dropped nothing and the shared
    // count was taken at 1000.
    ASSERT_EQ(limiter.TakeLeftOut(3000, true, out), 1);
    EXPECT_EQ(std::string(out[0].label), longLabel.substr(0, LogLimiter::LABEL_ROOM - 1));
}

TEST(LogLimiter, WritesTheLinesItAdmitsAndTheCountsOfTheRest) {
    std::int64_t now = 0;
    LogLimiter limiter([&now] { return now; }, 2, 1000);
    testing::internal::CaptureStderr();
    for (int i = 1; i <= 5; ++i) debug_log_limited(&limiter, "A::b", DBG_NET, "line %d\n", i);
    limiter.WriteLeftOut();  // the window is not over: nothing yet
    now = 1000;
    limiter.WriteLeftOut();
    for (int i = 6; i <= 8; ++i) debug_log_limited(&limiter, "A::b", DBG_NET, "line %d\n", i);
    now = 1500;
    debug_log_limited(nullptr, "A::b", DBG_NET, "line %d\n", 9);  // no limiter: no limit
    limiter.WriteLeftOut(true);
    const std::string out = testing::internal::GetCapturedStderr();
    std::vector<std::string> messages;
    // Every line, the left-out notes included, carries the N tag and the A::b label.
    std::regex line_form("N: \\d\\d-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d \\(A::b\\) (.*)");
    std::size_t start = 0;
    while (start < out.size()) {
        const std::size_t end = out.find('\n', start);
        ASSERT_NE(end, std::string::npos);
        const std::string line = out.substr(start, end - start);
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, line_form)) << line;
        messages.push_back(m[1].str());
        start = end + 1;
    }
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "line 1", "line 2", "(3 more such lines left out)", "line 6", "line 7",
                            "line 9", "(1 more such lines left out)"}));
}

// Four threads make 16000 decisions on two kinds with a limit of 5; exactly 10 are written
// whatever the interleaving, and the two counts taken at 1000 hold the other 15990.
TEST(LogLimiter, ThreadsShareOneLimit) {
    LogLimiter limiter([] { return std::int64_t(0); }, 5, 1000);
    std::atomic<int> written{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                written += limiter.Decide("T::run", DBG_NET, FORMAT_1, 0).write;
                written += limiter.Decide("T::run", DBG_NET, FORMAT_2, 0).write;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(written.load(), 10);
    LogLimiter::LeftOut out[LogLimiter::KINDS + 1];
    ASSERT_EQ(limiter.TakeLeftOut(1000, false, out), 2);
    EXPECT_EQ(out[0].count + out[1].count, 16000u - 10);
}

// An error reads code, number, a field choosing the word, and detail: 0 gives "line", 1
// "subtitle", 2 and 7 "location". A detail follows in quotes with inner quotes left as they are;
// errors are joined by a line break with none at the end, appended to what out held.
TEST(ParseErrors, Report) {
    struct Case {
        ParseErrorList errors;
        std::string before;
        std::string expected;
    };
    const Case cases[] = {
        {{}, "", ""},
        {{}, "x", "x"},
        {{{1, 2, 1, ""}}, "", "subtitle 2: Failed"},
        {{{302, 5, 0, "00:01 -> 2"}}, "", "line 5: Timing not understood: \"00:01 -> 2\""},
        {{{0, -3, 7, ""}}, "", "location -3: Ok"},
        {{{-4, 1, 2, "q\"q"}}, "", "location 1: 8-? Bad (negative) error code!: \"q\"q\""},
        {{{1, 2, 1, ""}, {304, 9, 0, "99"}},
         "x",
         "xsubtitle 2: Failed\nline 9: Subtitle number out of range: \"99\""},
    };
    for (const Case& c : cases) {
        std::string out = c.before;
        describe_parse_errors(c.errors, out);
        EXPECT_EQ(out, c.expected);
        if (c.before.empty()) {
            // parse_errors_to_text gives the same text starting from empty.
            EXPECT_EQ(parse_errors_to_text(c.errors), c.expected);
        }
    }
}

TEST(ParseErrors, LongDetailIsKeptWhole) {
    ParseErrorList errors{{301, 1, 0, std::string(20000, 'd')}};
    std::string out = parse_errors_to_text(errors);
    // The output is the fixed wording plus all 20000 detail bytes, so details are not cut to any
    // length.
    EXPECT_EQ(out.size(), std::string("line 1: This makes no sense: \"\"").size() + 20000);
}

}  // namespace
