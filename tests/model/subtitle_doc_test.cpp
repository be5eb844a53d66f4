/*
 * Exercises SubtitleDoc against real files: loading fixtures and generated files, saving through a
 * temporary that replaces the target only when written whole, the four-byte content hash that
 * decides whether there are unsaved changes, and the path and version-name helpers. File tests use
 * the SubtitleDocFiles fixture, which gives each test its own emptied folder under LUMO_TEST_OUT;
 * tests that need no files use plain TEST. Many tests capture stderr because the loader, parser
 * and save log failures there, and the expected wording of those lines is part of what is checked.
 * reference_hash restates the hash byte by byte so that streamed and document hashes can be
 * compared with it.
 */
#include "model/subtitle_doc.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <future>
#include <random>
#include <sstream>

#include "formats_test_util.h"
#include "model/text_sink.h"

namespace {

// Fixture files live under the build-defined LUMO_FIXTURES folder; every fixture name below is
// joined onto this path.
const std::string FIXTURES = std::string(LUMO_FIXTURES) + "/formats/";

// Reads raw bytes with no newline translation; a file that cannot be opened yields an empty
// string, which callers treat as a failure through ASSERT_FALSE(empty).
std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void write_bytes(const std::string& path, const std::string& bytes) {
    // The temporary stream is flushed and closed at the end of this full expression, so the bytes
    // are on disk when the function returns.
    std::ofstream(path, std::ios::binary) << bytes;
}

bool exists(const std::string& path) {
    struct stat st;
    // lstat rather than stat, so a symbolic link counts as present even when it points nowhere.
    return ::lstat(path.c_str(), &st) == 0;
}

// Lists a folder's names without . and .., sorted so results compare equal whatever order readdir
// gives; hidden names such as save temporaries are included.
std::vector<std::string> folder_entries(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, ".."))
                names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A fresh, empty folder per test.
