// The batch conversion's walk over one subtitle: every line of a text with "|N|" colour marks
// on every line, through the styled-text walk into the .srt tag writer, at 100 KB and 1 MB.
// BM_StyledWalkGrowth reports the time for 1 MB over the time for 100 KB (at most 12 for a
// walk that is linear in the text and its runs) and the seconds for 1 MB, in processor time.
#include <benchmark/benchmark.h>

#include <time.h>

#include <string>

#include "model/paint.h"
#include "model/rainbow.h"
#include "model/sub_list.h"
#include "model/subtitle_formats.h"
#include "widgets/styled_text_visit.h"

namespace {

// About 60 bytes a line, each with colour numbers, a colour back to the default and a
// bold stretch.
std::string make_text(std::size_t size) {
    std::string text;
    text.reserve(size + 80);
    while (text.size() < size) text += "|3|red |12|x || words <b>and</b> more |5|words |1|end\n";
    return text;
}

struct Walked {
    std::string text;
    PaintList runs;
};

// The display text and runs of the one subtitle that the text loads as, marks coloured.
Walked load(const std::string& source) {
    SubList list;
    SubtitleFormats::Parse(source.c_str(), list, ParseOptions{FORMAT_TXT, CANDY_ALWAYS});
    Walked w;
    if (list.count() > 0) {
        const Subtitle& sub = *list.at(0);
        w.text = sub.display_text().str();
        w.runs = sub.paints().to_list();
    }
    return w;
}

std::size_t walk(const Walked& w, SrtTagsRC& writer) {
    Paint style;
    writer.clear();
    writer.newline();
    styled_text_visit_lines(w.text.c_str(), w.runs, style, writer);
    return writer.output.size();
}

double thread_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_StyledWalk(benchmark::State& state) {
    const Walked w = load(make_text(static_cast<std::size_t>(state.range(0))));
    SrtTagsRC writer;
    for (auto _ : state) benchmark::DoNotOptimize(walk(w, writer));
    state.counters["runs"] = static_cast<double>(w.runs.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * w.text.size()));
}

void BM_StyledWalkGrowth(benchmark::State& state) {
    const Walked small = load(make_text(100000));
    const Walked large = load(make_text(1000000));
    SrtTagsRC writer;
    double small_seconds = 0, large_seconds = 0;
    for (auto _ : state) {
        const double t0 = thread_seconds();
        benchmark::DoNotOptimize(walk(small, writer));
        const double t1 = thread_seconds();
        benchmark::DoNotOptimize(walk(large, writer));
        const double t2 = thread_seconds();
        small_seconds += t1 - t0;
        large_seconds += t2 - t1;
    }
    state.counters["growth"] = large_seconds / small_seconds;
    state.counters["s_1MB"] = large_seconds / static_cast<double>(state.iterations());
}

}  // namespace

BENCHMARK(BM_StyledWalk)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StyledWalkGrowth)->MinTime(2.0)->Unit(benchmark::kMillisecond);
