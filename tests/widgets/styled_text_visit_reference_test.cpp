// The walk that resumes from line to line against the first walk that merged the runs from
// the start of the list on every line: the same segments, carried styles and tags byte for
// byte, on random texts and run lists in order, out of order and outside the text.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "model/rainbow.h"
#include "reference_styled_text_visit.h"
#include "widgets/styled_text_visit.h"

namespace {

struct Random {
    std::uint64_t state;
    int next(int n) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return n > 0 ? static_cast<int>((state >> 33) % static_cast<std::uint64_t>(n)) : 0;
    }
};

// How the runs of one round are laid out.
enum class Layout {
    in_order,   // non-decreasing, inside the text, as the chain makes them
    clustered,  // in order, many at one position, some at line ends
    shuffled,   // inside the text, any order
    outside,    // any order, some before the text and some beyond its end
};

std::string make_text(Random& rnd, int lines, int longest) {
    std::string text;
    for (int i = 0; i < lines; ++i) {
        if (i) text += '\n';
        const int length = rnd.next(4) == 0 ? 0 : rnd.next(longest + 1);
        for (int k = 0; k < length; ++k) text += static_cast<char>('a' + rnd.next(26));
    }
    if (rnd.next(4) == 0) text += '\n';  // a final line end
    return text;
}

Paint random_run(Random& rnd, int position) {
    Paint p;
    p.position = position;
    p.mask = rnd.next(32);
    p.values = rnd.next(32);
    p.color = rnd.next(3) == 0 ? PAINT_DEFAULT_COLOR : rnd.next(10);
    return p;
}

PaintList make_runs(Random& rnd, Layout layout, const std::string& text, int count) {
    const int size = static_cast<int>(text.size());
    std::vector<int> line_ends;
    for (int i = 0; i < size; ++i)
        if (text[i] == '\n') line_ends.push_back(i);
    PaintList runs;
    int at = 0;
    for (int i = 0; i < count; ++i) {
        int position = 0;
        switch (layout) {
            case Layout::in_order:
                at += rnd.next(size / (count + 1) * 2 + 2);
                position = std::min(at, size);
                break;
            case Layout::clustered:
                if (!line_ends.empty() && rnd.next(3) == 0) {
                    position =
                        std::max(at, line_ends[rnd.next(static_cast<int>(line_ends.size()))]);
                } else if (rnd.next(2) == 0) {
                    at += rnd.next(size / (count + 1) * 4 + 2);
                    position = at;
                } else {
                    position = at;
                }
                at = position;
                position = std::min(position, size);
                break;
            case Layout::shuffled:
                position = rnd.next(size + 1);
                break;
            case Layout::outside:
                position = rnd.next(size + 20) - 10;
                if (rnd.next(8) == 0) position = rnd.next(2) ? -1000000 : 1000000;
                break;
        }
        runs.push_back(random_run(rnd, position));
    }
    return runs;
}

Paint random_style(Random& rnd) {
    Paint p = random_run(rnd, 0);
    if (rnd.next(2)) p = Paint{0, 0, 0, PAINT_DEFAULT_COLOR};
    return p;
}

std::string describe(const Paint& p) {
    return "[" + std::to_string(p.position) + " " + std::to_string(p.values) + "/" +
           std::to_string(p.mask) + ":" + std::to_string(p.color) + "]";
}

// Records every call with its whole style, so that any difference shows.
class Recorder : public RainbowConverter {
public:
    void style(const Paint& p) override { out += describe(p); }
    void text(const char* t) override { out += "'" + std::string(t) + "'"; }
    void newline() override { out += "|"; }
    void end_line() override { out += "$"; }
    std::string out;
};

const Layout kLayouts[] = {Layout::in_order, Layout::clustered, Layout::shuffled, Layout::outside};

struct Round {
    std::string text;
    PaintList runs;
    Paint carried;
};

// Random rounds: short texts with few runs often, many lines and long lines sometimes.
std::vector<Round> make_rounds(std::uint64_t seed, int count) {
    Random rnd{seed};
    std::vector<Round> rounds;
    for (int i = 0; i < count; ++i) {
        const Layout layout = kLayouts[i % 4];
        const bool big = i % 25 == 0;
        Round r;
        r.text = make_text(rnd, big ? 300 + rnd.next(300) : 1 + rnd.next(8),
                           big && rnd.next(2) ? 2000 : 1 + rnd.next(12));
        r.runs = make_runs(rnd, layout, r.text, big ? 50 + rnd.next(3000) : rnd.next(14));
        r.carried = random_style(rnd);
        rounds.push_back(std::move(r));
    }
    return rounds;
}