class SubtitleDocFiles : public testing::Test {
protected:
    void SetUp() override {
        // The folder name carries the test name, so no two tests share a folder.
        dir = std::string(LUMO_TEST_OUT) + "/formats_doc_" +
              testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        // Removes whatever an earlier run left and recreates the folder; the ASSERT in SetUp stops
        // the test if the shell command fails.
        std::string cmd = "rm -rf '" + dir + "' && mkdir -p '" + dir + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    std::string dir;
};

ParseOptions options_for(const std::string& name) {
    // Picks the format from the file's extension and leaves the candy mode to be decided
    // automatically, as a caller opening a file by name would.
    return ParseOptions{SubtitleFormats::FormatFromExtension(name.c_str()), CANDY_AUTO};
}

TEST_F(SubtitleDocFiles, RoundTripsAreByteIdenticalInEveryLineEndAndDropTheMark) {
    // newline is the line end the document should record, empty when the file uses plain LF; bom
    // marks fixtures that begin with the three-byte UTF-8 order mark.
    struct Case {
        const char* name;
        int count;
        const char* newline;
        bool bom;
    };
    const Case cases[] = {
        {"talk_lf.txt", 5, "", false},        {"talk_crlf.txt", 5, "\r\n", false},
        {"talk_lfcr.txt", 5, "\n\r", false},  {"talk_cr.txt", 5, "\r", false},
        {"talk_bom.txt", 5, "\r\n", true},    {"timed_lf.srt", 5, "", false},
        {"timed_crlf.srt", 5, "\r\n", false}, {"timed_lfcr.srt", 5, "\n\r", false},
        {"timed_cr.srt", 5, "\r", false},     {"timed_bom.srt", 5, "", true},
        {"trailing_blank.txt", 3, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string original = read_bytes(FIXTURES + c.name);
        ASSERT_FALSE(original.empty());
        SubtitleDoc doc;
        // load_file returns the number of subtitles read, compared here with the count each
        // fixture holds.
        ASSERT_EQ(doc.load_file((FIXTURES + c.name).c_str(), options_for(c.name)), c.count);
        EXPECT_EQ(doc.file_name, FIXTURES + c.name);
        EXPECT_FALSE(doc.has_unsaved_changes());
        EXPECT_EQ(doc.text_form.newline, c.newline);
        // plain_newlines is expected exactly when no special line end was recorded, that is for
        // LF-only files.
        EXPECT_EQ(doc.text_form.plain_newlines, std::string(c.newline).empty());
        EXPECT_TRUE(doc.text_form.is_utf8);
        const Subtitle* first = doc.subs->at(0);
        ASSERT_TRUE(first);
        // The order mark must be stripped before parsing, so the first subtitle cannot begin with
        // its lead byte 0xEF.
        EXPECT_NE(static_cast<unsigned char>(first->source_text()[0]), 0xEF);

        const std::string out = dir + "copy_" + c.name;
        ASSERT_EQ(doc.save_file(out.c_str()), c.count);
        // The saved copy keeps the recorded line end but not the order mark, so a BOM fixture
        // matches its original minus its first three bytes.
        EXPECT_EQ(read_bytes(out), c.bom ? original.substr(3) : original);
        EXPECT_FALSE(doc.has_unsaved_changes());
        EXPECT_EQ(doc.file_name, FIXTURES + c.name);  // saving does not rename
    }
}

TEST_F(SubtitleDocFiles, LoadedFixturesHoldTheirSubtitles) {
    SubtitleDoc txt;
    // Format 0 guesses from the content, and CANDY_OFF keeps the mark and comment prefixes in
    // source_text as written.
    ASSERT_EQ(txt.load_file((FIXTURES + "talk_crlf.txt").c_str(), ParseOptions{0, CANDY_OFF}), 5);
    EXPECT_EQ(source_texts(*txt.subs),
              (Texts{"(*)*Ann: Dobrý večer.\n@Bob: Příliš žluťoučký kůň",
                     "#a comment for the operator", "", "[sighs] \\*not a mark", "Last line"}));
    // The leading (*) sets SUB_MARKED and the # line is flagged as a comment, while both prefixes
    // stay in the source text shown above.
    EXPECT_EQ(txt.subs->at(0)->flags, SUB_MARKED);
    EXPECT_EQ(txt.subs->at(1)->flags, SUB_COMMENT);
    EXPECT_FALSE(txt.subs->flags & LIST_TIMED);

    SubtitleDoc srt;
    ASSERT_EQ(srt.load_file((FIXTURES + "timed_cr.srt").c_str(), ParseOptions{0, CANDY_OFF}), 5);
    EXPECT_TRUE(srt.subs->flags & LIST_TIMED);
    EXPECT_FALSE(srt.subs->flags & LIST_ALL_TIMED);  // one untimed subtitle
    EXPECT_EQ(srt.subs->at(2)->start, UNTIMED);
    // 3723004 ms is 1 h 2 min 3 s 4 ms, the SubRip time 01:02:03,004; the duration of 1996 ms is
    // held the same way.
    EXPECT_EQ(srt.subs->at(4)->start, 3723004);
    EXPECT_EQ(srt.subs->at(4)->duration, 1996);
    EXPECT_EQ(srt.subs->at(3)->source_text(), "");

    SubtitleDoc trailing;
    // A blank line at the end of the file yields a final empty subtitle instead of being dropped.
    ASSERT_EQ(trailing.load_file((FIXTURES + "trailing_blank.txt").c_str(), ParseOptions{}), 3);
    EXPECT_EQ(source_texts(*trailing.subs), (Texts{"First", "Second", ""}));
}

// Only regular files of at most SUBTITLE_FILE_LIMIT bytes are read; anything else is refused
// at once with the code of a file that cannot be read and one log line, and never blocks.
TEST_F(SubtitleDocFiles, MissingEmptyAndUnreadableFilesGiveTheirCodes) {
    // Every non-regular object gets a subtitle extension, so only its file type, not its name, can
    // make the load refuse it.
    ASSERT_EQ(::mkdir((dir + "folder.txt").c_str(), 0755), 0);
    // A socket can be seen but not opened.
    const std::string sock_path = dir + "s.txt";
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // sun_path has a fixed size; with a long test folder path the socket case is skipped instead
    // of truncating the name.
    const bool have_socket = sock_path.size() < sizeof addr.sun_path;
    if (have_socket) {
        std::strcpy(addr.sun_path, sock_path.c_str());
        // Binding creates the socket file at sock_path; nothing listens on it, so opening it as a
        // file fails.
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    }
    // A FIFO that nobody writes: opening it for reading the ordinary way waits for a writer.
    const std::string fifo = dir + "pipe.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Sparse, one byte over the limit: were it read, its zero bytes would give -200.
    const std::string huge = dir + "huge.srt";
    {
        const int h = ::open(huge.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(h, 0);
        // ftruncate sets the size without writing data; going by the expected log line below, that
        // is 268435457 bytes, one more than the limit.
        ASSERT_EQ(::ftruncate(h, static_cast<off_t>(SUBTITLE_FILE_LIMIT + 1)), 0);
        ::close(h);
    }
    struct Case {
        std::string path;
        int result;
        const char* log;  // what the log line says, or null for no line
    };
    // Missing and empty files are refused quietly with their own codes, -100 and -102; every other
    // refusal is -101 and logs one line naming the file.
    std::vector<Case> cases = {
        {dir + "missing.txt", -100, nullptr},
        {FIXTURES + "empty.txt", -102, nullptr},
        {dir + "folder.txt", -101, "folder.txt: not a regular file\n"},
        {fifo, -101, "pipe.txt: not a regular file\n"},
        {huge, -101,
         "huge.srt: 268435457 bytes, more than the 268435456 a subtitle file may have\n"},
    };
    // open() on a socket file fails with ENXIO, whose standard message the log line repeats.
    if (have_socket) cases.push_back({sock_path, -101, "s.txt: No such device or address\n"});
    for (const Case& c : cases) {
        SubtitleDoc doc;
        doc.set_file_name("before");
        testing::internal::CaptureStderr();
        // The load runs on another thread so that a blocking open, such as on a FIFO with no
        // writer, shows up as a timeout instead of hanging the test run.
        auto load = std::async(std::launch::async,
                               [&] { return doc.load_file(c.path.c_str(), ParseOptions{}); });
        // After 20 s the case is failed, and opening the FIFO for writing without blocking
        // releases a reader stuck in open, so load.get() can return.
        if (load.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            ADD_FAILURE() << c.path << " blocks";
            ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));  // lets it go on
        }
        EXPECT_EQ(load.get(), c.result) << c.path;
        const std::string log = testing::internal::GetCapturedStderr();
        if (c.log) {
            EXPECT_NE(log.find("(SubtitleDoc::load_file) Cannot read " + dir), std::string::npos)
                << log;
            EXPECT_NE(log.find(c.log), std::string::npos) << log;
        } else {
            EXPECT_EQ(log, "");
        }
        // A refused load leaves the document empty and its name unchanged.
        EXPECT_EQ(doc.subs->count(), 0);
        EXPECT_EQ(doc.file_name, "before");
    }
    ::close(fd);
    // Non-zero starting values show that read_whole_file itself resets the length to 0 and sets
    // the code when it fails.
    size_t huge_length = 1;
    ErrorCode huge_code = 0;
    testing::internal::CaptureStderr();
    // Called directly, the reader returns null and reports the positive code 101 where load_file
    // returned -101; its log line is discarded.
    EXPECT_EQ(read_whole_file(huge.c_str(), huge_length, huge_code), nullptr);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(huge_code, 101);
    EXPECT_EQ(huge_length, 0u);

    size_t length = 7;
    ErrorCode code = 0;
    // A null path is reported as 100, the same code as a missing file.
    EXPECT_EQ(read_whole_file(nullptr, length, code), nullptr);
    EXPECT_EQ(code, 100);
    char* bytes = read_whole_file((FIXTURES + "trailing_blank.txt").c_str(), length, code);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(code, 0);
    // length excludes the terminating zero the reader adds after the data; the buffer belongs to
    // the caller and is released with free.
    EXPECT_EQ(length, 16u);
    EXPECT_EQ(bytes[length], '\0');
    std::free(bytes);
}

TEST_F(SubtitleDocFiles, AParseFailureLeavesTheDocumentEmptyButNamed) {
    // The first block is valid and the second is not, so the parse fails after reading a subtitle;
    // the test shows that none of it reaches the document.
    write_bytes(dir + "bad.srt", "1\n00:00:01,000 --> 00:00:02,000\nA\n\nnonsense\n");
    SubtitleDoc doc;
    testing::internal::CaptureStderr();
    // A parse failure makes load_file return -1, while the logged line carries the parser's own
    // code 301.
    EXPECT_EQ(doc.load_file((dir + "bad.srt").c_str(), ParseOptions{FORMAT_SRT, 0}), -1);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("(SubtitleDoc::utf8_to_subs2) Failed to parse subtitles! Err: 301\n"),
              std::string::npos);
    EXPECT_NE(log.find("line 4: This makes no sense: \"nonsense\""), std::string::npos);
    EXPECT_EQ(doc.subs->count(), 0);
    // Unlike a refused read, a file that was read but failed to parse still sets file_name.
    EXPECT_EQ(doc.file_name, dir + "bad.srt");
    // The hash stays all zero, the value a new empty document has.
    EXPECT_EQ(std::memcmp(doc.hash, "\0\0\0\0", 4), 0);
}

