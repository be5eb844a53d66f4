// The content hash over about 6 MB of subtitle text in its saved form, against the first
// byte-at-a-time hasher measured in the same iterations: "vs_reference" is the reference's
// time over the new one's (2 would be twice as fast), each the fastest of its iterations.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <string>
#include <vector>

#include "model/content_hash.h"
#include "model/srt_format.h"
#include "model/text_sink.h"
#include "tests/model/reference_content_hash.h"

namespace {

// This thread's processor time: the machine may be shared.
double thread_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Records the pieces a writer puts, to be put again into either hasher.
class PieceRecorder final : public TextSink {
public:
    void put(const char* bytes, std::size_t length) override {
        text.append(bytes, length);
        lengths.push_back(length);
    }
    std::string text;
    std::vector<std::size_t> lengths;
};

// 100,000 subtitles written as .srt blocks, about 6 MB.
const PieceRecorder& srt_pieces() {
    static const PieceRecorder recorder = [] {
        static const char* words[] = {"*Ann: Good evening", "@Bob: where were you",
                                      "(quietly) so",       "the whole night?",
                                      "Příliš žluťoučký",   "\\*not a mark"};
        PieceRecorder out;
        SrtBlockWriter writer;
        for (int i = 0; i < 100000; ++i) {
            const std::string text = std::string(words[i % 6]) + " " + std::to_string(i % 1000) +
                                     "\n" + words[(i + 3) % 6];
            writer.put(out, text.data(), text.size(), i * 3000, 2500);
        }
        return out;
    }();
    return recorder;
}

template <typename Hasher>
uint32_t hash_pieces(const PieceRecorder& pieces, bool whole) {
    Hasher hasher;
    if (whole) {
        hasher.put(pieces.text.data(), pieces.text.size());
    } else {
        const char* p = pieces.text.data();
        for (const std::size_t length : pieces.lengths) {
            hasher.put(p, length);
            p += length;
        }
    }
    unsigned char out[4];
    hasher.finish(out);
    return static_cast<uint32_t>(out[0]) | static_cast<uint32_t>(out[1]) << 8 |
           static_cast<uint32_t>(out[2]) << 16 | static_cast<uint32_t>(out[3]) << 24;
}

void compare(benchmark::State& state, bool whole) {
    const PieceRecorder& pieces = srt_pieces();
    double reference_seconds = 1e30, new_seconds = 1e30;
    for (auto _ : state) {
        const double t0 = thread_seconds();
        const uint32_t expected = hash_pieces<reference::ContentHasher>(pieces, whole);
        const double t1 = thread_seconds();
        const uint32_t got = hash_pieces<ContentHasher>(pieces, whole);
        const double t2 = thread_seconds();
        if (got != expected) state.SkipWithError("the hashes differ");
        benchmark::DoNotOptimize(got);
        reference_seconds = std::min(reference_seconds, t1 - t0);
        new_seconds = std::min(new_seconds, t2 - t1);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * pieces.text.size()));
    state.counters["MB"] = static_cast<double>(pieces.text.size()) / 1e6;
    state.counters["vs_reference"] = reference_seconds / new_seconds;
    state.counters["new_GBps"] = static_cast<double>(pieces.text.size()) / new_seconds / 1e9;
}

// The whole text in one piece.
void BM_HashWhole(benchmark::State& state) {
    compare(state, true);
}
// The pieces an .srt writer puts: a blank line, a header, the text and its line end.
void BM_HashSrtPieces(benchmark::State& state) {
    compare(state, false);
}

// Each path of the state's step over the whole text, against the AVX2 path measured in the
// same iterations: "vs_avx2" is its time over this path's.
void BM_HashPath(benchmark::State& state) {
    const auto path = static_cast<ContentHashPath>(state.range(0));
    if (!content_hash_path_available(path) || !content_hash_path_available(ContentHashPath::AVX2)) {
        state.SkipWithError("this processor lacks the path");
        return;
    }
    const std::string& text = srt_pieces().text;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    double avx2_seconds = 1e30, path_seconds = 1e30;
    for (auto _ : state) {
        ContentHashState avx2, got;
        const double t0 = thread_seconds();
        content_hash_add_by(ContentHashPath::AVX2, avx2, bytes, text.size());
        const double t1 = thread_seconds();
        content_hash_add_by(path, got, bytes, text.size());
        const double t2 = thread_seconds();
        unsigned char expected[4], out[4];
        avx2.finish(expected);
        got.finish(out);
        if (!std::equal(out, out + 4, expected)) state.SkipWithError("the hashes differ");
        benchmark::DoNotOptimize(out);
        avx2_seconds = std::min(avx2_seconds, t1 - t0);
        path_seconds = std::min(path_seconds, t2 - t1);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["vs_avx2"] = avx2_seconds / path_seconds;
    state.counters["GBps"] = static_cast<double>(text.size()) / path_seconds / 1e9;
}

}  // namespace

BENCHMARK(BM_HashPath)
    ->ArgName("path")
    ->Arg(static_cast<int>(ContentHashPath::BYTEWISE))
    ->Arg(static_cast<int>(ContentHashPath::AVX2))
    ->Arg(static_cast<int>(ContentHashPath::AVX512))
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HashWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HashSrtPieces)->Unit(benchmark::kMillisecond);
