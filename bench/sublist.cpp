// Building, walking, searching and shifting a long subtitle list must grow linearly with its
// length: compare the times for 10,000 and 100,000 subtitles.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "model/sub_list.h"

namespace {

SubList build(int n) {
    SubList list;
    list.flags = LIST_TIMED;
    for (int i = 0; i < n; ++i) {
        Subtitle s;
        s.open().source_text = "Subtitle number " + std::to_string(i) + "\nsecond line";
        s.open().display_text = s.source_text();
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
        for (int i = 0; i < n; ++i)
            sum += static_cast<long long>(list.at(i)->display_text().size());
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

// A jump to a random index, as the controller's show_at makes for a click in the list, a search
// hit or another venue's show: the list's index look-up that it uses.
std::vector<int> random_indexes(int n) {
    std::mt19937 random(17);
    std::uniform_int_distribution<int> pick(0, n - 1);
    std::vector<int> indexes(4096);
    for (int& i : indexes) i = pick(random);
    return indexes;
}

// Nanoseconds per jump, over rounds of the same random indexes for at least 50 ms.
double jump_time(SubList& list, const std::vector<int>& indexes) {
    long long sum = 0;
    long long jumps = 0;
    const auto t0 = std::chrono::steady_clock::now();
    std::chrono::duration<double, std::nano> spent(0);
    do {
        for (int i : indexes) sum += reinterpret_cast<std::intptr_t>(list.at(i));
        jumps += static_cast<long long>(indexes.size());
        spent = std::chrono::steady_clock::now() - t0;
    } while (spent < std::chrono::milliseconds(50));
    benchmark::DoNotOptimize(sum);
    return spent.count() / static_cast<double>(jumps);
}

void BM_SubListJump(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    SubList list = build(n);
    const std::vector<int> indexes = random_indexes(n);
    size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(list.at(indexes[k]));
        k = (k + 1) % indexes.size();
    }
}
BENCHMARK(BM_SubListJump)->Arg(1000)->Arg(100000);

// The ratio of a jump at 100,000 subtitles to one at 1,000, both measured here; the target
// is at most 2.
void BM_SubListJumpRatio(benchmark::State& state) {
    SubList small = build(1000);
    SubList large = build(100000);
    const std::vector<int> small_indexes = random_indexes(1000);
    const std::vector<int> large_indexes = random_indexes(100000);
    double small_ns = 0, large_ns = 0;
    for (auto _ : state) {
        small_ns = jump_time(small, small_indexes);
        large_ns = jump_time(large, large_indexes);
    }
    state.counters["ns_at_1000"] = small_ns;
    state.counters["ns_at_100000"] = large_ns;
    state.counters["ratio"] = large_ns / small_ns;
    state.counters["ok"] = large_ns <= 2 * small_ns ? 1 : 0;
}
BENCHMARK(BM_SubListJumpRatio)->Iterations(3);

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