// Every field of every subtitle and the list's flags, for comparing whole documents.
std::string describe(const SubList& list) {
    std::string out = "flags " + std::to_string(list.flags) + "\n";
    for (const Subtitle& s : list) {
        out += "[" + s.source_text().str() + "|" + s.display_text().str() + "|" +
               std::to_string(s.flags) + " " + std::to_string(s.start) + " " +
               std::to_string(s.duration);
        // Paints are listed as position:mask/color, so differences that do not show in source_text
        // still make the strings differ.
        for (const Paint& p : s.paints())
            out += " " + std::to_string(p.position) + ":" + std::to_string(p.mask) + "/" +
                   std::to_string(p.color);
        out += "]\n";
    }
    return out;
}

// Files far larger than what is read and parsed at a time load as their decoded text parses
// whole, in both formats and every line end, with a byte-order mark or a bad block far in;
// bytes that turn out not to be UTF-8 only near the end are refused and keep the content.
TEST_F(SubtitleDocFiles, LargeFilesLoadAsTheirWholeText) {
    // A fixed seed makes each round's file the same on every run, so a failure can be reproduced
    // from its round number.
    std::mt19937 random(3);
    static const char* lines[] = {"(*)*Ann: Good evening",
                                  "@Bob: where?",
                                  "#(quietly) so",
                                  "",
                                  "  spaced  ",
                                  "\\*not a mark",
                                  "\xc5\xbelu\xc5\xa5ou\xc4\x8dk\xc3\xbd"};
    // By round%2 a round is SubRip or plain text, by round%3 it uses CRLF, LF or CR, and when
    // round%4 is 1 it gets a leading order mark, which therefore falls only in odd, plain-text
    // rounds.
    for (int round = 0; round < 12; ++round) {
        const bool srt = round % 2 == 0;
        const char* newline = round % 3 == 0 ? "\r\n" : round % 3 == 1 ? "\n" : "\r";
        std::string text = round % 4 == 1 ? "\xef\xbb\xbf" : "";
        // Blocks are added until the text reaches 400000 bytes, far past one read or parse piece.
        for (int i = 1; text.size() < 400000; ++i) {
            if (srt) {
                char timing[64];
                // Some run into the next one and are capped.
                std::snprintf(timing, sizeof timing, "%d%s00:00:%02d,000 --> 00:00:%02d,500%s", i,
                              newline, i % 50, i % 50 + static_cast<int>(random() % 3), newline);
                text += timing;
            }
            for (int k = 1 + static_cast<int>(random() % 3); k > 0; --k) {
                const unsigned pick = random() % 7;
                // Skipping the pick instead of drawing again can leave a SubRip block with a
                // timing line and no text.
                if (srt && lines[pick][0] == '\0') continue;  // would end the block
                text += std::string(lines[pick]) + newline;
            }
            text += newline;
            if (!srt && random() % 9 == 0) text += newline;  // an empty subtitle
            // Only round 10, a SubRip round whose format is guessed, gets a junk line after block
            // 5000, and that must fail the whole load.
            if (srt && round == 10 && i == 5000) text += std::string("junk") + newline;
        }
        const std::string path = dir + (srt ? "large.srt" : "large.txt");
        write_bytes(path, text);
        // Rounds 0, 5 and 10 let the content decide the format; the candy mode cycles through its
        // four values by round%4.
        const ParseOptions options{round % 5 == 0 ? FORMAT_GUESS
                                   : srt          ? FORMAT_SRT
                                                  : FORMAT_TXT,
                                   static_cast<CandyMode>(round % 4)};
        SubtitleDoc loaded, whole;
        testing::internal::CaptureStderr();
        const int count = loaded.load_file(path.c_str(), options);
        TextFileFormat form;
        std::string decoded;
        // The reference decodes the whole file at once and parses the result in one call;
        // load_file, working piece by piece, must give the same result.
        ASSERT_EQ(decode_text_file(text.data(), text.size(), form, decoded), ERR_OK);
        EXPECT_EQ(whole.set_from_utf8(decoded.c_str(), path.c_str(), options), count) << round;
        testing::internal::GetCapturedStderr();
        // Compared whole, not printed: the lists are large.
        EXPECT_TRUE(describe(*loaded.subs) == describe(*whole.subs)) << round;
        // The hash built while loading must also equal the one the whole-text parse gives.
        EXPECT_EQ(std::memcmp(loaded.hash, whole.hash, 4), 0) << round;
        EXPECT_EQ(loaded.text_form.newline, form.newline) << round;
        EXPECT_EQ(loaded.text_form.plain_newlines, form.plain_newlines) << round;
        // Only the junk round fails, and its failure must match the whole-text parse too.
        EXPECT_EQ(count < 0, round == 10) << round;

        // A stray byte near the end: not UTF-8, refused, and the content stays.
        write_bytes(path, text + "\xff" + newline);
        testing::internal::CaptureStderr();
        // The refusal comes only when that byte is met, yet the document from the previous load
        // must stay as it was.
        EXPECT_EQ(loaded.load_file(path.c_str(), options), -ERR_UNKNOWN_ENCODING) << round;
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(describe(*loaded.subs) == describe(*whole.subs)) << round;
    }
}

