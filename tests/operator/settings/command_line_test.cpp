/*
 * Tests CommandLine parsing: each run adds a program name to the arguments and calls process().
 * The results seen are -1 to go on to the interface, 0 after help, 1 for a bad protocol and 2 for
 * a line not understood, with end_at_once set for 1 and 2. Output and errors go to string streams
 * so they can be compared exactly. The last test rewrites subtitle source texts with .srt tags,
 * using the color table and default color given to the constructor.
 */
#include "operator/settings/command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "model/paint.h"
#include "model/sub_list.h"
#include "model/subtitle.h"

namespace {

struct Parsed {
    int result;
    bool end_at_once;
    std::string out, err;
    unsigned flags;
    std::string user, venue, password, server;
    int protocol;
    int inputs;
};

// argv[0] is added here. The color table is empty and the default color is 0, which these parsing
// tests do not use.
Parsed run(std::vector<const char*> args) {
    args.insert(args.begin(), "lumoquill");
    std::ostringstream out, err;
    CommandLine cmd(static_cast<int>(args.size()), args.data(), {}, 0, out, err);
    Parsed r;
    r.result = cmd.process();
    r.end_at_once = cmd.end_at_once;
    r.out = out.str();
    r.err = err.str();
    r.flags = cmd.flags;
    r.user = cmd.user;
    r.venue = cmd.venue;
    r.password = cmd.password;
    r.server = cmd.server;
    r.protocol = cmd.protocol;
    // Bare file names also count as input files, as the case with talk.txt and more.srt shows.
    r.inputs =
        cmd.has("input-file")
            ? static_cast<int>(cmd.options["input-file"].as<std::vector<std::string>>().size())
            : 0;
    return r;
}

TEST(CommandLine, Help) {
    Parsed r = run({"--help", "--protocol", "9"});
    EXPECT_EQ(r.result, 0);
    EXPECT_FALSE(r.end_at_once);
    EXPECT_EQ(r.err, "");
    // rfind at position 0 only matches at the start, so this checks that the output begins with
    // "Lumora:\n".
    EXPECT_EQ(r.out.rfind("Lumora:\n", 0), 0u) << r.out;
    const char* lines[] = {"--help ",
                           "show usage information",
                           "--input-file arg",
                           "input file",
                           "--output-file arg",
                           "output file",
                           "--to-srt-tags ",
                           "Convert the color marks (*@+-~^`) in the input file to",
                           "tags used in .srt.",
                           "--no-fullscreen",
                           "Start in non-fullscreen mode.",
                           "--server arg",
                           "network server address",
                           "--user arg",
                           "login user name",
                           "--venue arg",
                           "network venue name of this instance",
                           "--password arg",
                           "network password",
                           "--protocol arg",
                           "protocol version (1 or 2)"};
    size_t at = 0;
    for (const char* l : lines) {
        // Each search starts where the previous line was found, so the lines must appear in this
        // order.
        size_t found = r.out.find(l, at);
        ASSERT_NE(found, std::string::npos) << l << " in order in\n" << r.out;
        at = found;
    }
    EXPECT_EQ(r.out.substr(r.out.size() - 2), "\n\n") << "the table, then a line end";
    // An unambiguous abbreviation is the option itself.
    EXPECT_EQ(run({"--he"}).out, r.out);
}

TEST(CommandLine, UserInterfaceRuns) {
    struct Case {
        std::vector<const char*> args;
        int protocol;
        unsigned flags;
        int inputs;
    };
    // The protocol defaults to 2, --no-fullscreen and its abbreviation set flag 1, and any number
    // of input files can be given.
    const Case cases[] = {
        {{}, 2, 0, 0},
        {{"--protocol", "1"}, 1, 0, 0},
        {{"--protocol=2"}, 2, 0, 0},
        {{"--no-fullscreen"}, 2, 1, 0},
        {{"--no-full"}, 2, 1, 0},
        {{"talk.txt", "more.srt", "--protocol", "1"}, 1, 0, 2},
        {{"--input-file", "a.txt", "b.txt"}, 2, 0, 2},
    };
    for (const auto& c : cases) {
        Parsed r = run(c.args);
        EXPECT_EQ(r.result, -1);
        EXPECT_EQ(r.protocol, c.protocol);
        EXPECT_EQ(r.flags, c.flags);
        EXPECT_EQ(r.inputs, c.inputs);
        EXPECT_EQ(r.out + r.err, "");
    }
}

TEST(CommandLine, NetworkValuesFirstOneCounts) {
    // Repeated network options keep the first value, while a repeated --protocol is refused below.
    Parsed r = run({"--server", "one.example:9876", "--server=two", "--user", "anna", "--venue",
                    "Brno", "--password", "pw1", "--password", "pw2"});
    EXPECT_EQ(r.result, -1);
    EXPECT_EQ(r.server, "one.example:9876");
    EXPECT_EQ(r.user, "anna");
    EXPECT_EQ(r.venue, "Brno");
    EXPECT_EQ(r.password, "pw1");
    Parsed empty = run({"--user", ""});
    EXPECT_EQ(empty.result, -1);
    EXPECT_EQ(empty.user, "");
}

TEST(CommandLine, BadProtocolEndsAtOnce) {
    struct Case {
        const char* value;
        const char* shown;
    };
    // The rejected value is echoed exactly as it was given, sign included.
    const Case cases[] = {{"3", "3"}, {"0", "0"}, {"-7", "-7"}, {"100", "100"}};
    for (const auto& c : cases) {
        std::string arg = std::string("--protocol=") + c.value;
        Parsed r = run({arg.c_str()});
        EXPECT_EQ(r.result, 1);
        EXPECT_TRUE(r.end_at_once);
        EXPECT_EQ(r.err, std::string("Valid protocol versions are 1 and 2, not ") + c.shown +
                             ". Sorry, dude!\n");
        EXPECT_EQ(r.out, "");
    }
}

TEST(CommandLine, RefusedCommandLines) {
    // Every refusal starts with the same prefix and must not repeat the value of a mistyped
    // password option.
    const std::vector<std::vector<const char*>> cases = {
        {"--bogus"},
        {"--server"},           // value missing
        {"--protocol", "two"},  // not a number
        {"--protocol", "1", "--protocol", "2"},
        {"-x"},                 // no short options
        {"--pasword=hunter2"},  // a typo must not echo the secret
        {"--help=yes"},
        {"--to-srt-tags", "in.txt", "--protocol", "x"},  // refused before any conversion
    };
    for (const auto& args : cases) {
        Parsed r = run(args);
        EXPECT_EQ(r.result, 2) << args[0];
        EXPECT_TRUE(r.end_at_once) << args[0];
        EXPECT_EQ(r.err.rfind("Command line not understood: ", 0), 0u) << r.err;
        EXPECT_EQ(r.err.find("hunter2"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

// A second overload named run, chosen by its int arguments, that builds a Paint starting at the
// given position.
Paint run(int position, int values, int mask, int color = PAINT_DEFAULT_COLOR) {
    return Paint{position, values, mask, color};
}

Subtitle sub(const char* source, const char* display, PaintList paints, std::uint32_t flags = 0) {
    Subtitle s;
    s.open().source_text = source;
    s.open().display_text = display;
    s.open().paints = std::move(paints);
    s.flags = flags;
    return s;
}

TEST(CommandLine, MarksBecomeTagsEachSubtitleOnItsOwn) {
    const char* args[] = {"lumoquill"};
    std::ostringstream out, err;
    // Eight palette colors and a default color. Going by the expected text below, palette index 2
    // prints as #333333, the default as #abcdef and a direct color 0x0000FF00 as #0000ff.
    CommandLine cmd(1, args,
                    {0x11111100u, 0x22222200u, 0x33333300u, 0x44444400u, 0x55555500u, 0x66666600u,
                     0x77777700u, 0x88888800u},
                    0xABCDEF00u, out, err);
    SubList list;
    // Bold and italic left open at the end of a subtitle end there.
    list.append(sub("src1", "Hi there\nsecond",
                    {run(0, PAINT_BOLD, PAINT_BOLD), run(3, PAINT_ITALIC, PAINT_ITALIC)}));
    list.append(sub("src2", "plain next", {}));
    // A comment subtitle keeps its source text untouched, tags and all.
    list.append(sub("# keep <me>", "# keep", {run(0, PAINT_BOLD, PAINT_BOLD)}, SUB_COMMENT));
    list.append(sub(
        "src3", "red, default, toolkit",
        {run(0, PAINT_COLOR, PAINT_COLOR, 2), run(5, PAINT_COLOR, PAINT_COLOR, PAINT_DEFAULT_COLOR),
         run(14, PAINT_COLOR, PAINT_COLOR, static_cast<int>(0x0000FF00u))}));
    list.append(sub("src4", "", {}));
    list.append(sub("src5", "<strike>",
                    {run(0, PAINT_STRIKE | PAINT_UNDERLINE, PAINT_STRIKE | PAINT_UNDERLINE)}));
    EXPECT_EQ(convert_marks_to_srt_tags(cmd, list), 0);
    const char* want[] = {
        "<b>Hi <i>there</i></b>\n<i><b>second</i></b>",
        "plain next",
        "# keep <me>",
        ("<font color=\"#333333\">red, </font><font color=\"#abcdef\">default, </font>"
         "<font color=\"#0000ff\">toolkit</font>"),
        "",
        "<u><s><strike></u></s>",
    };
    ASSERT_EQ(list.count(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(list.at(i)->source_text(), want[i]) << i;
}

}  // namespace
