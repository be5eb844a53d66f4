/*
 * Tests the Subtitle value and the SubList container that holds it. A Subtitle keeps its source
 * text, display text and paint runs either open (editable through open()) or packed. The tests
 * require every view to read the same in both states, and they require copies, pack() and
 * shrink_to_fit() to leave subtitles packed. SubList tests look up an index before a change and
 * then check every index afterwards, so anything a look-up leaves behind must follow erases,
 * inserts, moves and copies. The timing tests pin the range rules, the skipping of untimed starts
 * and the clamping at the 32-bit limits.
 */
#include "model/sub_list.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "model/subtitle.h"
#include "model/subtitle_formats.h"

namespace {

// The text goes in through open(), so the returned subtitle is open and its source and display
// texts are equal. By default it is untimed, with zero duration and no flags.
Subtitle make(const std::string& text, std::int32_t start = UNTIMED, std::int32_t duration = 0,
              std::uint32_t flags = 0) {
    Subtitle s;
    s.open().source_text = text;
    s.open().display_text = text;
    s.start = start;
    s.duration = duration;
    s.flags = flags;
    return s;
}

// Each subtitle's text is its index at creation ("0" to "n-1"), so a display text tells where it
// started.
SubList numbered(int n) {
    SubList list;
    for (int i = 0; i < n; ++i) list.append(make(std::to_string(i)));
    return list;
}

// Gathers display texts in iteration order, for comparison with plain vectors.
std::vector<std::string> texts(const SubList& list) {
    std::vector<std::string> out;
    for (const Subtitle& s : list) out.push_back(s.display_text().str());
    return out;
}

TEST(Subtitle, DefaultsClearAndAssign) {
    Subtitle s;
    EXPECT_EQ(s.flags, 0u);
    EXPECT_EQ(s.start, UNTIMED);
    EXPECT_EQ(s.duration, 0);
    EXPECT_TRUE(s.paints().empty());

    Subtitle full = make("(*)x", 10, 20, SUB_MARKED | SUB_COMMENT);
    full.open().paints.push_back(Paint{1, 0, PAINT_COLOR, 3});
    s.assign(full);
    EXPECT_EQ(s.source_text(), "(*)x");
    EXPECT_EQ(s.paints().size(), 1u);
    // clear() resets only the source text, the flags and the start. The duration of 20 and the one
    // paint survive, as the checks below require.
    s.clear();
    EXPECT_EQ(s.source_text(), "");
    EXPECT_EQ(s.flags, 0u);
    EXPECT_EQ(s.start, UNTIMED);
    EXPECT_EQ(s.display_text(), "(*)x");  // left for the reader to overwrite
    EXPECT_EQ(s.duration, 20);
    EXPECT_EQ(s.paints().size(), 1u);
}

TEST(Subtitle, MarkPrefix) {
    struct Case {
        std::string text;
        bool marked;
        std::string after;
        int result;
    };
    // toggle_mark() decides by the SUB_MARKED flag, not by the text. A marked "(*)Hello" returns 0
    // and loses the prefix. An unmarked "(*" returns 1 and becomes "(*)(*", with the prefix added
    // in front of the existing characters.
    const Case cases[] = {
        {"(*)Hello", true, "Hello", 0}, {"Hi", false, "(*)Hi", 1}, {"", false, "(*)", 1},
        {"(*", false, "(*)(*", 1},      {"(*)", true, "", 0},      {"#(*)c", false, "(*)#(*)c", 1},
    };
    for (const Case& c : cases) {
        Subtitle s = make(c.text, UNTIMED, 0, c.marked ? SUB_MARKED : 0);
        EXPECT_EQ(s.toggle_mark(), c.result) << c.text;
        EXPECT_EQ(s.source_text(), c.after) << c.text;
        EXPECT_EQ(s.display_text(), c.text);  // only the source changes
    }
    Subtitle unmarked = make("(*)x");
    // apply_mark_prefix() makes the source agree with the flag: it strips the prefix when unmarked
    // and keeps it when marked.
    unmarked.apply_mark_prefix();
    EXPECT_EQ(unmarked.source_text(), "x");
    Subtitle marked = make("(*)x", UNTIMED, 0, SUB_MARKED);
    marked.apply_mark_prefix();
    EXPECT_EQ(marked.source_text(), "(*)x");
}

TEST(Subtitle, PackedAndOpenHoldTheSame) {
    Paint bold;
    bold.position = 2;
    bold.mask = bold.values = PAINT_BOLD;
    struct Case {
        std::string source;
        std::string display;
        std::vector<Paint> runs;
    };
    // The cases include texts with embedded NUL bytes, so lengths must come from sizes and not
    // from a terminator. One case is a 5000-byte source, and another has a display text with no
    // source.
    const Case cases[] = {
        {"", "", {}},
        {"*Ann: hi", "", {}},
        {"", "shown only", {bold}},
        {"same text", "same text", {}},
        {"same text", "same text", {bold, Paint::color_run(4, 2)}},
        {"(*)#x", "#x", {Paint::color_run(0, 7)}},
        {std::string("a\0b", 3), std::string("\0", 1), {}},
        {std::string(5000, 'z'), "z", {bold}},
        // A toolkit colour or bits beyond a byte keep the runs at full size.
        {"toolkit", "colour", {bold, Paint::color_run(3, 0x12345600)}},
        {"wide", "bits", {Paint{1, 0x100, 0x100, 5}}},
        {"negative", "colour", {Paint::color_run(0, -5), Paint::color_run(1, INT16_MIN)}},
    };
    for (const Case& c : cases) {
        // Only the first 20 characters are traced, which keeps failures of the 5000-byte case
        // readable.
        SCOPED_TRACE(c.source.substr(0, 20));
        Subtitle s;
        s.start = 5;
        s.duration = 6;
        s.flags = SUB_MARKED;
        s.open().source_text = c.source;
        s.open().display_text = c.display;
        s.open().paints = c.runs;
        const auto check = [&](const Subtitle& t) {
            EXPECT_EQ(t.source_text(), c.source);
            EXPECT_EQ(t.display_text(), c.display);
            // Every state must leave a NUL just past each text, so c_str() works on packed views
            // too.
            EXPECT_EQ(t.source_text().c_str()[c.source.size()], '\0');
            EXPECT_EQ(t.display_text().c_str()[c.display.size()], '\0');
            ASSERT_EQ(t.paints().size(), c.runs.size());
            for (std::size_t i = 0; i < c.runs.size(); ++i) {
                EXPECT_EQ(t.paints()[i].position, c.runs[i].position);
                EXPECT_EQ(t.paints()[i].mask, c.runs[i].mask);
                EXPECT_EQ(t.paints()[i].values, c.runs[i].values);
                EXPECT_EQ(t.paints()[i].color, c.runs[i].color);
            }
            EXPECT_EQ(t.start, 5);
            EXPECT_EQ(t.duration, 6);
            EXPECT_EQ(t.flags, SUB_MARKED);
        };
        check(s);
        // Copying an open subtitle produces a packed one. The copy is checked to see that nothing
        // is lost on the way.
        const Subtitle copy_of_open(s);
        EXPECT_FALSE(copy_of_open.is_open()) << "a copy is packed";
        check(copy_of_open);
        s.pack();
        EXPECT_FALSE(s.is_open());
        check(s);
        Subtitle copy_of_packed;
        copy_of_packed = s;
        check(copy_of_packed);
        Subtitle moved(std::move(copy_of_packed));
        check(moved);
        // Calling open() on a packed subtitle gives editable texts equal to the packed views. The
        // check that follows shows that reopening lost nothing.
        EXPECT_EQ(s.open().display_text, c.display);
        check(s);
        // A change after reopening reaches the views.
        s.open().display_text += "!";
        EXPECT_EQ(s.display_text(), c.display + "!");
        EXPECT_EQ(s.source_text(), c.source);
    }
}

TEST(Subtitle, PackedSubtitleChanges) {
    Subtitle s = make("(*)Hello", 1, 2, SUB_MARKED);
    s.pack();
    // The subtitle was marked, so toggling returns 0 and strips the source prefix. The display
    // text keeps it.
    EXPECT_EQ(s.toggle_mark(), 0);
    EXPECT_FALSE(s.is_open()) << "a packed subtitle stays packed";
    EXPECT_EQ(s.source_text(), "Hello");
    EXPECT_EQ(s.display_text(), "(*)Hello");
    s.clear();
    EXPECT_EQ(s.source_text(), "");
    EXPECT_EQ(s.display_text(), "(*)Hello");
    EXPECT_EQ(s.duration, 2);

    // Replacing from views of its own texts, open or packed.
    for (bool packed : {false, true}) {
        Subtitle r = make("source");
        r.open().display_text = "display";
        r.open().paints.push_back(Paint::color_run(1, 3));
        if (packed) r.pack();
        // replace_texts() receives views into r's own storage, so it must read them before it
        // overwrites anything. It leaves r packed whether r started open or packed.
        r.replace_texts("tagged", r.display_text(), r.paints());
        EXPECT_FALSE(r.is_open());
        EXPECT_EQ(r.source_text(), "tagged");
        EXPECT_EQ(r.display_text(), "display");
        ASSERT_EQ(r.paints().size(), 1u);
        EXPECT_EQ(r.paints()[0].color, 3);
        // The source is replaced by its own view while the display text and runs are emptied.
        r.replace_texts(r.source_text(), "", PaintSpan());
        EXPECT_EQ(r.source_text(), "tagged");
        EXPECT_EQ(r.display_text(), "");
        EXPECT_TRUE(r.paints().empty());
    }

    SubList list = numbered(3);
    Subtitle* middle = list.at(1);
    // shrink_to_fit() packs every subtitle, yet the pointer taken from at(1) still equals at(1)
    // afterwards.
    list.shrink_to_fit();
    for (const Subtitle& t : list) EXPECT_FALSE(t.is_open());
    EXPECT_EQ(list.at(1), middle) << "packing keeps every subtitle where it is";
    EXPECT_EQ(texts(list), (std::vector<std::string>{"0", "1", "2"}));
}

TEST(Subtitle, ResetDisplay) {
    Subtitle as_read;  // as a reader packs it: no display text yet
    // A default string_view stands for no display text, the way a reader leaves a packed subtitle.
    as_read.replace_texts("(*)*Ann: hi", std::string_view(), PaintSpan());
    Subtitle with_runs;
    with_runs.replace_texts("source", "shown", PaintList{Paint::color_run(0, 2)});
    Subtitle opened = make("a");
    opened.open().display_text = "b";
    opened.open().paints.push_back(Paint::color_run(0, 1));
    Subtitle empty;
    // For each kind of subtitle, reset_display() copies the source into the display text, drops
    // all runs and keeps the open or packed state.
    for (Subtitle* s : {&as_read, &with_runs, &opened, &empty}) {
        const bool was_open = s->is_open();
        s->reset_display();
        EXPECT_EQ(s->display_text(), s->source_text());
        EXPECT_EQ(s->display_text().c_str()[s->display_text().size()], '\0');
        EXPECT_TRUE(s->paints().empty());
        EXPECT_EQ(s->is_open(), was_open);
    }
}

TEST(Subtitle, AParsedListIsPacked) {
    for (CandyMode candy : {CANDY_OFF, CANDY_ALWAYS}) {
        SubList list;
        // The TXT input holds three blocks separated by blank lines. Both candy modes must yield
        // three packed subtitles.
        ASSERT_EQ(SubtitleFormats::Parse("(*)*Ann: a\\b <i>c</i>\n\n#x\n\n\\#y {z}\n", list,
                                         ParseOptions{FORMAT_TXT, candy}),
                  0);
        ASSERT_EQ(list.count(), 3);
        for (const Subtitle& s : list) EXPECT_FALSE(s.is_open()) << s.source_text();
    }
}

TEST(SubList, IndexAccess) {
    SubList list = numbered(10);
    EXPECT_EQ(list.count(), 10);
    // Indexes below zero or at or past count() give nullptr, and iterator_at() gives end().
    EXPECT_EQ(list.at(-1), nullptr);
    EXPECT_EQ(list.at(10), nullptr);
    EXPECT_EQ(list.iterator_at(10), list.end());
    EXPECT_EQ(list.iterator_at(-5), list.end());
    // Every access pattern (forward, backward, jumps) finds the right subtitle.
    const int order[] = {0, 1, 2, 9, 8, 4, 5, 3, 7, 6, 0, 9, 5, 5, 1};
    for (int i : order) {
        ASSERT_NE(list.at(i), nullptr);
        EXPECT_EQ(list.at(i)->display_text(), std::to_string(i));
    }
    const SubList& view = list;
    EXPECT_EQ(view.at(3)->display_text(), "3");
    EXPECT_EQ(view.iterator_at(0), view.begin());

    SubList empty;
    EXPECT_EQ(empty.at(0), nullptr);
    EXPECT_EQ(empty.iterator_at(0), empty.end());
}

TEST(SubList, PointersSurviveOtherChanges) {
    SubList list = numbered(5);
    Subtitle* three = list.at(3);
    // The list goes from 0..4 to 0,2,3,4, then to 0,1,0,2,3,4 after two subtitles are put at the
    // front, then "x" is appended. That leaves "3" at index 4.
    list.erase_at(1);
    list.insert_from(0, numbered(2), 0, -1);
    list.append(make("x"));
    EXPECT_EQ(three->display_text(), "3");
    EXPECT_EQ(list.at(4), three);
}

// Look-ups by index between random appends, removals, insertions, moves and shrinks always
// find what a plain vector holds, and a held pointer keeps pointing at its subtitle.
TEST(SubList, IndexFollowsEveryChange) {
    // A fixed seed makes every run take the same steps.
    std::mt19937 random(5);
    SubList list = numbered(50);
    std::vector<std::string> model = texts(list);
    Subtitle* held = list.at(20);
    std::string held_text = "20";
    int next_name = 1000;
    for (int step = 0; step < 2000; ++step) {
        const int n = list.count();
        switch (random() % 6) {
            case 0: {
                const std::string name = std::to_string(next_name++);
                list.append(make(name));
                model.push_back(name);
                break;
            }
            case 1: {
                // Erasure skips the held subtitle and never shrinks the list below one, so the
                // modulo probes below always have a valid index.
                const int i = static_cast<int>(random() % (n + 2)) - 1;
                if (n > 1 && i >= 0 && i < n && list.at(i) != held) {
                    list.erase_at(i);
                    model.erase(model.begin() + i);
                }
                break;
            }
            case 2: {
                const int before = static_cast<int>(random() % (n + 1));
                SubList source = numbered(3);
                // Source indexes 1 to the end (-1) are "1" and "2", which the model receives at
                // the same place.
                list.insert_from(before, source, 1, -1);
                model.insert(model.begin() + before, {"1", "2"});
                break;
            }
            case 3: {
                // The list is moved out and back. Contents and the held pointer must survive both
                // moves.
                SubList moved = std::move(list);
                list = std::move(moved);
                break;
            }
            case 4:
                list.shrink_to_fit();
                break;
            default:
                break;
        }
        ASSERT_EQ(list.count(), static_cast<int>(model.size()));
        // About two steps in three skip the probes, so several changes pile up before the next
        // look-up.
        if (random() % 3 != 0) continue;  // changes one after another, with no look-up between
        const int probes = static_cast<int>(model.size());
        for (int k = 0; k < 3; ++k) {
            const int i = static_cast<int>(random() % probes);
            ASSERT_EQ(list.at(i)->display_text(), model[static_cast<size_t>(i)]) << step;
        }
        ASSERT_EQ(held->display_text(), held_text);
    }
    EXPECT_EQ(texts(list), model);
    for (int i = 0; i < list.count(); ++i) EXPECT_EQ(list.at(i)->display_text(), model[i]);
}

TEST(SubList, EraseAndCache) {
    struct Case {
        int cached, erase;
        std::vector<std::string> after;
    };
    // Each case looks up `cached`, then erases. Erase indexes -1 and 5 lie outside 0..4 and leave
    // the list unchanged.
    const Case cases[] = {
        {3, 1, {"0", "2", "3", "4"}},      {1, 3, {"0", "1", "2", "4"}},
        {2, 2, {"0", "1", "3", "4"}},      {4, -1, {"0", "1", "2", "3", "4"}},
        {4, 5, {"0", "1", "2", "3", "4"}}, {0, 4, {"0", "1", "2", "3"}},
    };
    for (const Case& c : cases) {
        SubList list = numbered(5);
        list.at(c.cached);
        list.erase_at(c.erase);
        EXPECT_EQ(texts(list), c.after);
        for (int i = 0; i < list.count(); ++i) EXPECT_EQ(list.at(i)->display_text(), c.after[i]);
    }
}

TEST(SubList, InsertFrom) {
    const SubList source = [] {
        SubList s;
        s.append(make("a"));
        s.append(make("b"));
        s.append(make("c"));
        return s;
    }();
    struct Case {
        int cached;  // index looked up before inserting
        int before, from, to;
        bool ok;
        std::vector<std::string> after;
    };
    // from..to is half-open over the source, so (0, 2) inserts "a","b", and -1 as `to` means its
    // end. A `before` of -1, or one equal to count(), appends. An empty range succeeds without
    // changing anything. An out-of-range before, from or to, or from > to, returns false and
    // leaves the list untouched.
    const Case cases[] = {
        {3, 2, 0, -1, true, {"0", "1", "a", "b", "c", "2", "3"}},
        {2, 2, 0, 2, true, {"0", "1", "a", "b", "2", "3"}},
        {0, -1, 0, 1, true, {"0", "1", "2", "3", "a"}},
        {1, 4, 0, 3, true, {"0", "1", "2", "3", "a", "b", "c"}},
        {1, 0, 1, 3, true, {"b", "c", "0", "1", "2", "3"}},
        {1, 0, 0, 0, true, {"0", "1", "2", "3"}},
        {1, 5, 0, -1, false, {"0", "1", "2", "3"}},
        {1, -2, 0, -1, false, {"0", "1", "2", "3"}},
        {1, 0, 0, 4, false, {"0", "1", "2", "3"}},
        {1, 0, -1, 2, false, {"0", "1", "2", "3"}},
        {1, 0, 2, 1, false, {"0", "1", "2", "3"}},
    };
    for (const Case& c : cases) {
        SubList list = numbered(4);
        list.at(c.cached);
        EXPECT_EQ(list.insert_from(c.before, source, c.from, c.to), c.ok);
        EXPECT_EQ(texts(list), c.after);
        // Checking from the last index down reaches each index from the other direction.
        for (int i = static_cast<int>(c.after.size()) - 1; i >= 0; --i) {
            EXPECT_EQ(list.at(i)->display_text(), c.after[i]);
        }
    }
    SubList self = numbered(2);
    // Inserting the whole list into itself at 1 gives 0,0,1,1, so the source is read as it stood
    // before the insertion.
    EXPECT_TRUE(self.insert_from(1, self, 0, -1));
    EXPECT_EQ(texts(self), (std::vector<std::string>{"0", "0", "1", "1"}));
}

TEST(SubList, CopyAndAssignDropTheCache) {
    SubList a = numbered(6);
    a.flags = LIST_TIMED;
    a.at(4);
    SubList b(a);
    EXPECT_EQ(b.flags, LIST_TIMED);
    // After erasing index 0 of the copy, at(4) must give "5" and not what index 4 held in `a`.
    b.erase_at(0);
    EXPECT_EQ(b.at(4)->display_text(), "5");
    SubList c = numbered(2);
    c.at(1);
    c = a;
    EXPECT_EQ(c.at(1)->display_text(), "1");
    EXPECT_EQ(c.count(), 6);
    SubList d = std::move(c);
    EXPECT_EQ(d.at(5)->display_text(), "5");
    // clear() empties the subtitles but keeps the list flags.
    a.clear();
    EXPECT_EQ(a.count(), 0);
    EXPECT_EQ(a.flags, LIST_TIMED);
    EXPECT_EQ(a.at(0), nullptr);
}

TEST(SubList, FindMarked) {
    // Marked: 1, 4, 5 of 0..5.
    SubList list;
    for (int i = 0; i < 6; ++i) {
        list.append(
            make(std::to_string(i), UNTIMED, 0, (i == 1 || i == 4 || i == 5) ? SUB_MARKED : 0));
    }
    struct Case {
        int from;
        bool forward;
        int found;
    };
    // The start index itself is never examined. Starting forward from -1 or backward from count()
    // (6) covers every subtitle, and -1 means nothing was found.
    const Case cases[] = {
        {-1, true, 1}, {1, true, 4},  {4, true, 5},   {5, true, -1},  {6, false, 5},
        {5, false, 4}, {4, false, 1}, {1, false, -1}, {0, false, -1}, {2, true, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(list.find_marked(c.from, c.forward), c.found) << c.from << " " << c.forward;
    }
    EXPECT_EQ(SubList().find_marked(-1, true), -1);
}

TEST(SubList, FindText) {
    SubList list;
    const char* words[] = {"Hello there",
                           "p\xc5\x99\xc3\xadli\xc5\xa1 \xc5\xbelu\xc5\xa5ou\xc4\x8dk\xc3\xbd",
                           "stra\xc3\x9f"
                           "e",
                           "HELLO again", "nothing"};
    for (const char* w : words) list.append(make(w));
    struct Case {
        std::string needle;
        int from;
        bool forward;
        int found;
    };
    // Matching ignores case for ASCII and for the accented letters shown, but does no multi-letter
    // folding: "STRASSE" does not match the text with ß.
    const Case cases[] = {
        {"hello", -1, true, 0},
        {"hello", 0, true, 3},  // the start index is not examined
        {"hello", 3, true, -1},
        {"hello", 5, false, 3},
        {"hello", 3, false, 0},
        {"P\xc5\x98\xc3\x8dLI\xc5\xa0", -1, true, 1},  // PŘÍLIŠ
        {"\xc5\xbdLU\xc5\xa4", 4, false, 1},           // ŽLUŤ
        {"STRASSE", -1, true, -1},                     // no SS for ß
        {"stra\xc3\x9f", -1, true, 2},
        {"", 1, true, 2},  // the empty needle is in the first subtitle examined
        {"", 0, false, -1},
        {"absent", -1, true, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(list.find_text(c.needle, c.from, c.forward), c.found)
            << c.needle << " " << c.from;
    }
}

TEST(SubList, ShiftTimes) {
    struct Case {
        std::vector<std::int32_t> starts;
        int from, to;
        std::int32_t offset;
        int changed;
        std::vector<std::int32_t> after;
    };
    const std::int32_t U = UNTIMED;
    // The range is half-open, with -1 as `to` meaning the end. Untimed starts are neither moved
    // nor counted. Any bad range returns 0 and changes nothing.
    const Case cases[] = {
        {{0, U, 2000}, -1, -1, 500, 0, {0, U, 2000}},
        {{0, U, 2000}, 0, -1, 500, 2, {500, U, 2500}},
        {{0, 1000, 2000}, 1, 2, -300, 1, {0, 700, 2000}},
        {{0, 1000}, 0, 3, 5, 0, {0, 1000}},
        {{0, 1000}, -2, 1, 5, 0, {0, 1000}},
        {{0, 1000}, 2, 1, 5, 0, {0, 1000}},
        // No wrap, and never into the untimed value.
        {{INT32_MAX - 10, -5}, 0, -1, 100, 2, {INT32_MAX, 95}},
        {{INT32_MIN + 10, 0}, 0, -1, -100, 2, {INT32_MIN + 1, -100}},
        {{INT32_MIN + 1}, 0, 1, INT32_MIN, 1, {INT32_MIN + 1}},
    };
    for (const Case& c : cases) {
        SubList list;
        for (std::int32_t s : c.starts) list.append(make("x", s, 10));
        EXPECT_EQ(list.shift_times(c.from, c.to, c.offset), c.changed);
        std::vector<std::int32_t> after;
        for (const Subtitle& s : list) after.push_back(s.start);
        EXPECT_EQ(after, c.after);
    }
}

TEST(SubList, SpreadTimes) {
    struct Case {
        std::vector<std::string> texts;
        std::int32_t s, e;
        std::vector<std::pair<std::int32_t, std::int32_t>> result;
    };
    // The interval is shared in proportion to text length, with starts accumulating. For lengths 1
    // and 3 over 1000, the shares are 250 and 750. Equal thirds of 100 truncate to 33 each, at
    // starts 0, 33 and 66. All-empty texts get zero durations at s.
    const Case cases[] = {
        {{"a", "bbb"}, 0, 1000, {{0, 250}, {250, 750}}},
        {{"", ""}, 500, 1000, {{500, 0}, {500, 0}}},
        {{"a", "a", "a"}, 0, 100, {{0, 33}, {33, 33}, {66, 33}}},
        // Length times interval exceeds 32 bits.
        {{std::string(3000, 'x'), std::string(1000, 'y')},
         0,
         4000000,
         {{0, 3000000}, {3000000, 1000000}}},
        {{"ab", "ab"}, -2000000000, 2000000000, {{-2000000000, 2000000000}, {0, 2000000000}}},
    };
    for (const Case& c : cases) {
        SubList list;
        for (const auto& t : c.texts) list.append(make(t));
        EXPECT_TRUE(list.spread_times(c.s, c.e));
        std::vector<std::pair<std::int32_t, std::int32_t>> got;
        for (const Subtitle& s : list) got.emplace_back(s.start, s.duration);
        EXPECT_EQ(got, c.result);
    }
    SubList list;
    list.append(make("x", 7, 8));
    // An end before the start returns false and leaves the start at 7. An empty list returns true.
    EXPECT_FALSE(list.spread_times(10, 5));
    EXPECT_EQ(list.at(0)->start, 7);
    EXPECT_TRUE(SubList().spread_times(0, 10));
}

TEST(SubList, UpdateAllTimed) {
    struct Case {
        std::uint32_t flags;
        std::vector<std::int32_t> starts;
        bool result;
        std::uint32_t after;
    };
    // LIST_ALL_TIMED is set only when LIST_TIMED is set and every start is timed, with an empty
    // list counting as all timed. Otherwise it is cleared. Other flags are kept, and the result
    // tells whether the flag ended up set.
    const Case cases[] = {
        {LIST_TIMED, {}, true, LIST_TIMED | LIST_ALL_TIMED},
        {LIST_TIMED | LIST_ALL_TIMED, {0, UNTIMED}, false, LIST_TIMED},
        {LIST_TIMED | LIST_CANDY, {0, 5}, true, LIST_TIMED | LIST_CANDY | LIST_ALL_TIMED},
        {LIST_ALL_TIMED, {0}, false, 0},
        {LIST_CANDY | LIST_ALL_TIMED, {}, false, LIST_CANDY},
    };
    for (const Case& c : cases) {
        SubList list;
        list.flags = c.flags;
        for (std::int32_t s : c.starts) list.append(make("x", s));
        EXPECT_EQ(list.update_all_timed(), c.result);
        EXPECT_EQ(list.flags, c.after);
    }
}

TEST(SubList, CapOverlaps) {
    typedef std::vector<std::pair<std::int32_t, std::int32_t>> Timings;
    struct Case {
        std::uint32_t flags;
        Timings before;
        int result;
        Timings after;
    };
    const std::int32_t U = UNTIMED;
    // A subtitle whose end passes the next start is cut to end at that start: 1000 + 5000 > 3000
    // gives a duration of 2000. Equal starts are left alone. An untimed neighbour is not compared,
    // and the subtitle past it is not compared either. Without LIST_TIMED the result is -1 and
    // nothing changes.
    const Case cases[] = {
        {LIST_TIMED, {{1000, 5000}, {3000, 1000}}, 1, {{1000, 2000}, {3000, 1000}}},
        {LIST_TIMED, {{1000, 5000}, {1000, 800}}, 0, {{1000, 5000}, {1000, 800}}},
        {LIST_TIMED, {{1000, 2000}, {3000, 10}}, 0, {{1000, 2000}, {3000, 10}}},
        {LIST_TIMED, {{0, 9000}, {U, 0}, {100, 10}}, 0, {{0, 9000}, {U, 0}, {100, 10}}},
        {LIST_TIMED, {{0, 900}, {100, 900}, {200, 5}}, 2, {{0, 100}, {100, 100}, {200, 5}}},
        {LIST_TIMED, {{1, 2}}, 0, {{1, 2}}},
        {0, {{1000, 5000}, {3000, 1000}}, -1, {{1000, 5000}, {3000, 1000}}},
        // The end of the first lies past the 32-bit range.
        {LIST_TIMED,
         {{INT32_MAX - 100, 1000}, {INT32_MAX - 50, 1}},
         1,
         {{INT32_MAX - 100, 50}, {INT32_MAX - 50, 1}}},
    };
    for (const Case& c : cases) {
        SubList list;
        list.flags = c.flags;
        for (const auto& t : c.before) list.append(make("x", t.first, t.second));
        EXPECT_EQ(list.cap_overlaps(), c.result);
        Timings got;
        for (const Subtitle& s : list) got.emplace_back(s.start, s.duration);
        EXPECT_EQ(got, c.after);
    }
    SubList timed_empty;
    timed_empty.flags = LIST_TIMED;
    EXPECT_EQ(timed_empty.cap_overlaps(), 0);
}

}  // namespace
