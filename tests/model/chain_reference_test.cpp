// The chain, whose applying stages run one after another on each subtitle, against the chain
// as it was first written, where each stage walks the whole list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats_test_util.h"
#include "model/sub_list.h"
#include "model/subtitle_formats.h"
#include "reference_chain.h"

namespace {

// Fills count texts by cycling through the list: text i is cycle[i % cycle.size()], so count 5
// over three texts gives items 0, 1, 2, 0, 1. The cycle must hold at least one text.
Texts repeated(int count, const std::vector<std::string>& cycle) {
    Texts out;
    for (int i = 0; i < count; ++i) out.push_back(cycle[i % cycle.size()]);
    return out;
}

// Concatenates the parts in the order given, so a case can put a block of one kind of text before
// a block of another.
Texts joined(std::vector<Texts> parts) {
    Texts out;
    for (const Texts& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

const std::vector<std::string> kMarked = {"*Ann: yes", "@Bob: no \\\\ <i>so</i>", "# a comment *x",
                                          "and on"};
const std::vector<std::string> kPlain = {"and so on", "(*)marked \\* here", "a <b>tag</b>"};
const std::vector<std::string> kParts = {"one\n===\n*two", "a\n===\nb\n===\nc"};

TEST(Chain, GivesWhatTheChainAsFirstWrittenGave) {
    const struct {
        const char* shape;
        Texts texts;
    } cases[] = {
        {"marks, then a long plain tail", joined({repeated(40, kMarked), repeated(2000, kPlain)})},
        {"plain, then marks", joined({repeated(100, kPlain), repeated(400, kMarked)})},
        {"parts", joined({repeated(60, kPlain), repeated(100, kParts)})},
        {"the candy header", joined({{CANDY_HEADER}, repeated(30, kPlain), repeated(50, kMarked)})},
        {"marks throughout", repeated(300, kMarked)},
        {"one subtitle", {"@Bob: hi"}},
        {"empty", {}},
    };
    for (const auto& c : cases) {
        // Every candy mode from CANDY_OFF to CANDY_STRICT in enum order, each with the list flags
        // clear and set to LIST_CANDY.
        for (CandyMode mode = CANDY_OFF; mode <= CANDY_STRICT; ++mode) {
            for (const std::uint32_t flags : {0u, LIST_CANDY}) {
                const ParseOptions options{FORMAT_TXT, mode};
                // Two lists from the same texts, one for each chain, since both are changed in
                // place and only compared afterwards.
                SubList expected_list = list_of(c.texts), list = list_of(c.texts);
                expected_list.flags = list.flags = flags;
                // One error list takes what both calls report; it is never compared.
                ParseErrorList errors;
                EXPECT_EQ(SubtitleFormats::Morph(list, options, errors),
                          reference::morph(expected_list, options, errors));
                EXPECT_EQ(describe_list(list), describe_list(expected_list))
                    << c.shape << ", mode " << mode << ", flags " << flags;
            }
        }
    }
}

// The chain skips the tag and backslash stages for texts they would leave alone; on texts made
// of the bytes those stages and the colour marks act on, the result must stay the same.
TEST(Chain, RandomTextsGiveWhatTheChainAsFirstWrittenGave) {
    // Markers, brackets, backslashes, tag fragments, a line break and a pair of high bytes, so
    // random joins make cut-off tags like a lone "<b" and backslashes at a text's end.
    static const char* const kPieces[] = {"*",  "@",    "(",   ")",    "{",  "}",   "|2|",
                                          "\\", "\\\\", "<i>", "</i>", "<b", "<",   "> ",
                                          ": ", "\n",   "x",   " ",    "#",  "(*)", "\xc3\xa9"};
    const unsigned piece_count = sizeof kPieces / sizeof kPieces[0];
    // A fixed seed makes every run draw the same 200 rounds, so a failing round number can be
    // replayed.
    std::uint64_t state = 5;
    // Steps a 64-bit linear congruential state and reduces its bits from 33 up modulo n; n must
    // not be zero.
    auto next = [&state](unsigned n) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<unsigned>((state >> 33) % n);
    };
    for (int round = 0; round < 200; ++round) {
        Texts texts;
        // next(40) gives 0 to 39 texts and next(10) gives 0 to 9 pieces, so empty rounds and empty
        // texts are drawn too.
        for (int i = static_cast<int>(next(40)); i > 0; --i) {
            std::string text;
            for (int n = static_cast<int>(next(10)); n > 0; --n) text += kPieces[next(piece_count)];
            texts.push_back(text);
        }
        // The flags stay as list_of leaves them here; the mode is one of the values 0 to 3.
        const ParseOptions options{FORMAT_TXT, static_cast<CandyMode>(next(4))};
        SubList expected_list = list_of(texts), list = list_of(texts);
        ParseErrorList errors;
        ASSERT_EQ(SubtitleFormats::Morph(list, options, errors),
                  reference::morph(expected_list, options, errors));
        ASSERT_EQ(describe_list(list), describe_list(expected_list)) << "round " << round;
    }
}

}  // namespace
