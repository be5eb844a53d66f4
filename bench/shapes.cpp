// One subtitle of each shape of marked-up text at 10 KB, 100 KB and 1 MB through the reader
// and the whole chain, candy colouring on. A plain-text file without blank lines is one
// subtitle, so a stage that is not linear in one subtitle's length freezes a load.
// BM_ShapeGrowth reports, per shape, the time for 1 MB over the time for 100 KB (at most 12
// for a linear chain) and the seconds for 1 MB, both in processor time.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <time.h>

#include <cstdlib>
#include <string>

#include "bench/heap_mode.h"
#include "model/sub_list.h"
#include "model/subtitle_formats.h"

namespace {

// The figures are those of the default heap, as the program runs. LUMO_BENCH_MALLOC=steady
// shows them with a heap that keeps its blocks, for comparison: what then remains of the growth
// is the chain's, not the allocator's.
const bool kSteadyHeap = set_heap_mode(false);

struct Shape {
    const char* name;
    const char* piece;  // repeated, with a line end after about every 60 bytes
};

const Shape kShapes[] = {
    {"plain", "the night went on and on "},
    {"tags", "<i>a</i> <b>bold</b> <font color=red>x</font> "},
    {"marks", "Yes. *Ann: hi! @Bob: ok? +Eve: no. "},
    {"hidden", "{aside} text "},
    {"colours", "|3|red |12|x || "},
    {"brackets", "(laughs) [note] text "},
    {"backslashes", "a\\\\b \\* \\<b> \\\\\\( "},
    {"parts", "part\n===\n"},
};

std::string make_text(const Shape& shape, std::size_t size) {
    std::string text;
    text.reserve(size + 64);
    std::size_t line = 0;
    while (text.size() < size) {
        text += shape.piece;
        line += std::char_traits<char>::length(shape.piece);
        if (line >= 60) {
            text += '\n';
            line = 0;
        }
    }
    return text;
}

// This thread's processor time: the machine is shared, and the ratio must not depend on how
// busy the other cores are.
double thread_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

int load(const std::string& text) {
    SubList list;
    SubtitleFormats::Parse(text.c_str(), list, ParseOptions{FORMAT_TXT, CANDY_ALWAYS});
    return list.count();
}

void BM_Shape(benchmark::State& state) {
    const Shape& shape = kShapes[state.range(0)];
    const std::string text = make_text(shape, static_cast<std::size_t>(state.range(1)));
    state.SetLabel(shape.name);
    for (auto _ : state) benchmark::DoNotOptimize(load(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_ShapeGrowth(benchmark::State& state) {
    const Shape& shape = kShapes[state.range(0)];
    const std::string small = make_text(shape, 100000);
    const std::string large = make_text(shape, 1000000);
    state.SetLabel(shape.name);
    double small_seconds = 0, large_seconds = 0;
    for (auto _ : state) {
        const double t0 = thread_seconds();
        benchmark::DoNotOptimize(load(small));
        const double t1 = thread_seconds();
        benchmark::DoNotOptimize(load(large));
        const double t2 = thread_seconds();
        small_seconds += t1 - t0;
        large_seconds += t2 - t1;
    }
    state.counters["growth"] = large_seconds / small_seconds;
    state.counters["s_1MB"] = large_seconds / static_cast<double>(state.iterations());
    state.counters["steady_heap"] = kSteadyHeap ? 1 : 0;
}

constexpr int kShapeCount = static_cast<int>(sizeof kShapes / sizeof kShapes[0]);

}  // namespace

BENCHMARK(BM_Shape)
    ->ArgsProduct({benchmark::CreateDenseRange(0, kShapeCount - 1, 1), {10000, 100000, 1000000}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShapeGrowth)
    ->DenseRange(0, kShapeCount - 1)
    ->MinTime(2.0)
    ->Unit(benchmark::kMillisecond);
