// The readers that work straight on the text against the line-copying ones they replaced, on
// random texts built from the pieces that matter to them: the same subtitles, times, errors
// and trimming byte for byte.
#include <gtest/gtest.h>

#include "formats_test_util.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "model/plain_text_format.h"
#include "model/srt_format.h"
#include "model/sub_list.h"
#include "model/subtitle_doc.h"
#include "model/subtitle_formats.h"
#include "model/text_file_format.h"
#include "model/text_sink.h"
#include "reference_readers.h"
#include "test_random.h"

namespace {

// Numbers, timing lines good and bad, blanks of every kind, cut and stray UTF-8 bytes.
const char* const PIECES[] = {
    "\n",
    "\n",
    "\n",
    "1",
    "007",
    "12345678901",
    "2147483648",
    " 1",
    "00:00:01,000 --> 00:00:02,500",
    "00:00:05,000 --> 00:00:04,000",
    "99:59:59,999 --> 99:59:59,999",
    "00:00:01.000 --> 00:00:02,000",
    "00:00:01,000 --> 00:00:02,000 x",
    "00:00:01,000 --> 00:0",
    "Hello",
    "x",
    "===",
    "(*)",
    "#",
    " ",
    "\t",
    "   ",
    "\xc2\xa0",      // no-break space
    "\xe2\x80\x8b",  // zero-width space
    "\xe2\x80\x83",  // em space
    "\xe3\x80\x80",  // ideographic space
    "\xe1\x9a\x80",  // U+1680
    "\xc5\xbd",      // Ž
    "\xe2\x80",      // a cut character
    "\x80",          // a stray continuation byte
    "\xc2",          // a lone lead byte
    "\xf8\x88\x80",  // a five-byte lead
    "\xff",
    "\r",
    "\xe2\x80\xaf",  // narrow no-break space
    "\xe2\x81\x9f",  // medium mathematical space
    "\xe2\x80\x9e",  // a quotation mark that begins as the spaces do
    "\xc2\xa9",      // likewise a copyright sign
    "\xe3\x81\x82",  // and a kana
};

std::string random_text(Random& rnd, int pieces) {
    std::string text;
    for (int i = 0; i < pieces; ++i) text += PIECES[rnd.next(sizeof PIECES / sizeof PIECES[0])];
    return text;
}

// Lines that mostly follow the block grammar (number, timing, text lines, blank), now and
// then one out of place; joined by line ends, with or without a final one.
std::string random_blocks(Random& rnd, int lines) {
    static const char* const numbers[] = {"1", "007", "42", "12345678901", " 1", "1a", ""};
    static const char* const timings[] = {
        // Good ones first; the fourth runs into what follows.
        "00:00:01,000 --> 00:00:02,500", "00:00:05,000 --> 00:00:04,000",
        "99:59:59,999 --> 99:59:59,999", "00:00:02,000 --> 00:00:09,000",
        "00:00:01.000 --> 00:00:02,000", "00:00:01,000 --> 00:00:02,000 x",
        "0:00:01,000 --> 00:00:02,000"};
    std::string text;
    int expect = 0;  // 0 number, 1 timing, 2 text
    for (int i = 0; i < lines; ++i) {
        const bool follow = rnd.next(6) != 0;
        const int kind = follow ? expect : static_cast<int>(rnd.next(4));
        if (kind == 0) {
            text += numbers[follow ? rnd.next(3) : rnd.next(7)];
            expect = 1;
        } else if (kind == 1) {
            text += timings[follow ? rnd.next(4) : rnd.next(7)];
            expect = 2;
        } else if (kind == 2) {
            std::string line = random_text(rnd, 1 + static_cast<int>(rnd.next(4)));
            for (char& c : line)
                if (c == '\n') c = ' ';
            text += line;
            expect = rnd.next(2) ? 2 : 3;
        } else {
            expect = 0;  // the blank line after a block
        }
        text += '\n';
    }
    if (rnd.next(2) && !text.empty()) text.pop_back();
    return text;
}

std::vector<reference::ReadSub> read_subs(const SubList& list) {
    std::vector<reference::ReadSub> out;
    for (const Subtitle& s : list) out.push_back({s.source_text().str(), s.start, s.duration});
    return out;
}

void expect_same_errors(const ParseErrorList& a, const ParseErrorList& b, const std::string& text) {
    ASSERT_EQ(a.size(), b.size()) << text;
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].code, b[i].code) << text;
        EXPECT_EQ(a[i].number, b[i].number) << text;
        EXPECT_EQ(a[i].kind, b[i].kind) << text;
        EXPECT_EQ(a[i].detail, b[i].detail) << text;
    }
}

