// Multi-part subtitles, their detection, and merged documents that survive a save and a
// reload.
#include <gtest/gtest.h>

#include "marks_util.h"
#include "model/multi_format.h"
#include "model/sub_list.h"
#include "model/subtitle_doc.h"
#include "model/subtitle_formats.h"

namespace {

// One table row. in is both the source and the display text before the morph, shown is the
// expected display text after it, and runs is the expected color_runs string, where each part
// opens a colour run whose colour is the part's index.
struct Case {
    const char* name;
    const char* in;
    const char* shown;
    const char* runs;
};
// Lets gtest print a row by its name alone instead of dumping the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// Parts are divided by lines that are exactly ===, and every separator line is dropped from the
// shown text. An empty part still opens a run, so two runs can share a position, as in 2:1 2:2.
const Case kCases[] = {
    {"two parts", "A\n===\nB", "A\nB", "0:0 2:1"},
    {"empty first part", "===\nB", "\nB", "0:0 1:1"},
    {"empty middle part", "A\n===\n===\nC", "A\nC", "0:0 2:1 2:2"},
    {"empty line as a part", "A\n===\n\n===\nC", "A\n\nC", "0:0 2:1 3:2"},
    {"nine parts", "1\n===\n2\n===\n3\n===\n4\n===\n5\n===\n6\n===\n7\n===\n8\n===\n9",
     "1\n2\n3\n4\n5\n6\n7\n8", "0:0 2:1 4:2 6:3 8:4 10:5 12:6 14:7"},
    {"separator with blanks is text", "A\n=== \n ===\nB", "A\n=== \n ===\nB", "0:0"},
    {"final line end", "A\n===\nB\n", "A\nB", "0:0 2:1"},
    {"empty text", "", "", "0:0"},
    {"separator at the end", "A\n===", "A", "0:0 1:1"},  // kept inside the text
};

class MultiTable : public ::testing::TestWithParam<Case> {};

TEST_P(MultiTable, SplitsParts) {
    const Case& c = GetParam();
    Subtitle sub = make_sub(c.in);
    ParseErrorList errors;
    MultiFormat multi;
    multi.morph(sub, errors, false);
    EXPECT_EQ(sub.display_text(), c.shown);
    EXPECT_EQ(color_runs(sub.paints()), c.runs);
}

// Test names may hold only letters, digits and underscores, so every other character of a row's
// name becomes an underscore.
INSTANTIATE_TEST_SUITE_P(Parts, MultiTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param_info) {
                             std::string n = param_info.param.name;
                             for (char& ch : n) {
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             }
                             return n;
                         });

// A comment subtitle keeps its separator as text; it counts as a subtitle but not as a multi-part
// one.
TEST(MultiFormat, CommentsStayAndCount) {
    Subtitle sub = make_sub("#a\n===\nb", SUB_COMMENT);
    ParseErrorList errors;
    MultiFormat multi;
    multi.morph(sub, errors, false);
    EXPECT_EQ(sub.display_text(), "#a\n===\nb");
    EXPECT_EQ(multi.subtitle_count, 1);
    EXPECT_EQ(multi.multi_count, 0);
}

// The rows bracket the share of multi-part subtitles that detection needs: 1 of 10 and 2 of 25
// fail, while 1 of 5, 2 of 10 and 3 of 25 pass; an empty list is not detected.
TEST(MultiFormat, Detection) {
    const struct {
        int total;
        int with_parts;
        bool expected;
    } cases[] = {{5, 1, true},   {10, 1, false}, {10, 2, true},
                 {25, 2, false}, {25, 3, true},  {0, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.total) + "/" + std::to_string(c.with_parts));
        SubList list;
        for (int i = 0; i < c.total; ++i)
            list.append(make_sub(i < c.with_parts ? "a\n===\nb" : "a"));
        ParseErrorList errors;
        MultiFormat multi;
        EXPECT_EQ(multi.detect(list, errors), c.expected);
        // When the list has a first subtitle, its display text must still hold === exactly when
        // parts were written, which shows that detect left it unchanged. With no first entry the
        // check falls back to with_parts > 0 and holds trivially.
        EXPECT_EQ(list.at(0) ? list.at(0)->display_text().find("===") != std::string::npos
                             : c.with_parts > 0,
                  c.with_parts > 0);  // the detection pass changes nothing
    }
}