TEST_F(SubtitleDocFiles, OverlappingTimesAreCappedOnLoad) {
    SubtitleDoc doc;
    // Loading caps overlapping durations; the expected 2000, 1000, 1000 come from the overlap.srt
    // fixture.
    ASSERT_EQ(doc.load_file((FIXTURES + "overlap.srt").c_str(), ParseOptions{}), 3);
    std::vector<int> durations;
    for (const Subtitle& s : *doc.subs) durations.push_back(s.duration);
    EXPECT_EQ(durations, (std::vector<int>{2000, 1000, 1000}));
    // The capped durations are the loaded content: nothing to save yet.
    EXPECT_FALSE(doc.has_unsaved_changes());
}

TEST_F(SubtitleDocFiles, SavingForcesTheExtensionByTiming) {
    struct Case {
        bool timed;
        const char* path;
        const char* written;
    };
    const Case cases[] = {
        {true, "out.txt", "out.srt"},
        {false, "out2.srt", "out2.txt"},
        {false, "plain", "plain.txt"},
        {true, "x.tar.gz", "x.tar.srt"},
    };
    for (const Case& c : cases) {
        SubtitleDoc doc;
        // Only LIST_TIMED decides the extension; the subtitle has a time in both cases, and the
        // untimed output shows that the time is then not written.
        doc.subs->flags = c.timed ? LIST_TIMED : 0;
        Subtitle s;
        s.open().source_text = "Hi";
        s.start = 0;
        s.duration = 1000;
        doc.subs->append(s);
        EXPECT_EQ(doc.save_file((dir + c.path).c_str()), 1);
        // Only the last extension is replaced, so x.tar.gz becomes x.tar.srt, and a name with no
        // extension gets one appended.
        EXPECT_TRUE(exists(dir + c.written)) << c.written;
        EXPECT_EQ(read_bytes(dir + c.written),
                  c.timed ? "1\n00:00:00,000 --> 00:00:01,000\nHi\n" : "Hi\n");
    }
}