TEST(ReaderReference, SrtReadsAsTheLineCopyingReaderDid) {
    Random rnd{17};
    for (int round = 0; round < 8000; ++round) {
        const std::string text = round % 2 ? random_text(rnd, 1 + static_cast<int>(rnd.next(60)))
                                           : random_blocks(rnd, static_cast<int>(rnd.next(40)));
        for (int limit : {INT_MAX, 5, 0}) {
            ParseErrorList errors, expected_errors;
            SubList list;
            std::vector<reference::ReadSub> expected;
            const ErrorCode code = SubtitleFormats::ReadSrt(text.c_str(), errors, list, limit);
            const ErrorCode expected_code =
                reference::read_srt(text.c_str(), expected_errors, expected, limit);
            EXPECT_EQ(code, expected_code) << text;
            EXPECT_TRUE(read_subs(list) == expected) << text;
            expect_same_errors(errors, expected_errors, text);
            EXPECT_EQ(srt_reads_cleanly(text.c_str(), limit), expected_code == ERR_OK) << text;
        }
    }
}

TEST(ReaderReference, PlainTextReadsAsTheLineCopyingReaderDid) {
    Random rnd{29};
    for (int round = 0; round < 8000; ++round) {
        const std::string text = round % 2 ? random_text(rnd, 1 + static_cast<int>(rnd.next(60)))
                                           : random_blocks(rnd, static_cast<int>(rnd.next(40)));
        SubList list;
        std::vector<reference::ReadSub> expected;
        EXPECT_EQ(SubtitleFormats::ReadTxt(text.c_str(), list), ERR_OK);
        reference::read_txt(text.c_str(), expected);
        EXPECT_TRUE(read_subs(list) == expected) << text;
    }
}

// Lines of any length, now and then one past 64 KB, each made of pieces; empty ones among them.
std::string random_lines(Random& rnd, int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i) {
        const unsigned kind = rnd.next(40);
        const std::size_t length = kind == 0  ? (64u << 10) + rnd.next(64)
                                   : kind < 8 ? 0
                                              : rnd.next(40);
        const std::size_t start = text.size();
        while (text.size() - start < length) {
            const char* piece = PIECES[rnd.next(sizeof PIECES / sizeof PIECES[0])];
            if (*piece != '\n') text += piece;
        }
        // Now and then a line of blanks only.
        if (length > 0 && rnd.next(4) == 0) {
            const std::string blanks = text.substr(start);
            text.resize(start);
            for (char c : blanks) text += c == ' ' || c == '\t' ? c : ' ';
        }
        text += '\n';
    }
    if (rnd.next(2) && !text.empty()) text.pop_back();
    return text;
}

// The text in a heap block of its own size, so that a read past its zero byte is caught.
std::unique_ptr<char[]> exact_copy(const std::string& text) {
    std::unique_ptr<char[]> copy(new char[text.size() + 1]);
    std::memcpy(copy.get(), text.c_str(), text.size() + 1);
    return copy;
}

TEST(ReaderReference, PlainTextReadsLongAndBlankLinesAsTheLineCopyingReaderDid) {
    Random rnd{31};
    for (int round = 0; round < 3000; ++round) {
        const std::string text =
            random_lines(rnd, static_cast<int>(rnd.next(round % 100 ? 30 : 4)));
        const std::unique_ptr<char[]> copy = exact_copy(text);
        SubList list;
        std::vector<reference::ReadSub> expected;
        EXPECT_EQ(SubtitleFormats::ReadTxt(copy.get(), list), ERR_OK);
        reference::read_txt(text.c_str(), expected);
        EXPECT_TRUE(read_subs(list) == expected) << text.substr(0, 2000);
    }
}

// As a load reads it: in pieces that each end with an empty line, every piece in a block of
// its own, hashed on the way.
TEST(ReaderReference, PlainTextPiecesReadAsTheWholeText) {
    Random rnd{37};
    int hashed = 0;
    for (int round = 0; round < 3000; ++round) {
        const std::string text = round % 2 ? random_lines(rnd, static_cast<int>(rnd.next(30)))
                                           : random_text(rnd, 1 + static_cast<int>(rnd.next(60)));
        SubList list;
        ContentHasher hasher;
        TxtSubtitleWriter writer;
        for (std::size_t at = 0; at < text.size();) {
            std::size_t cut = text.size();
            for (std::size_t nl = text.find('\n', at); nl != std::string::npos;
                 nl = text.find('\n', nl + 1)) {
                if ((nl == 0 || text[nl - 1] == '\n') && rnd.next(2)) {
                    cut = nl + 1;
                    break;
                }
            }
            const std::unique_ptr<char[]> piece = exact_copy(text.substr(at, cut - at));
            read_txt_piece(piece.get(), list, &hasher, writer);
            at = cut;
        }
        std::vector<reference::ReadSub> expected;
        reference::read_txt(text.c_str(), expected);
        EXPECT_TRUE(read_subs(list) == expected) << text.substr(0, 2000);
        if (list.begin() != list.end()) {
            unsigned char kept[4], saved[4] = {0, 0, 0, 0};
            hasher.finish(kept);
            std::string out;
            if (serialize_subtitles(list, out) > 0) content_hash(out, saved);
            EXPECT_EQ(std::memcmp(kept, saved, 4), 0) << text.substr(0, 2000);
            ++hashed;
        }
    }
    EXPECT_GT(hashed, 1000);
}