// Unlike the shared list_of, this one sets the display text too and flags every text starting with
// # as a comment; rfind from position 0 is a starts-with test.
SubList list_of(const std::vector<std::string>& texts) {
    SubList list;
    for (const std::string& t : texts) {
        Subtitle s = make_sub(t, t.rfind('#', 0) == 0 ? SUB_COMMENT : 0);
        list.append(s);
    }
    return list;
}

// No source lists give ERR_NO_DATA. Lists of unequal length give ERR_COUNT_MISMATCH and leave dest
// empty, and merge_documents reports the same without setting its out pointer.
TEST(JoinMulti, Errors) {
    SubList dest;
    EXPECT_EQ(SubtitleFormats::JoinMulti(dest, {}), ERR_NO_DATA);
    SubList three = list_of({"a", "b", "c"});
    SubList four = list_of({"a", "b", "c", "d"});
    EXPECT_EQ(SubtitleFormats::JoinMulti(dest, {&three, &four}), ERR_COUNT_MISMATCH);
    EXPECT_EQ(dest.count(), 0);
    SubtitleDoc a, b;
    *a.subs = three;
    *b.subs = four;
    SubList* out = nullptr;
    EXPECT_EQ(merge_documents(&out, {&a, &b}), ERR_COUNT_MISMATCH);
    EXPECT_EQ(out, nullptr);
}

// Parts are joined with === lines into the source text only, so the display text stays empty and
// start is UNTIMED. A comment part paired with a plain one becomes an empty part, and the result
// is a comment only when every part is one.
TEST(JoinMulti, SourceTextsOfParts) {
    SubList a = list_of({"Hello", "#x", "#c1", "", "A\n\nB"});
    SubList b = list_of({"#x", "Bye", "#c2", "", "==="});
    SubList dest;
    ASSERT_EQ(SubtitleFormats::JoinMulti(dest, {&a, &b}), ERR_OK);
    ASSERT_EQ(dest.count(), 5);
    // An empty part or line is stored as a lone backslash; a "===" line is escaped.
    const struct {
        const char* source;
        std::uint32_t flags;
    } want[] = {{"Hello\n===\n\\", 0},
                {"\\\n===\nBye", 0},
                {"#c1\n===\n#c2", SUB_COMMENT},
                {"\\\n===\n\\", 0},
                {"A\n\\\nB\n===\n\\===", 0}};
    for (int i = 0; i < dest.count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(dest.at(i)->source_text(), want[i].source);
        EXPECT_EQ(dest.at(i)->flags, want[i].flags);
        EXPECT_EQ(dest.at(i)->start, UNTIMED);
        EXPECT_TRUE(dest.at(i)->display_text().empty());
    }
}

struct Part {
    std::string shown;
    std::string runs;
};

// Pairs each subtitle's display text with its colour runs, the two things the merge tests compare.
std::vector<Part> shown_parts(const SubList& list) {
    std::vector<Part> out;
    for (const Subtitle& s : list) out.push_back({s.display_text().str(), color_runs(s.paints())});
    return out;
}

