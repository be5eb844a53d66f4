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

Texts repeated(int count, const std::vector<std::string>& cycle) {
    Texts out;
    for (int i = 0; i < count; ++i) out.push_back(cycle[i % cycle.size()]);
    return out;
}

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
        for (CandyMode mode = CANDY_OFF; mode <= CANDY_STRICT; ++mode) {
            for (const std::uint32_t flags : {0u, LIST_CANDY}) {
                const ParseOptions options{FORMAT_TXT, mode};
                SubList expected_list = list_of(c.texts), list = list_of(c.texts);
                expected_list.flags = list.flags = flags;
                ParseErrorList errors;
                EXPECT_EQ(SubtitleFormats::Morph(list, options, errors),
                          reference::morph(expected_list, options, errors));
                EXPECT_EQ(describe_list(list), describe_list(expected_list))
                    << c.shape << ", mode " << mode << ", flags " << flags;
            }
        }
    }
}

}  // namespace
