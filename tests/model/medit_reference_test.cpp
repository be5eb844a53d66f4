// The composed edit against the straightforward one it replaced, on random texts, edits and
// runs: the same member positions, text and runs byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/medit.h"
#include "reference_medit.h"
#include "test_random.h"

namespace {

struct Edit {
    int position, length;
    std::string replacement;
};

// How the edits of one round are laid out.
enum class Layout {
    recorded,   // increasing and apart, as the recorders make them
    adjacent,   // deletions back to back, with runs inside them
    arbitrary,  // anywhere, any order, overlapping, outside the text
};

std::vector<Edit> make_edits(Random& rnd, Layout layout, int text_size, int count) {
    std::vector<Edit> edits;
    int at = 0;
    for (int i = 0; i < count; ++i) {
        Edit e;
        switch (layout) {
            case Layout::recorded: {
                at += static_cast<int>(rnd.next(6));
                const unsigned shape = rnd.next(10);
                if (shape < 6) {
                    e = {at, 1 + static_cast<int>(rnd.next(3)), ""};
                } else if (shape < 8) {
                    e = {at, 1, "-"};
                } else if (shape < 9) {
                    e = {at, 0, "<>"};
                } else {
                    e = {at, 2, "abc"};
                }
                at += e.length;
                break;
            }
            case Layout::adjacent:
                e = {at, 1 + static_cast<int>(rnd.next(4)), rnd.next(8) ? "" : "-"};
                at += e.length + (rnd.next(5) ? 0 : 1);
                break;
            case Layout::arbitrary:
                e = {static_cast<int>(rnd.next(text_size + 6)) - 2,
                     static_cast<int>(rnd.next(6)) - (rnd.next(20) ? 0 : 1),
                     std::string(rnd.next(4), 'r')};
                break;
        }
        edits.push_back(e);
    }
    return edits;
}

PaintList make_runs(Random& rnd, int text_size, int count, bool sorted) {
    PaintList runs;
    int at = 0;
    for (int i = 0; i < count; ++i) {
        Paint p;
        if (sorted) {
            at += static_cast<int>(rnd.next(4));
            p.position = at;
        } else {
            p.position = static_cast<int>(rnd.next(text_size + 6)) - 2;
        }
        p.mask = PAINT_COLOR;
        p.color = i % 8;
        runs.push_back(p);
    }
    return runs;
}

std::vector<int> positions(const PaintList& runs) {
    std::vector<int> out;
    for (const Paint& p : runs) out.push_back(p.position);
    return out;
}

// Both edits give the same text and move the runs alike (the runs are moved in place).
template <typename Fast>
void expect_same_results(const Fast& fast, const reference::ComposedMEdit& slow,
                         const std::string& text, PaintList& fast_runs, PaintList& slow_runs,
                         const std::string& what) {
    std::string fast_text = text, slow_text = text;
    fast.apply(fast_text);
    slow.apply(slow_text);
    ASSERT_EQ(fast_text, slow_text) << what;
    fast.shift_paints(fast_runs);
    slow.shift_paints(slow_runs);
    ASSERT_EQ(positions(fast_runs), positions(slow_runs)) << what;
}

// Adds the same edits to both (some through a nested composed edit), then compares every
// member position, the edited text and the moved runs both ways.
void compare(const std::string& text, const std::vector<Edit>& edits, const PaintList& runs,
             bool nest, const std::string& what) {
    ComposedMEdit fast;
    reference::ComposedMEdit slow;
    auto fast_inner = std::make_shared<ComposedMEdit>();
    auto slow_inner = std::make_shared<reference::ComposedMEdit>();
    const std::size_t split = nest ? edits.size() / 2 : edits.size();
    for (std::size_t i = 0; i < edits.size(); ++i) {
        const Edit& e = edits[i];
        auto f = std::make_shared<SimpleMEdit>(e.position, e.length, e.replacement);
        auto s = std::make_shared<reference::SimpleMEdit>(e.position, e.length, e.replacement);
        if (i < split) {
            fast.add(f);
            slow.add(s);
        } else {
            fast_inner->add(f);
            slow_inner->add(s);
        }
    }
    if (nest) {
        fast.add(fast_inner);
        slow.add(slow_inner);
    }
    ASSERT_EQ(fast.edits.size(), slow.edits.size()) << what;
    for (std::size_t i = 0; i < fast.edits.size(); ++i) {
        ASSERT_EQ(static_cast<SimpleMEdit&>(*fast.edits[i]).position,
                  static_cast<reference::SimpleMEdit&>(*slow.edits[i]).position)
            << what << ", member " << i;
    }
    PaintList fast_runs = runs, slow_runs = runs;
    expect_same_results(fast, slow, text, fast_runs, slow_runs, what);
    if (testing::Test::HasFatalFailure()) return;
    fast.unshift_paints(fast_runs);
    slow.unshift_paints(slow_runs);
    ASSERT_EQ(positions(fast_runs), positions(slow_runs)) << what;
}

// The flat record of a scan against the member-by-member composed edit: the same text and
// runs, in place or not, in recorded order or any other.
void compare_recorded(const std::string& text, const std::vector<Edit>& edits,
                      const PaintList& runs, const std::string& what) {
    RecordedEdits fast;
    reference::ComposedMEdit slow;
    for (const Edit& e : edits) {
        fast.add(e.position, e.length, e.replacement.c_str());
        slow.add(std::make_shared<reference::SimpleMEdit>(e.position, e.length, e.replacement));
    }
    ASSERT_EQ(fast.size(), edits.size()) << what;
    PaintList fast_runs = runs, slow_runs = runs;
    expect_same_results(fast, slow, text, fast_runs, slow_runs, what);
    // Into a string of its own, which may hold anything before.
    std::string expected = text, out = what;
    fast.apply(expected);
    fast.apply_to(text, out);
    ASSERT_EQ(out, expected) << what;
}

TEST(ComposedMEditReference, RandomEditsMatchTheMemberByMemberResult) {
    Random rnd{20261215};
    const Layout layouts[] = {Layout::recorded, Layout::adjacent, Layout::arbitrary};
    for (int round = 0; round < 3000; ++round) {
        const Layout layout = layouts[round % 3];
        const int size = static_cast<int>(rnd.next(80));
        std::string text;
        for (int i = 0; i < size; ++i) text += static_cast<char>('a' + rnd.next(26));
        const int edit_count = static_cast<int>(rnd.next(40));
        const std::vector<Edit> edits = make_edits(rnd, layout, size, edit_count);
        const PaintList runs =
            make_runs(rnd, size, static_cast<int>(rnd.next(30)), rnd.next(4) != 0);
        compare(text, edits, runs, rnd.next(3) == 0, "round " + std::to_string(round));
        if (HasFatalFailure()) return;
        compare_recorded(text, edits, runs, "recorded, round " + std::to_string(round));
        if (HasFatalFailure()) return;
    }
}

TEST(ComposedMEditReference, LongTextsMatchToo) {
    Random rnd{7};
    for (const Layout layout : {Layout::recorded, Layout::adjacent, Layout::arbitrary}) {
        const int size = 100000;
        std::string text;
        for (int i = 0; i < size; ++i) text += static_cast<char>('a' + rnd.next(26));
        const int edit_count = layout == Layout::arbitrary ? 1500 : 6000;
        const std::vector<Edit> edits = make_edits(rnd, layout, size, edit_count);
        const PaintList runs = make_runs(rnd, size, 4000, layout != Layout::arbitrary);
        compare(text, edits, runs, false, "long text");
        if (HasFatalFailure()) return;
        compare_recorded(text, edits, runs, "recorded, long text");
        if (HasFatalFailure()) return;
    }
}

// A composed edit added to itself re-adds (and so moves) its own members.
TEST(ComposedMEditReference, AddingItselfMatches) {
    ComposedMEdit fast;
    reference::ComposedMEdit slow;
    for (int at : {1, 4, 9}) {
        fast.add(std::make_shared<SimpleMEdit>(at, 2));
        slow.add(std::make_shared<reference::SimpleMEdit>(at, 2));
    }
    fast.add(std::shared_ptr<MEdit>(&fast, [](MEdit*) {}));
    slow.add(std::shared_ptr<reference::MEdit>(&slow, [](reference::MEdit*) {}));
    fast.add(std::make_shared<SimpleMEdit>(12, 1));
    slow.add(std::make_shared<reference::SimpleMEdit>(12, 1));
    ASSERT_EQ(fast.edits.size(), slow.edits.size());
    for (std::size_t i = 0; i < fast.edits.size(); ++i) {
        EXPECT_EQ(static_cast<SimpleMEdit&>(*fast.edits[i]).position,
                  static_cast<reference::SimpleMEdit&>(*slow.edits[i]).position);
    }
}

}  // namespace