TEST(StyledTextVisitReference, LinesOfOneTextGiveTheSameSegmentsAndStyles) {
    for (const Round& r : make_rounds(17, 2000)) {
        Recorder want, got, got_lines;
        Paint want_style = r.carried, got_style = r.carried;
        TextStyleWalk walk;
        const char* text = r.text.c_str();
        const char* line = text;
        for (;;) {
            const std::int32_t offset = static_cast<std::int32_t>(line - text);
            const char* want_end =
                reference::styled_text_visit(offset, r.runs, line, want_style, want);
            const char* got_end = styled_text_visit(offset, r.runs, line, got_style, got, &walk);
            ASSERT_EQ(got_end, want_end);
            want.out += describe(want_style);
            got.out += describe(got_style);
            if (*want_end != '\n') break;
            line = want_end + 1;
        }
        ASSERT_EQ(got.out, want.out) << r.text.size() << " bytes, " << r.runs.size() << " runs";

        // The whole-text walk makes the same calls as the line-by-line loop of the callers.
        Recorder want_lines;
        want_style = r.carried;
        reference::styled_text_visit_lines(text, r.runs, want_style, want_lines);
        got_style = r.carried;
        styled_text_visit_lines(text, r.runs, got_style, got_lines);
        ASSERT_EQ(got_lines.out, want_lines.out);
        ASSERT_EQ(describe(got_style), describe(want_style));
    }
}

TEST(StyledTextVisitReference, TagsAreTheSame) {
    const std::vector<std::uint32_t> palette = {63, 95, 223, 255, 49, 248, 88, 216};
    for (const Round& r : make_rounds(29, 600)) {
        SrtTagsRC want(palette, 0xFFFF0000u), got(palette, 0xFFFF0000u);
        Paint want_style = r.carried, got_style = r.carried;
        want.clear();
        want.newline();
        reference::styled_text_visit_lines(r.text.c_str(), r.runs, want_style, want);
        got.clear();
        got.newline();
        styled_text_visit_lines(r.text.c_str(), r.runs, got_style, got);
        ASSERT_EQ(got.output, want.output);
    }
}

template <class Cursor>
std::string segments(Cursor& cursor) {
    std::string out;
    while (cursor.next()) out += describe(cursor.style) + std::to_string(cursor.length);
    return out;
}

// A walk shared by lines that come in any order, overlap or repeat (a line measured, then
// drawn) gives what each line alone gives: a line before the last starts the walk again.
TEST(StyledTextVisitReference, CursorWithAWalkOverAnyLines) {
    Random rnd{5};
    for (const Round& r : make_rounds(41, 800)) {
        const int size = static_cast<int>(r.text.size());
        TextStyleWalk walk;
        int start = 0;
        for (int k = 0; k < 30; ++k) {
            switch (rnd.next(4)) {
                case 0:
                    break;  // the same start again
                case 1:
                    start += rnd.next(size / 4 + 2);
                    break;
                case 2:
                    start = rnd.next(size + 2);
                    break;
                default:
                    start = rnd.next(size + 20) - 10;
                    break;
            }
            const int end = start + rnd.next(size / 3 + 3) - 1;
            const Paint carried = random_style(rnd);
            reference::TextStyleCursor want(carried, r.runs, start, end);
            TextStyleCursor got(carried, r.runs, start, end, &walk);
            ASSERT_EQ(segments(got), segments(want)) << start << ".." << end;
        }
        // A run list of another length through the same walk starts it again too.
        const PaintList other = make_runs(rnd, Layout::shuffled, r.text, rnd.next(10));
        if (other.size() == r.runs.size()) continue;
        reference::TextStyleCursor want(r.carried, other, start, size);
        TextStyleCursor got(r.carried, other, start, size, &walk);
        ASSERT_EQ(segments(got), segments(want));
    }
}

TEST(StyledTextVisitReference, StyleAtAnyPosition) {
    Random rnd{3};
    for (const Round& r : make_rounds(53, 300)) {
        const int size = static_cast<int>(r.text.size());
        for (int k = 0; k < 20; ++k) {
            const int position = rnd.next(size + 20) - 10;
            ASSERT_EQ(describe(text_style_at(r.runs, position, r.carried)),
                      describe(reference::text_style_at(r.runs, position, r.carried)));
        }
    }
}

}  // namespace