// Merges lists read from texts, checks what the merge shows, then saves the merged list as
// plain text and as SubRip and reads it back: same count, same texts, same parts.
void merge_and_reload(const std::vector<std::string>& files, const std::vector<Part>& want) {
    std::vector<std::unique_ptr<SubtitleDoc>> docs;
    std::vector<SubtitleDoc*> pointers;
    for (const std::string& text : files) {
        docs.push_back(std::make_unique<SubtitleDoc>());
        ParseOptions options;
        ASSERT_EQ(SubtitleFormats::Parse(text.c_str(), *docs.back()->subs, options), 0) << text;
        pointers.push_back(docs.back().get());
    }
    SubList* raw = nullptr;
    // merge_documents hands back a new list through the out pointer; the unique_ptr takes
    // ownership so the list is freed on every exit, including a failed assertion.
    ASSERT_EQ(merge_documents(&raw, pointers), ERR_OK);
    std::unique_ptr<SubList> merged(raw);
    EXPECT_EQ(merged->flags, 0u);
    const std::vector<Part> got = shown_parts(*merged);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE("merged " + std::to_string(i));
        EXPECT_EQ(got[i].shown, want[i].shown);
        EXPECT_EQ(got[i].runs, want[i].runs);
    }
    // The same merged list is saved once untimed and once with LIST_TIMED set, and each output is
    // read back with its format given explicitly instead of detected.
    for (bool timed : {false, true}) {
        SCOPED_TRACE(timed ? "as SubRip" : "as plain text");
        SubList saved = *merged;
        if (timed) saved.flags |= LIST_TIMED;
        std::string text;
        // serialize_subtitles returns how many subtitles it wrote, and that must be all of them.
        ASSERT_EQ(serialize_subtitles(saved, text), saved.count());
        SubList back;
        ParseOptions options;
        options.format = timed ? FORMAT_SRT : FORMAT_TXT;
        options.candy_mode = CANDY_AUTO;
        ASSERT_EQ(SubtitleFormats::Parse(text.c_str(), back, options), 0) << text;
        const std::vector<Part> again = shown_parts(back);
        ASSERT_EQ(again.size(), got.size()) << text;
        for (std::size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE("reloaded " + std::to_string(i));
            EXPECT_EQ(again[i].shown, got[i].shown);
            EXPECT_EQ(again[i].runs, got[i].runs);
            EXPECT_EQ(back.at(i)->flags & SUB_COMMENT, merged->at(i)->flags & SUB_COMMENT);
        }
    }
}

// The comment #x paired with Hello becomes an empty second part, so the shown text ends in a line
// break and the second run starts at byte 6.
TEST(MergeDocuments, TwoFilesWithACommentPart) {
    merge_and_reload({"Hello\n\nSecond\n", "#x\n\nZweite\n"},
                     {{"Hello\n", "0:0 6:1"}, {"Second\nZweite", "0:0 7:1"}});
}

// When both parts are comments the merge is a comment, shown with its separator and with no colour
// runs.
TEST(MergeDocuments, BothCommentsGiveAComment) {
    merge_and_reload({"#a\n\nx\n", "#b\n\ny\n"}, {{"#a\n===\n#b", ""}, {"x\ny", "0:0 2:1"}});
}

// The middle subtitle has an empty first part and an empty last part, which gives runs at 0, 1 and
// 3 of its shown text.
TEST(MergeDocuments, ThreeFilesWithEmptyParts) {
    // Plain text: an empty line between subtitles is an empty subtitle.
    merge_and_reload(
        {"A\n\n\nC\n", "a\n\nb\n\nc\n", "1\n\n\n3\n"},
        {{"A\na\n1", "0:0 2:1 4:2"}, {"\nb\n", "0:0 1:1 3:2"}, {"C\nc\n3", "0:0 2:1 4:2"}});
}

TEST(MergeDocuments, SubRipFilesAndTextThatLooksLikeMarkup) {
    const std::string srt1 =
        "1\n00:00:01,000 --> 00:00:02,000\n\\<b>x \\\\\\\\y\n\n"
        "2\n00:00:03,000 --> 00:00:04,000\n\\===\n   \nz\n";
    const std::string srt2 =
        "1\n00:00:01,000 --> 00:00:02,000\n\\#not a comment\n\n"
        "2\n00:00:03,000 --> 00:00:04,000\n\\(*)not marked\n";
    // The parts show "<b>x" as text and two backslashes, "===", a blank line (which a plain
    // text file can only hold empty), "z", "#not a comment" and "(*)not marked".
    merge_and_reload({srt1, srt2}, {{"<b>x \\\\y\n#not a comment", "0:0 9:1"},
                                    {"===\n\nz\n(*)not marked", "0:0 7:1"}});
}