// Saving replaces the file only once the new content is written whole.
TEST_F(SubtitleDocFiles, AFailedSaveKeepsTheOldFileAndLeavesNoTemporary) {
    const std::string target = dir + "talk.txt";
    write_bytes(target, "old content\n");
    SubtitleDoc doc;
    // 100000 bytes is far above the 4096-byte file size limit set below, so the write stops
    // partway.
    doc.subs->append(Subtitle());
    doc.subs->at(0)->open().source_text = std::string(100000, 'x');
    // The new text no longer matches the all-zero hash of an empty document, so there is something
    // to save.
    ASSERT_TRUE(doc.has_unsaved_changes());

    // A short write: the file size limit stops the write half-way. Its signal would end the
    // program; the save ignores it meanwhile and puts the old disposition back.
    struct rlimit old_limit;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    // SIG_DFL is set first so the check after the save can tell that the save put back exactly
    // this disposition.
    auto old_handler = std::signal(SIGXFSZ, SIG_DFL);
    struct rlimit small = old_limit;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int short_write = doc.save_file(target.c_str());
    // The limit is restored before any assertion can end the test and leave it lowered.
    setrlimit(RLIMIT_FSIZE, &old_limit);
    EXPECT_EQ(std::signal(SIGXFSZ, old_handler), SIG_DFL);
    // -103 is the code for a write or rename that failed after the temporary was created.
    EXPECT_EQ(short_write, -103);
    EXPECT_EQ(read_bytes(target), "old content\n");
    // Only talk.txt remains, so the partly written temporary was removed.
    EXPECT_EQ(folder_entries(dir), (Texts{"talk.txt"}));
    // A failed save does not count as saved.
    EXPECT_TRUE(doc.has_unsaved_changes());

    // The target is a folder: the rename fails.
    ASSERT_EQ(::mkdir((dir + "folder.txt").c_str(), 0755), 0);
    // rename cannot put a file in place of a folder, so only the last step fails, and again no
    // temporary is left.
    EXPECT_EQ(doc.save_file((dir + "folder.txt").c_str()), -103);
    EXPECT_EQ(folder_entries(dir), (Texts{"folder.txt", "talk.txt"}));

    // No such folder: nothing can be created.
    EXPECT_EQ(doc.save_file((dir + "none/talk.txt").c_str()), -101);
    EXPECT_TRUE(doc.has_unsaved_changes());

    // A time that cannot be written: nothing is written at all.
    SubtitleDoc timed;
    timed.subs->flags = LIST_TIMED;
    Subtitle s;
    // A negative start cannot be written as a SubRip time, so the save fails with -104 before
    // anything reaches the target.
    s.start = -5;
    timed.subs->append(s);
    EXPECT_EQ(timed.save_file(target.c_str()), -104);
    EXPECT_EQ(read_bytes(target), "old content\n");

    // With the limit gone, the same document now saves, and its hash becomes the saved one.
    EXPECT_EQ(doc.save_file(target.c_str()), 1);
    EXPECT_EQ(read_bytes(target), std::string(100000, 'x') + "\n");
    EXPECT_EQ(folder_entries(dir), (Texts{"folder.txt", "talk.txt"}));
    EXPECT_FALSE(doc.has_unsaved_changes());
}

// A save killed half-way leaves its temporary; the next save into that folder removes it once
// its process is gone, and touches nothing else.
TEST_F(SubtitleDocFiles, SavingRemovesTemporariesOfDeadSaves) {
    // Forking a child that exits at once and then reaping it gives a process id whose process has
    // ended.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);  // its id now belongs to nobody
    const std::string dead = std::to_string(child);
    const std::string self = std::to_string(getpid());
    // Each kept name breaks one condition for removal, a regular file named
    // .lumo-save-<pid>-<n>-<n> whose pid is a dead process: this process or pid 1, a non-number or
    // an extra field, a missing dot or an added extension, or being a folder.
    const Texts kept = {".lumo-save-" + self + "-1-2",      // this process's own
                        ".lumo-save-1-3-4",                 // a live process's
                        ".lumo-save-" + dead + "-x-2",      // not our naming
                        ".lumo-save-" + dead + "-1-2-3",    // nor this
                        "lumo-save-" + dead + "-1-2",       // nor this
                        ".lumo-save-" + dead + "-5-6.txt",  // nor this
                        ".lumo-save-" + dead + "-7-8"};     // a folder
    for (const std::string& name : kept) {
        // Only the folder case ends in 8, so its last character picks it out.
        if (name.back() == '8') {
            ASSERT_EQ(::mkdir((dir + name).c_str(), 0755), 0);
        } else {
            write_bytes(dir + name, "keep");
        }
    }
    // The one name that matches fully: a regular file left by the dead process, which the save
    // must delete and log.
    write_bytes(dir + ".lumo-save-" + dead + "-1-2", std::string(1000, 'x'));
    // A symbolic link with a matching name must stay, because it is not a regular file.
    ASSERT_EQ(::symlink("elsewhere", (dir + ".lumo-save-" + dead + "-3-4").c_str()), 0);
    SubtitleDoc doc;
    // save_file writes to the path it is given, whatever name the document holds.
    ASSERT_EQ(doc.set_from_utf8("new\n", "x", ParseOptions{FORMAT_TXT, 0}), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(doc.save_file((dir + "talk.txt").c_str()), 1);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Removed " + dir + ".lumo-save-" + dead +
                       "-1-2, left by an earlier save that did not finish\n"),
              std::string::npos)
        << log;
    Texts want = kept;
    want.push_back(".lumo-save-" + dead + "-3-4");  // not a regular file
    want.push_back("talk.txt");
    std::sort(want.begin(), want.end());
    // The folder then holds every kept name, the link and the saved file, and nothing else.
    EXPECT_EQ(folder_entries(dir), want);
}

