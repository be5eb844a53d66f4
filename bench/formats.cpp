// Loading (file to document, chain included) and saving (document to bytes) of generated
// .srt and plain-text files; 100,000 subtitles make about 6 MB. Each load is also reported as
// a ratio to a bare line-by-line reader of the same file, measured in the same iterations:
// "vs_reader" is the reader's time over the load's (1 would be as fast as the reader), the
// median over the iterations. Both are measured with a heap that keeps its pages
// (LUMO_BENCH_MALLOC=default for glibc's own, where the reader pays a fault for most of its
// pages on every iteration).
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/heap_mode.h"
#include "model/subtitle_doc.h"
#include "model/text_file_format.h"

namespace {

const bool kSteadyHeap = set_heap_mode(true);

std::string subtitle_line(int i) {
    static const char* words[] = {"*Ann: Good evening", "@Bob: where were you", "(quietly) so",
                                  "the whole night?",   "Příliš žluťoučký",     "\\*not a mark"};
    return std::string(words[i % 6]) + " " + std::to_string(i % 1000);
}

std::string make_srt(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        const int start = i * 3000;
        char timing[64];
        std::snprintf(timing, sizeof timing, "%02d:%02d:%02d,%03d --> %02d:%02d:%02d,%03d\r\n",
                      start / 3600000, start / 60000 % 60, start / 1000 % 60, start % 1000,
                      (start + 2500) / 3600000, (start + 2500) / 60000 % 60,
                      (start + 2500) / 1000 % 60, (start + 2500) % 1000);
        text += std::to_string(i + 1) + "\r\n" + timing + subtitle_line(i) + "\r\n\r\n";
    }
    return text;
}

std::string make_txt(size_t size) {
    std::string text;
    for (int i = 0; text.size() < size; ++i) {
        text += subtitle_line(i) + "\r\n" + subtitle_line(i + 3) + "\r\n\r\n";  // two lines each
        if (i % 50 == 0) text += "\r\n";  // a blank screen now and then
    }
    return text;
}

// This thread's processor time: the machine may be shared, and both sides of the ratio must
// be measured alike.
double thread_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The baseline: every line of the file read into a string of its own and kept.
std::size_t read_lines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines.size();
}

// The generated file, written once where the benchmark can read it back.
class TempFile {
public:
    explicit TempFile(const std::string& bytes) {
        char name[] = "/tmp/lumo_bench_formats_XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0) close(fd);
        path = name;
        std::ofstream(path, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    ~TempFile() { std::remove(path.c_str()); }
    std::string path;
};

void load(benchmark::State& state, const std::string& bytes, CandyMode candy) {
    const TempFile file(bytes);
    // Each iteration times the reader and then the load, back to back, so that both meet the
    // machine in the same state; the median of the iterations' ratios is the least disturbed
    // by whatever else runs. vs_reader_fastest pairs the fastest of each side instead.
    std::vector<double> ratios;
    double reader_seconds = 1e30, load_seconds = 1e30;
    for (auto _ : state) {
        const double t0 = thread_seconds();
        benchmark::DoNotOptimize(read_lines(file.path));
        const double t1 = thread_seconds();
        SubtitleDoc doc;
        const int count = doc.load_file(file.path.c_str(), ParseOptions{FORMAT_GUESS, candy});
        if (count <= 0) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(count);
        const double t2 = thread_seconds();
        reader_seconds = std::min(reader_seconds, t1 - t0);
        load_seconds = std::min(load_seconds, t2 - t1);
        ratios.push_back((t1 - t0) / (t2 - t1));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    std::sort(ratios.begin(), ratios.end());
    state.counters["vs_reader"] = ratios.empty() ? 0 : ratios[ratios.size() / 2];
    state.counters["vs_reader_fastest"] = reader_seconds / load_seconds;
    state.counters["steady_heap"] = kSteadyHeap ? 1 : 0;
}

void save(benchmark::State& state, const std::string& bytes) {
    SubtitleDoc doc;
    TextFileFormat form;
    std::string text;
    decode_text_file(bytes.data(), bytes.size(), form, text);
    doc.text_form = form;
    doc.set_from_utf8(text.c_str(), "bench", ParseOptions{FORMAT_GUESS, CANDY_AUTO});
    size_t written = 0;
    for (auto _ : state) {
        std::string out;
        if (serialize_subtitles(*doc.subs, out) < 0) state.SkipWithError("serialise failed");
        std::string encoded;
        encode_text_file(out, doc.text_form, encoded);
        written = encoded.size();
        benchmark::DoNotOptimize(encoded.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * written));
}

void BM_LoadSrt(benchmark::State& state) {
    const std::string bytes = make_srt(static_cast<int>(state.range(0)));
    state.counters["MB"] = bytes.size() / 1e6;
    load(state, bytes, static_cast<CandyMode>(state.range(1)));
}

void BM_LoadTxt(benchmark::State& state) {
    const std::string bytes = make_txt(make_srt(static_cast<int>(state.range(0))).size());
    state.counters["MB"] = bytes.size() / 1e6;
    load(state, bytes, static_cast<CandyMode>(state.range(1)));
}

void BM_SaveSrt(benchmark::State& state) {
    save(state, make_srt(static_cast<int>(state.range(0))));
}

void BM_SaveTxt(benchmark::State& state) {
    save(state, make_txt(make_srt(static_cast<int>(state.range(0))).size()));
}

}  // namespace

// Second argument: the candy mode (0 off, 2 auto: detection pass plus colouring).
BENCHMARK(BM_LoadSrt)
    ->ArgsProduct({{10000, 100000}, {CANDY_OFF, CANDY_AUTO}})
    ->MinTime(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTxt)
    ->ArgsProduct({{10000, 100000}, {CANDY_OFF, CANDY_AUTO}})
    ->MinTime(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveSrt)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveTxt)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