TEST(MergeDocuments, UnequalPartCountsInTheirFiles) {
    // The first file is itself multi-part: its parts come flattened into one part.
    merge_and_reload({"A\n===\nB\n\nC\n", "x\n\ny\n"},
                     {{"A\nB\nx", "0:0 4:1"}, {"C\ny", "0:0 2:1"}});
}

}  // namespace

namespace {

// A font tag begun at the end of one part and closed in the next stays text.
TEST(MergeDocuments, TagSpanningTwoPartsStaysText) {
    // The escaped <font starts the first part and its closing text sits in the second, so both
    // halves show literally and the second run begins after the 6 bytes of "<font" and its line
    // break.
    merge_and_reload({"1\n00:00:01,000 --> 00:00:02,000\n\\<font\n",
                      "1\n00:00:01,000 --> 00:00:02,000\ncolor=red>x\n"},
                     {{"<font\ncolor=red>x", "0:0 6:1"}});
}

}  // namespace

namespace {

// Two files with an empty subtitle, a comment, a "===" line and a tag: the merged document
// saved to a file loads back with the same subtitles and parts.
TEST(MergeDocuments, FixtureFilesSaveAndLoadBack) {
    // The fixture and output directories come from the LUMO_FIXTURES and LUMO_TEST_OUT build
    // definitions; each fixture file holds four subtitles.
    const std::string dir = std::string(LUMO_FIXTURES) + "/marks/";
    SubtitleDoc en, cs;
    ParseOptions options;
    options.candy_mode = CANDY_STRICT;
    ASSERT_EQ(en.load_file((dir + "merge_en.txt").c_str(), options), 4);
    ASSERT_EQ(cs.load_file((dir + "merge_cs.srt").c_str(), options), 4);
    SubList* raw = nullptr;
    ASSERT_EQ(merge_documents(&raw, {&en, &cs}), ERR_OK);
    SubtitleDoc merged;
    // The document's own list is deleted first because only its pointer is replaced by the merged
    // list.
    delete merged.subs;
    merged.subs = raw;
    const std::string path = std::string(LUMO_TEST_OUT) + "/marks_merged.txt";
    ASSERT_EQ(merged.save_file(path.c_str()), 4);
    SubtitleDoc back;
    // The saved file is read back in CANDY_AUTO mode, not in the CANDY_STRICT mode used for the
    // fixtures.
    options.candy_mode = CANDY_AUTO;
    ASSERT_EQ(back.load_file(path.c_str(), options), 4);
    // Run positions are byte offsets. "Good evening." plus its line break is 14 bytes, so the
    // second part starts at 14. In the last row the 12-byte and 11-byte lines, each with its line
    // break, put the second part at 25.
    const struct {
        const char* shown;
        const char* runs;
        std::uint32_t flags;
    } want[] = {
        {"Good evening.\nDobr\xc3\xbd ve\xc4\x8d"
         "er.",
         "0:0 14:1", 0},
        {"\n===", "0:0 1:1", 0},
        {"#stage: lights\n===\n#jen pozn\xc3\xa1mka", "", SUB_COMMENT},
        {"*Ann: Where?\n@Bob: Here.\nKde?", "0:0 25:1", 0},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // Each row is checked both in the merged list and in the list loaded back from disk.
        for (const SubList* list : {merged.subs, back.subs}) {
            EXPECT_EQ(list->at(i)->display_text(), want[i].shown);
            EXPECT_EQ(color_runs(list->at(i)->paints()), want[i].runs);
            EXPECT_EQ(list->at(i)->flags, want[i].flags);
        }
    }
}

}  // namespace