// A save goes out in pieces; the file and the hash are what the whole text would give, in
// every line-end form, with characters of several bytes across the cuts.
TEST_F(SubtitleDocFiles, SavedInPiecesAsIfWhole) {
    const std::vector<std::string> newlines = {"\n", "\r\n", "\n\r", "\r"};
    for (const bool timed : {false, true}) {
        for (const std::string& newline : newlines) {
            SubtitleDoc doc;
            doc.subs->flags = timed ? LIST_TIMED : 0;
            // 6000 subtitles with multi-byte letters give a text of more than three 64 KiB pieces;
            // every seventh is empty and every fifth has a second line.
            for (int i = 0; i < 6000; ++i) {
                Subtitle s;
                s.open().source_text =
                    (i % 7 == 3) ? "" : "Příliš žluťoučký kůň " + std::to_string(i);
                if (i % 5 == 0) s.open().source_text += "\núpěl ďábelské ódy";
                s.start = i * 1000;
                s.duration = 500;
                doc.subs->append(s);
            }
            // Both fields together pick the line end the save writes; plain_newlines is set only
            // for LF.
            doc.text_form.plain_newlines = newline == "\n";
            doc.text_form.newline = newline;
            const std::string path = dir + "pieces.txt";
            ASSERT_EQ(doc.save_file(path.c_str()), 6000);
            std::string whole;
            // The expected output is built in one go: serialize, hash, then encode with the same
            // text form.
            ASSERT_EQ(serialize_subtitles(*doc.subs, whole), 6000);
            ASSERT_GT(whole.size(), 3u * 64 * 1024) << "several pieces";
            unsigned char want_hash[4];
            content_hash(whole, want_hash);
            std::string bytes;
            ASSERT_EQ(encode_text_file(whole, doc.text_form, bytes), ERR_OK);
            // Timed documents are written under .srt even though the path says .txt.
            const std::string written = dir + (timed ? "pieces.srt" : "pieces.txt");
            // Compared with == instead of EXPECT_EQ so a mismatch does not print hundreds of
            // kilobytes.
            EXPECT_TRUE(read_bytes(written) == bytes) << timed << " " << newline.size();
            // After the save the document's hash is that of the whole serialized text, taken
            // before line ends are encoded.
            EXPECT_EQ(std::memcmp(doc.hash, want_hash, 4), 0);
            EXPECT_FALSE(doc.has_unsaved_changes());
        }
    }
}

