// Candy detection and colouring, the .srt tag parser and the tag writer over large lists;
// each should grow linearly with the number of subtitles.
#include <benchmark/benchmark.h>

#include <string>

#include "model/candy_format.h"
#include "model/rainbow.h"
#include "model/srt_tags.h"
#include "model/sub_list.h"
#include "model/subtitle_formats.h"
#include "widgets/styled_text_visit.h"

namespace {

// make_list picks its entry with i % 4, so the list cycles through exactly these four texts and
// the array needs at least four entries.
const char* const kMarked[] = {
    "*Ann: Where were you? (sighs)",
    "@Bob: Out. {beat} Does it matter?",
    "+Eve: It does.\n*Ann: |88|Of course it does!",
    "and the night went on",
};
// Same four-entry rule as kMarked, since make_list cycles through it with i % 4.
const char* const kTagged[] = {
    "<i>Where</i> were <b>you</b>?",
    "<font color=\"#FF8000\">Out.</font> Does it <u>matter</u>?",
    "It does.\n<font color=red>Of <s>course</s></font>",
    "and the night went on",
};

// Builds n subtitles whose source text repeats the four given texts in turn; for example, n = 6
// gives texts 0, 1, 2, 3, 0, 1.
SubList make_list(int n, const char* const* texts) {
    SubList list;
    for (int i = 0; i < n; ++i) {
        Subtitle s;
        s.open().source_text = texts[i % 4];
        list.append(s);
    }
    return list;
}

// The whole chain in the automatic mode: detection pass, then colouring, tags, collapse.
void BM_CandyChain(benchmark::State& state) {
    SubList list = make_list(static_cast<int>(state.range(0)), kMarked);
    ParseOptions options;
    options.candy_mode = CANDY_AUTO;
    ParseErrorList errors;
    for (auto _ : state) {
        SubtitleFormats::Morph(list, options, errors);
        benchmark::DoNotOptimize(list.flags);
    }
    // The size given here feeds the oN fit that the registration at the end asks for.
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_CandyDetect(benchmark::State& state) {
    SubList list = make_list(static_cast<int>(state.range(0)), kMarked);
    ParseErrorList errors;
    for (auto _ : state) {
        // Resetting every display text from its source before each pass gives every detection the
        // same input, whatever the previous pass left behind.
        for (Subtitle& s : list) s.open().display_text = s.source_text();
        CandyFormat candy;
        benchmark::DoNotOptimize(candy.detect(list, errors));
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SrtTags(benchmark::State& state) {
    SubList list = make_list(static_cast<int>(state.range(0)), kTagged);
    ParseErrorList errors;
    for (auto _ : state) {
        SrtTagFormat tags;
        tags.apply(list, errors, false, true);  // every text starts again from its source
        benchmark::DoNotOptimize(list.at(0));
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_TagWriter(benchmark::State& state) {
    SubList list = make_list(static_cast<int>(state.range(0)), kMarked);
    ParseOptions options;
    options.candy_mode = CANDY_ALWAYS;
    ParseErrorList errors;
    // Morph runs once, outside the timing, so that the subtitles carry their paints and the loop
    // times only the writer.
    SubtitleFormats::Morph(list, options, errors);
    SrtTagsRC rc;
    for (auto _ : state) {
        // The paint is carried from one line to the next and across subtitles within an iteration,
        // and it starts fresh each iteration.
        Paint carried;
        std::size_t bytes = 0;
        for (const Subtitle& s : list) {
            // The writer is cleared for each subtitle, so bytes sums each subtitle's own output.
            rc.clear();
            const char* text = s.display_text().c_str();
            const char* line = text;
            while (true) {
                // The offset of the line within its subtitle is passed, and the return points at
                // the line's end, so a text of two lines takes two passes.
                const char* end = styled_text_visit(static_cast<std::int32_t>(line - text),
                                                    s.paints(), line, carried, rc);
                rc.end_line();
                if (*end != '\n') break;
                rc.newline();
                line = end + 1;
            }
            bytes += rc.output.size();
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

// The three sizes span thirty times, so the linear fit shows whether time grows with the number of
// subtitles.
BENCHMARK(BM_CandyChain)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(300000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_CandyDetect)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(300000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_SrtTags)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(300000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_TagWriter)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(300000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
