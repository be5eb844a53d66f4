// The batch conversion of colour marks into .srt tags, run as the program with no display.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/operator/run_program.h"
#include "tests/operator/temp_home.h"

namespace {

// Joins the LUMO_FIXTURES directory with "/batch/", so fixture("marks.txt") gives
// "<LUMO_FIXTURES>/batch/marks.txt".
std::string fixture(const std::string& name) {
    return std::string(LUMO_FIXTURES) + "/batch/" + name;
}

// Swaps each '\n' for the given sequence and copies every other byte unchanged, so "a\nb\n" with
// "\r\n" gives "a\r\nb\r\n"; a '\r' already in the text is kept, so the result is in one pure form
// only when the text uses bare '\n'.
std::string with_line_ends(const std::string& text, const std::string& newline) {
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += newline;
        else
            out += c;
    }
    return out;
}

void write_file(const std::string& path, const std::string& bytes) {
    // Binary mode writes "\r" and "\r\n" byte for byte, and the stream truncates any earlier file
    // at this path.
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

bool exists(const std::string& path) {
    // F_OK tests only that the path exists, so a directory counts as well as a file.
    return access(path.c_str(), F_OK) == 0;
}

// Each fixture is converted once in each of four line-end forms, and the output must keep the
// input's form byte for byte.
TEST(Batch, ByteExactInEveryLineEndForm) {
    struct Case {
        const char* input;
        const char* expected;
        const char* out_name;  // the default output, its extension by the timing
    };
    const Case cases[] = {
        {"marks.txt", "marks.expected.txt", "out.txt"},
        {"parts.txt", "parts.expected.txt", "out.txt"},
        {"timed.srt", "timed.expected.srt", "out.srt"},
    };
    // LF, CRLF, LFCR and CR, in that order.
    const char* forms[] = {"\n", "\r\n", "\n\r", "\r"};
    TempHome home;
    for (const auto& c : cases) {
        for (const char* nl : forms) {
            const std::string dir = home.dir() + "/work";
            // A fresh work directory for every run, so neither the output read below nor the
            // absence check can be met by a file left from an earlier run.
            std::filesystem::remove_all(dir);
            std::filesystem::create_directories(dir);
            const std::string in = dir + "/" + c.input;
            write_file(in, with_line_ends(read_file(fixture(c.input)), nl));
            // Only the input path is given, so the output lands under its default name in the work
            // directory.
            ProgramRun r = run_program(dir, home.dir(), "--to-srt-tags " + shell_quote(in));
            // Labels the form from its two bytes: "\n\r" has nl[0] == '\n' and a second byte, so
            // it reads LFCR.
            SCOPED_TRACE(std::string(c.input) + " with line ends " +
                         (nl[0] == '\r' ? (nl[1] ? "CRLF" : "CR") : (nl[1] ? "LFCR" : "LF")));
            EXPECT_EQ(r.exit_code, 0) << r.err;
            // A successful conversion prints nothing to standard output.
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(read_file(dir + "/" + c.out_name),
                      with_line_ends(read_file(fixture(c.expected)), nl));
            // The default output with the other extension must not appear: an out.txt case checks
            // that out.srt is absent, and the other way round.
            EXPECT_FALSE(
                exists(dir + (std::string(c.out_name) == "out.txt" ? "/out.srt" : "/out.txt")));
        }
    }
    EXPECT_TRUE(exists(home.settings_file())) << "a batch run writes the settings at exit";
}

TEST(Batch, OutputNamesAndInputChoice) {
    TempHome home;
    const std::string dir = home.dir();
    struct Case {
        std::string args;
        const char* written;
        const char* expected;
        const char* not_written;
    };
    const Case cases[] = {
        // The timed list forces ".srt" on the name given.
        {"--to-srt-tags " + shell_quote(fixture("timed.srt")) + " --output-file result.txt",
         "result.srt", "timed.expected.srt", "result.txt"},
        {"--output-file=conv --to-srt-tags " + shell_quote(fixture("marks.txt")), "conv.txt",
         "marks.expected.txt", "conv"},
        // Only the first input file is converted; the protocol is not checked in this mode.
        {"--to-srt-tags --protocol 7 " + shell_quote(fixture("parts.txt")) + " " +
             shell_quote(fixture("timed.srt")),
         "out.txt", "parts.expected.txt", "out.srt"},
        {"--to-srt-tags --input-file " + shell_quote(fixture("parts.txt")) +
             " --output-file a.txt --output-file b.txt",
         "a.txt", "parts.expected.txt", "b.txt"},
    };
    for (const auto& c : cases) {
        // Every possible output name is removed before each case, so a file from an earlier case
        // cannot pass the checks below.
        for (const char* f : {"result.srt", "result.txt", "conv.txt", "conv", "out.txt", "out.srt",
                              "a.txt", "b.txt"})
            std::filesystem::remove(dir + "/" + f);
        ProgramRun r = run_program(dir, dir, c.args);
        EXPECT_EQ(r.exit_code, 0) << c.args << "\n" << r.err;
        EXPECT_EQ(read_file(dir + "/" + c.written), read_file(fixture(c.expected))) << c.args;
        EXPECT_FALSE(exists(dir + "/" + c.not_written)) << c.args;
    }
}

TEST(Batch, FailuresExitWithOne) {
    TempHome home;
    const std::string dir = home.dir();
    // A zero-byte file and a directory named like a text file, to reach the read and open failures
    // below.
    write_file(dir + "/empty.txt", "");
    std::filesystem::create_directories(dir + "/folder.txt");
    struct Case {
        std::string args;
        int exit_code;
        const char* out;
        const char* err;  // the standard error text ends with this
    };
    const Case cases[] = {
        {"--to-srt-tags", 1, "No input file.\n", "Tried to open subtitles but: Can't find file\n"},
        {"--to-srt-tags missing.txt", 1, "", "Tried to open subtitles but: Can't find file\n"},
        {"--to-srt-tags empty.txt", 1, "", "Tried to open subtitles but: Can't read file\n"},
        {"--to-srt-tags folder.txt", 1, "",
         "(SubtitleDoc::load_file) Cannot read folder.txt: not a regular file\n"
         "Tried to open subtitles but: Can't open file\n"},
        {"--to-srt-tags " + shell_quote(fixture("marks.txt")) + " --output-file folder", 1, "",
         "Tried to save subtitles but: Can't write to file\n"},
        {"--to-srt-tags " + shell_quote(fixture("marks.txt")) + " --output-file no/such/dir/x.txt",
         1, "", "Tried to save subtitles but: Can't open file\n"},
        {"--help --to-srt-tags missing.txt", 0, nullptr, ""},
    };
    for (const auto& c : cases) {
        ProgramRun r = run_program(dir, dir, c.args);
        EXPECT_EQ(r.exit_code, c.exit_code) << c.args << "\n" << r.err;
        if (c.out) {
            EXPECT_EQ(r.out, c.out) << c.args;
        }
        const std::string tail = c.err;
        // The size guard comes first, since r.err.size() - tail.size() would wrap around for a
        // shorter r.err.
        EXPECT_TRUE(r.err.size() >= tail.size() &&
                    r.err.compare(r.err.size() - tail.size(), tail.size(), tail) == 0)
            << c.args << "\n"
            << r.err;
    }
    // No failing case may leave a default output behind.
    EXPECT_FALSE(exists(dir + "/out.txt"));
    EXPECT_FALSE(exists(dir + "/out.srt"));
}

TEST(Batch, PaletteAndDefaultColourFromTheSettings) {
    TempHome home;
    // Slot 0 an RGB colour, slot 1 a toolkit index (88, red), the title colour for 255.
    home.write_settings({"candy-color-1:" + std::to_string(static_cast<int>(0x11223300u)),
                         "candy-color-2:88",
                         "title-font-color:" + std::to_string(static_cast<int>(0xAABBCC00u))});
    const std::string dir = home.dir();
    write_file(dir + "/in.txt", "*first\n@second |255|default\n");
    ProgramRun r = run_program(dir, dir, "--to-srt-tags in.txt");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // The leading mark becomes "-" inside the slot's font tag, and "|255|" closes that span and
    // opens one in the title colour.
    EXPECT_EQ(read_file(dir + "/out.txt"),
              "<font color=\"#112233\">-first</font>\n"
              "<font color=\"#ff0000\">-second </font><font color=\"#aabbcc\">default</font>\n");
}

}  // namespace