TEST_F(SubtitleDocFiles, SavingKeepsPermissionsAndSymbolicLinks) {
    const std::string real = dir + "real.txt";
    write_bytes(real, "old\n");
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    // A relative link, so it resolves inside the test folder.
    ASSERT_EQ(::symlink("real.txt", (dir + "link.txt").c_str()), 0);
    SubtitleDoc doc;
    ASSERT_EQ(doc.set_from_utf8("new\n", "x", ParseOptions{FORMAT_TXT, 0}), 1);
    // Saving through the link writes the file it points to instead of replacing the link with a
    // regular file.
    EXPECT_EQ(doc.save_file((dir + "link.txt").c_str()), 1);
    struct stat st;
    ASSERT_EQ(::lstat((dir + "link.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    // The new content keeps the target's permission bits, 0640 here, instead of taking the process
    // default.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(read_bytes(real), "new\n");
    // No temporary is left beside either name.
    EXPECT_EQ(folder_entries(dir), (Texts{"link.txt", "real.txt"}));
}

TEST_F(SubtitleDocFiles, EmptySubtitlesAtTheEndSurviveSaveAndReload) {
    // Cases end in one or two empty subtitles, start with one or hold only one, and the empty list
    // checks a document with no text at all.
    const std::vector<Texts> cases = {{"A", ""},     {""},           {"A", "", ""},
                                      {"", "B", ""}, {"A", "", "B"}, {}};
    for (const Texts& subs : cases) {
        SubtitleDoc doc;
        for (const std::string& t : subs) {
            Subtitle s;
            s.open().source_text = t;
            doc.subs->append(s);
        }
        const std::string path = dir + "blank.txt";
        // save_file returns the number of subtitles written, 0 for the empty list.
        ASSERT_EQ(doc.save_file(path.c_str()), static_cast<int>(subs.size()));
        SubtitleDoc again;
        const int loaded = again.load_file(path.c_str(), ParseOptions{FORMAT_TXT, 0});
        if (subs.empty()) {
            EXPECT_EQ(loaded, -102);  // an empty file
            continue;
        }
        EXPECT_EQ(loaded, static_cast<int>(subs.size()));
        // Reloading must give back every empty subtitle, trailing ones included.
        EXPECT_EQ(source_texts(*again.subs), subs);
    }
}

TEST(SubtitleDoc, HashFollowsTheSavedForm) {
    unsigned char h[4];
    // Traced through reference_hash: a (0x61) at index 0 gives c=0, so h2 and h3 become 0x61; b
    // (0x62) at index 1 gives c=0x62, so h0=0x62, h1=0, h2=0x61^0x62=0x03 and h3=0x61+0x62=0xC3.
    content_hash("ab", h);
    EXPECT_EQ(std::vector<int>(h, h + 4), (std::vector<int>{0x62, 0x00, 0x03, 0xC3}));

    SubtitleDoc doc;
    // A new document's hash is all zeros, and with no text it has no unsaved changes.
    EXPECT_EQ(std::vector<int>(doc.hash, doc.hash + 4), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_FALSE(doc.has_unsaved_changes());
    // The order mark is dropped, the blank line separates two subtitles, and the name comes from
    // the second argument.
    ASSERT_EQ(
        doc.set_from_utf8("\xef\xbb\xbfHello\n\nWorld\n", "talk.txt", ParseOptions{FORMAT_TXT, 0}),
        2);
    EXPECT_EQ(doc.subs->at(0)->source_text(), "Hello");
    EXPECT_EQ(doc.file_name, "talk.txt");
    EXPECT_FALSE(doc.has_unsaved_changes());
    Subtitle* first = doc.subs->at(0);
    // Marking rewrites source_text with a (*) prefix, which changes the saved text and so the
    // hash.
    first->toggle_mark();
    EXPECT_EQ(first->source_text(), "(*)Hello");
    EXPECT_TRUE(doc.has_unsaved_changes());
    // Toggling back restores the text and the hash, so the document is unchanged again without a
    // save.
    first->toggle_mark();
    EXPECT_FALSE(doc.has_unsaved_changes());
    // Display text and paints are not part of the saved form, so changing them leaves the hash as
    // it was.
    first->open().display_text = "changed on screen only";
    first->open().paints.push_back(Paint());
    EXPECT_FALSE(doc.has_unsaved_changes());

    // A null name clears file_name, and null text loads nothing and returns 0.
    doc.set_file_name(nullptr);
    EXPECT_EQ(doc.file_name, "");
    EXPECT_EQ(doc.set_from_utf8(nullptr, "n", ParseOptions{}), 0);
}

// The hash as first written: the whole text, byte by byte.
void reference_hash(const std::string& text, unsigned char out[4]) {
    // Four one-byte accumulators: h0 to h2 are XORed with bytes of the product c, h2 also with the
    // character, and h3 takes in the top byte and then adds the character, wrapping at 256.
    uint8_t h0 = 0, h1 = 0, h2 = 0, h3 = 0;
    // i is the position of the byte being hashed, so the same character hashes differently at each
    // position.
    uint32_t i = 0;
    for (char ch : text) {
        const uint8_t a = static_cast<uint8_t>(ch);
        // A zero byte ends the hash, so nothing after it in the text counts.
        if (a == 0) break;
        const uint32_t c = static_cast<uint32_t>(a) * i;
        h0 ^= static_cast<uint8_t>(c & 0xFF);
        h1 ^= static_cast<uint8_t>((c >> 8) & 0xFF);
        h2 ^= static_cast<uint8_t>(((c >> 16) & 0xFF) ^ a);
        h3 = static_cast<uint8_t>((h3 ^ (c >> 24)) + a);
        ++i;
    }
    out[0] = h0;
    out[1] = h1;
    out[2] = h2;
    out[3] = h3;
}

std::vector<int> hash_bytes(const unsigned char h[4]) {
    return std::vector<int>(h, h + 4);
}

// Hashing piece by piece, in pieces of any size, gives the hash of the whole text; past
// 65,536 bytes the products reach the top byte, and a zero byte ends the walk.
TEST(SubtitleDoc, StreamedHashMatchesTheWholeText) {
    std::mt19937 random(17);
    // Sizes of 0, 1 and 7 cover the short ends; 70000 and 300000 go past 65,536.
    for (std::size_t size : {0u, 1u, 7u, 1000u, 70000u, 300000u}) {
        for (bool with_zero : {false, true}) {
            std::string text(size, 'x');
            // Bytes are drawn from 1 to 255, so the only zero is the one placed on purpose.
            for (char& c : text) c = static_cast<char>(1 + random() % 255);
            // With with_zero set, one random position becomes 0 and the rest of the text must not
            // count.
            if (with_zero && size > 0) text[random() % size] = '\0';
            unsigned char want[4], got[4];
            reference_hash(text, want);
            ContentHasher hasher;
            for (std::size_t at = 0; at < size;) {
                // Mostly small pieces, gathered before they are hashed; now and then a large one.
                const std::size_t most = random() % 8 ? 300 : 9000;
                // A piece may be zero bytes long; the loop still ends because each pass draws a
                // new size.
                const std::size_t piece = std::min<std::size_t>(size - at, random() % most);
                hasher.put(text.data() + at, piece);
                at += piece;
            }
            // finish writes the four bytes once every piece is in; content_hash of the whole text
            // must give the same four.
            hasher.finish(got);
            EXPECT_EQ(hash_bytes(got), hash_bytes(want)) << size << " " << with_zero;
            content_hash(text, got);
            EXPECT_EQ(hash_bytes(got), hash_bytes(want)) << size << " " << with_zero;
        }
    }
}

// A document's hash is that of its text as saved, timed or not; a time that cannot be
// written gives four zero bytes.
TEST(SubtitleDoc, DocumentHashIsThatOfTheSavedText) {
    std::mt19937 random(5);
    // The first piece is empty, so some subtitles carry no text at all.
    static const char* pieces[] = {"", "A", "Hello there", "two\nlines", "\xc5\xbelu\xc5\xa5"};
    for (int round = 0; round < 40; ++round) {
        SubtitleDoc doc;
        // Odd rounds are timed and serialize as SubRip, even rounds as plain text.
        doc.subs->flags = round % 2 ? LIST_TIMED : 0;
        const int count = static_cast<int>(random() % 3000);
        for (int k = 0; k < count; ++k) {
            Subtitle s;
            s.open().source_text = pieces[random() % 5];
            // About one subtitle in four is untimed.
            if (random() % 4 == 0) {
                s.start = UNTIMED;
            } else {
                // Starts stay below 359000000 ms and durations below 100000, so an end is at most
                // 359099999 ms, inside 99:59:59,999 (359999999 ms), and every time can be written.
                s.start = static_cast<int>(random() % 359000000);
                s.duration = static_cast<int>(random() % 100000);
            }
            doc.subs->append(s);
        }
        std::string text;
        const int written = serialize_subtitles(*doc.subs, text);
        ASSERT_EQ(written, count);
        unsigned char want[4] = {0, 0, 0, 0}, got[4];
        // An empty list must hash to all zeros.
        if (count > 0) reference_hash(text, want);
        // compute_hash hashes the saved form without writing a file.
        doc.compute_hash(got);
        EXPECT_EQ(hash_bytes(got), hash_bytes(want)) << round;
    }
    SubtitleDoc bad;
    bad.subs->flags = LIST_TIMED;
    Subtitle s;
    s.open().source_text = "A";
    s.start = 0;
    s.duration = 1;
    bad.subs->append(s);
    // The appended copy has a negative start, so the second subtitle's time cannot be written.
    s.start = -5;
    bad.subs->append(s);
    // Filled with ones beforehand to show that compute_hash itself writes the zeros.
    unsigned char got[4] = {1, 1, 1, 1};
    bad.compute_hash(got);
    EXPECT_EQ(hash_bytes(got), (std::vector<int>{0, 0, 0, 0}));
}

TEST(SubtitleDoc, UsesAGivenListOrMakesOne) {
    SubtitleDoc doc;
    SubList mine;
    // Given a list, utf8_to_subs2 fills that one and returns it.
    EXPECT_EQ(doc.utf8_to_subs2(&mine, "A\n\nB\n", ParseOptions{FORMAT_TXT, 0}), &mine);
    EXPECT_EQ(mine.count(), 2);
    // Given null, it makes a new list that the caller owns and must delete; the text is guessed as
    // SubRip, which sets LIST_TIMED.
    SubList* made =
        doc.utf8_to_subs2(nullptr, "1\n00:00:01,000 --> 00:00:02,000\nA\n", ParseOptions{});
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->flags & LIST_TIMED);
    delete made;
    testing::internal::CaptureStderr();
    // A failed parse returns null, and the document's own list is not touched in any case.
    EXPECT_EQ(doc.utf8_to_subs2(nullptr, "x", ParseOptions{FORMAT_SRT, 0}), nullptr);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(doc.subs->count(), 0);
}

TEST(SubtitleDoc, NamesPathsAndVersions) {
    struct Split {
        const char* path;
        const char* dir;
        const char* base;
        const char* ext;
    };
    // The folder keeps its trailing slash, and only the last dot after the last slash starts the
    // extension, so x.tar.gz splits into x.tar and gz while dir.d/talk has none.
    const Split splits[] = {
        {"a/talk.txt", "a/", "talk", "txt"}, {"talk", "", "talk", ""},
        {"x.tar.gz", "", "x.tar", "gz"},     {"dir.d/talk", "dir.d/", "talk", ""},
        {"/abs/t.srt", "/abs/", "t", "srt"}, {"", "", "", ""},
    };
    for (const Split& c : splits) {
        std::string d, b, e;
        split_path(c.path, d, b, e);
        EXPECT_EQ(d, c.dir) << c.path;
        EXPECT_EQ(b, c.base) << c.path;
        EXPECT_EQ(e, c.ext) << c.path;
    }
    // join_path adds a slash only when the folder lacks one, and always adds the dot, even before
    // an empty extension.
    EXPECT_EQ(join_path("a", "b", "txt"), "a/b.txt");
    EXPECT_EQ(join_path("a/", "b", "srt"), "a/b.srt");
    EXPECT_EQ(join_path("", "b", ""), "b.");

    struct Version {
        bool timed;
        const char* name;
        const char* suggested;
    };
    // A trailing -v<number> is raised, otherwise -v1 is appended, and the extension follows the
    // timing flag; talk-v9x.txt gives talk-v10, while -v, -vx and -v0 are not read as versions,
    // and a null name or an empty base gives unnamed with no folder.
    const Version versions[] = {
        {false, "dir/talk.txt", "dir/talk-v1.txt"}, {true, "dir/talk-v1.txt", "dir/talk-v2.srt"},
        {false, "talk-v9x.txt", "talk-v10.txt"},    {false, "talk-v", "talk-v-v1.txt"},
        {false, "talk-vx.txt", "talk-vx-v1.txt"},   {false, "talk-v0.txt", "talk-v0-v1.txt"},
        {false, nullptr, "unnamed-v1.txt"},         {true, "dir/.srt", "unnamed-v1.srt"},
    };
    for (const Version& c : versions) {
        SubtitleDoc doc;
        doc.subs->flags = c.timed ? LIST_TIMED : 0;
        doc.set_versioned_name(c.name);
        // set_versioned_name puts its suggestion in save_as_name.
        EXPECT_EQ(doc.save_as_name, c.suggested) << (c.name ? c.name : "null");
    }

    SubtitleDoc doc;
    std::string p = "a/talk.txt";
    doc.subs->flags = LIST_TIMED;
    // apply_extension rewrites the path in place, replacing the extension or adding one, by the
    // same timing rule the save uses.
    doc.apply_extension(p);
    EXPECT_EQ(p, "a/talk.srt");
    doc.subs->flags = 0;
    p = "talk";
    doc.apply_extension(p);
    EXPECT_EQ(p, "talk.txt");
}

}  // namespace
