// Building, walking, searching and shifting a long subtitle list must grow linearly with its
// length: compare the times for 10,000 and 100,000 subtitles.
#include <benchmark/benchmark.h>

#include <string>

#include "model/sub_list.h"

namespace {

SubList build(int n) {
    SubList list;
    list.flags = LIST_TIMED;
    for (int i = 0; i < n; ++i) {
        Subtitle s;
        s.source_text = "Subtitle number " + std::to_string(i) + "\nsecond line";
        s.display_text = s.source_text;
        s.start = i * 1000;
        s.duration = 1500;
        s.flags = (i % 97 == 0) ? SUB_MARKED : 0;
        list.append(std::move(s));
    }
    return list;
}

// Everything together, the list built anew each time.
void BM_SubListAll(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        SubList list = build(n);
        long long sum = 0;
        for (int i = 0; i < n; ++i) sum += static_cast<long long>(list.at(i)->display_text.size());
        for (int i = n - 1; i >= 0; --i) sum += list.at(i)->duration;
        for (int i = list.find_marked(-1, true); i != -1; i = list.find_marked(i, true)) ++sum;
        sum += list.find_text("NOT THERE", -1, true);
        sum += list.shift_times(0, -1, 250);
        sum += list.cap_overlaps();
        benchmark::DoNotOptimize(sum);
    }
    state.SetComplexityN(n);
}

void BM_SubListBuild(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        SubList list = build(n);
        benchmark::DoNotOptimize(list.count());
    }
    state.SetComplexityN(n);
}

// Forward and backward by index, as the list view and the players step.
void BM_SubListWalk(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    SubList list = build(n);
    for (auto _ : state) {
        long long sum = 0;
        for (int i = 0; i < n; ++i) sum += list.at(i)->start;
        for (int i = n - 1; i >= 0; --i) sum += list.at(i)->duration;
        benchmark::DoNotOptimize(sum);
    }
    state.SetComplexityN(n);
}

void BM_SubListSearch(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    SubList list = build(n);
    for (auto _ : state) {
        int found = list.find_text("NOT THERE", -1, true);
        for (int i = list.find_marked(n, false); i != -1; i = list.find_marked(i, false)) ++found;
        benchmark::DoNotOptimize(found);
    }
    state.SetComplexityN(n);
}

void BM_SubListShift(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    SubList list = build(n);
    int sign = 1;
    for (auto _ : state) {
        int changed = list.shift_times(0, -1, sign * 250);
        changed += list.cap_overlaps();
        sign = -sign;
        benchmark::DoNotOptimize(changed);
    }
    state.SetComplexityN(n);
}

#define LUMO_SIZES(b)                   \
    BENCHMARK(b)                        \
        ->Arg(10000)                    \
        ->Arg(100000)                   \
        ->Arg(1000000)                  \
        ->Unit(benchmark::kMillisecond) \
        ->Complexity(benchmark::oN)

LUMO_SIZES(BM_SubListAll);
LUMO_SIZES(BM_SubListBuild);
LUMO_SIZES(BM_SubListWalk);
LUMO_SIZES(BM_SubListSearch);
LUMO_SIZES(BM_SubListShift);

}  // namespace
