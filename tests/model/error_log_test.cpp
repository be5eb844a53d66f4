#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "model/debug_log.h"
#include "model/error_code.h"
#include "model/parse_error.h"

namespace {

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
    const Case cases[] = {{1, "N"},   {2, "R"},     {4, "F"}, {8, "C"}, {32, "H"},  {64, "O"},
                          {256, "G"}, {16384, " "}, {0, ""},  {3, ""},  {1024, ""}, {-1, ""}};
    for (const Case& c : cases) {
        std::string line = log_output("SubtitleFormats::Parse", c.level, "%s\n", "hello 100%");
        std::regex form(std::string("^") + (c.tag[0] == ' ' ? " " : c.tag) +
                        ": \\d\\d-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d \\(SubtitleFormats::Parse\\) "
                        "hello 100%\n$");
        EXPECT_TRUE(std::regex_match(line, form)) << c.level << ": [" << line << "]";
    }
}

TEST(DebugLog, NothingAddedBehindMessage) {
    std::string line = log_output("A::b", 4, "%s", "no end");
    EXPECT_EQ(line.substr(line.size() - 13), "(A::b) no end");
}

TEST(DebugLog, NullFormatWritesNothing) {
    const char* volatile format = nullptr;
    testing::internal::CaptureStderr();
    debug_log("A::b", 4, format);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(DebugLog, QuietSwitchSilencesEveryLineUntilRestored) {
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
    for (const Case& c : cases) {
        std::string message(c.length - 1, 'x');
        message += '\n';
        std::string out = log_output("A::b", 1, "%s", message.c_str());
        bool has_warning = out.rfind(warning, 0) == 0;
        EXPECT_EQ(has_warning, c.warned) << c.length;
        std::size_t kept = c.length < 4096 ? c.length : 4095;
        std::size_t body = out.find("(A::b) ");
        ASSERT_NE(body, std::string::npos);
        EXPECT_EQ(out.substr(body + 7), message.substr(0, kept)) << c.length;
        if (c.warned) {
            EXPECT_EQ(out.substr(0, out.find('\n') + 1), warning + std::to_string(c.length) + "\n");
        }
    }
}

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
        EXPECT_EQ(m[2].str(), std::string(300, static_cast<char>('a' + (m[1].str()[0] - '0'))));
        ++lines;
        start = end + 1;
    }
    EXPECT_EQ(lines, 800);
}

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
            EXPECT_EQ(parse_errors_to_text(c.errors), c.expected);
        }
    }
}

TEST(ParseErrors, LongDetailIsKeptWhole) {
    ParseErrorList errors{{301, 1, 0, std::string(20000, 'd')}};
    std::string out = parse_errors_to_text(errors);
    EXPECT_EQ(out.size(), std::string("line 1: This makes no sense: \"\"").size() + 20000);
}

}  // namespace