TEST(ReaderReference, TrimsAsTheLineCopyingTrimsDid) {
    Random rnd{41};
    for (int round = 0; round < 20000; ++round) {
        std::string line = random_text(rnd, static_cast<int>(rnd.next(8)));
        for (char& c : line)
            if (c == '\n') c = 'n';
        std::string a = line, b = line, c = line, ra = line, rb = line, rc = line;
        EXPECT_EQ(trim_line_start(a), reference::trim_line_start(ra)) << line;
        EXPECT_EQ(trim_line_end(b), reference::trim_line_end(rb)) << line;
        EXPECT_EQ(trim_continuation_line(c), reference::trim_continuation_line(rc)) << line;
    }
}

TEST(ReaderReference, LineScannerYieldsTheLinesOfLineReader) {
    Random rnd{53};
    for (int round = 0; round < 4000; ++round) {
        const std::string text = random_text(rnd, static_cast<int>(rnd.next(20)));
        std::vector<std::string> scanned, read;
        for (LineScanner s(text.c_str()); !s.at_end(); s.next())
            scanned.emplace_back(s.begin(), s.end());
        for (LineReader r(text.c_str()); !r.at_end(); r.next()) read.push_back(r.line());
        EXPECT_EQ(scanned, read) << text;
    }
    EXPECT_TRUE(LineScanner(nullptr).at_end());
}

TEST(ReaderReference, SizedLineScannerYieldsTheLinesOfLineReader) {
    Random rnd{59};
    for (int round = 0; round < 4000; ++round) {
        const std::string text = round % 2 ? random_text(rnd, static_cast<int>(rnd.next(40)))
                                           : random_lines(rnd, static_cast<int>(rnd.next(8)));
        const std::unique_ptr<char[]> copy = exact_copy(text);
        std::vector<std::string> scanned, read;
        for (SizedLineScanner s(copy.get(), text.size()); !s.at_end(); s.next()) {
            ASSERT_EQ(s.length(), static_cast<std::size_t>(s.end() - s.begin()));
            scanned.emplace_back(s.begin(), s.end());
        }
        for (LineReader r(text.c_str()); !r.at_end(); r.next()) read.push_back(r.line());
        EXPECT_EQ(scanned, read) << text.substr(0, 2000);
    }
    EXPECT_TRUE(SizedLineScanner(nullptr, 0).at_end());
    // A zero byte inside the length is no line end.
    const char text[] = "a\0b\nc";
    std::vector<std::string> scanned;
    for (SizedLineScanner s(text, 5); !s.at_end(); s.next())
        scanned.emplace_back(s.begin(), s.end());
    EXPECT_EQ(scanned, (std::vector<std::string>{std::string("a\0b", 3), "c"}));
}

// A text parsed as it arrives, in pieces of any size, against the same text parsed whole:
// the same list and code, in every format and candy mode.
TEST(PieceParser, ReadsTheTextAsParseReadsItWhole) {
    Random rnd{61};
    int hashed = 0;
    for (int round = 0; round < 6000; ++round) {
        std::string text = round % 2 ? random_text(rnd, 1 + static_cast<int>(rnd.next(60)))
                                     : random_blocks(rnd, static_cast<int>(rnd.next(60)));
        if (rnd.next(8) == 0) text = "\xef\xbb\xbf" + text;  // a byte-order mark
        if (rnd.next(8) == 0) text = "1\n00:00:01,000 --> 00:00:02,000\n\xe2\x80\xa6*a\n\n" + text;
        const ParseOptions options{static_cast<SubtitleFileFormat>(rnd.next(4)),
                                   static_cast<CandyMode>(rnd.next(4))};
        SubList whole, pieces;
        whole.flags = pieces.flags = rnd.next(8);
        const std::size_t bom = utf8_bom_length(text.c_str());
        const ErrorCode expected = SubtitleFormats::Parse(text.c_str() + bom, whole, options);
        // Capping as it reads gives the capped list of a parse that succeeded.
        const bool cap = rnd.next(2) == 0;
        if (cap && expected == ERR_OK) whole.cap_overlaps();
        ContentHasher hasher;
        SubtitleFormats::PieceParser parser(pieces, options, cap, &hasher);
        std::string arrived;
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t n = std::min<std::size_t>(1 + rnd.next(40), text.size() - at);
            arrived.append(text, at, n);
            at += n;
            parser.take(arrived, false);
        }
        parser.take(arrived, true);
        EXPECT_EQ(parser.finish(), expected) << text;
        if (expected == ERR_OK || !cap) {
            EXPECT_EQ(describe_list(pieces), describe_list(whole)) << text;
        }
        // The hash kept on the way is that of the list as it would be saved.
        unsigned char kept[4], saved[4] = {0, 0, 0, 0};
        if (expected == ERR_OK && parser.saved_form_hash(kept)) {
            std::string out;
            if (serialize_subtitles(pieces, out) > 0) content_hash(out, saved);
            EXPECT_EQ(std::memcmp(kept, saved, 4), 0) << text;
            ++hashed;
        }
    }
    EXPECT_GT(hashed, 1000);
}

}  // namespace
