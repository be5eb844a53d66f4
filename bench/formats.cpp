// Loading (bytes to document, chain included) and saving (document to bytes) of generated
// .srt and plain-text files; 100,000 subtitles make about 6 MB.
#include <benchmark/benchmark.h>

#include <string>

#include "model/subtitle_doc.h"
#include "model/text_file_format.h"

namespace {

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

void load(benchmark::State& state, const std::string& bytes, CandyMode candy) {
    for (auto _ : state) {
        SubtitleDoc doc;
        TextFileFormat form;
        std::string text;
        decode_text_file(bytes.data(), bytes.size(), form, text);
        doc.text_form = form;
        const int count =
            doc.set_from_utf8(text.c_str(), "bench", ParseOptions{FORMAT_GUESS, candy});
        if (count <= 0) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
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
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTxt)
    ->ArgsProduct({{10000, 100000}, {CANDY_OFF, CANDY_AUTO}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveSrt)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveTxt)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
