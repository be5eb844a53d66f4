// Memory of subtitle documents, as ratios to the size of the file they came from:
// - a held document of 100,000 subtitles (.txt and .srt), and the peak while it loads, from
//   every heap allocation of this program (malloc and friends are counted below) and the
//   chunks of the subtitles' text slab;
// - the batch conversion (`lumoquill --to-srt-tags`) of a 100,000-subtitle .srt: the program's
//   peak resident size less its peak on a one-subtitle file (its start-up size).
// Counters: x_file is bytes per byte of the file; the targets are held_x_file <= 4 and
// batch_x_file <= 4 (ok = 1 when met).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "model/subtitle_doc.h"
#include "model/text_slab.h"

extern "C" {
void* __libc_malloc(size_t);
void __libc_free(void*);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
}

namespace {

std::atomic<long long> g_now{0};
std::atomic<long long> g_peak{0};

void count_in(void* p) {
    if (!p) return;
    const long long now =
        g_now.fetch_add(static_cast<long long>(malloc_usable_size(p))) + malloc_usable_size(p);
    long long peak = g_peak.load();
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
}

void count_out(void* p) {
    if (p) g_now.fetch_sub(static_cast<long long>(malloc_usable_size(p)));
}

}  // namespace

// Every heap allocation of the program, C++ included (operator new calls malloc).
extern "C" {
void* malloc(size_t n) {
    void* p = __libc_malloc(n);
    count_in(p);
    return p;
}
void free(void* p) {
    count_out(p);
    __libc_free(p);
}
void* calloc(size_t n, size_t size) {
    void* p = __libc_calloc(n, size);
    count_in(p);
    return p;
}
void* realloc(void* old, size_t n) {
    count_out(old);
    void* p = __libc_realloc(old, n);
    if (p) {
        count_in(p);
    } else if (old && n) {
        count_in(old);  // the old block stays
    }
    return p;
}
void* memalign(size_t alignment, size_t n) {
    void* p = __libc_memalign(alignment, n);
    count_in(p);
    return p;
}
void* aligned_alloc(size_t alignment, size_t n) {
    return memalign(alignment, n);
}
int posix_memalign(void** out, size_t alignment, size_t n) {
    *out = memalign(alignment, n);
    return *out ? 0 : ENOMEM;
}
}

namespace {

constexpr int SUBTITLES = 100000;

// Short subtitles of two lines of about twenty characters, each with a speaker mark or a
// bracket: the heaviest case per byte of file.
std::string short_text(int i) {
    static const char* const starts[] = {"*Ann: Good evening", "@Bob: so late", "(quietly) so",
                                         "-Eve: the whole night?"};
    return std::string(starts[i % 4]) + " " + std::to_string(i % 997) + "\n" + starts[(i + 1) % 4] +
           " " + std::to_string(i % 89);
}

// Words of a show: short and long lines, speaker marks, a colour now and then.
std::string show_text(int i) {
    static const char* const lines[] = {
        "*Ann: Good evening.",
        "@Bob: Where were you the whole night?",
        "I waited by the window until the lamps went out, one after another.",
        "(quietly) So did I.",
        "+Choir: Příliš žluťoučký kůň úpěl ďábelské ódy!",
        "Yes.",
        "-Count: Nobody leaves this house before the clock strikes twelve,",
        "and nobody speaks of it afterwards.",
    };
    std::string text = lines[i % 8];
    if (i % 3 == 0) {
        text += '\n';
        text += lines[(i * 7 + 3) % 8];
    }
    return text;
}

std::string subtitle_text(int i, bool short_lines) {
    return short_lines ? short_text(i) : show_text(i);
}

// The subtitle's lines in the file's line ends, and the blank line that ends it.
void append_block(std::string& out, const std::string& text, const char* newline) {
    for (char c : text) {
        if (c == '\n') {
            out += newline;
        } else {
            out += c;
        }
    }
    out += newline;
    out += newline;
}

std::string make_txt(int count, const char* newline, bool short_lines) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        append_block(out, subtitle_text(i, short_lines), newline);
    }
    return out;
}

std::string make_srt(int count, const char* newline, bool short_lines) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        const int start = i * 3000;
        const int end = start + 2500;
        char block[96];
        std::snprintf(block, sizeof block, "%d%s%02d:%02d:%02d,%03d --> %02d:%02d:%02d,%03d%s",
                      i + 1, newline, start / 3600000, start / 60000 % 60, start / 1000 % 60,
                      start % 1000, end / 3600000, end / 60000 % 60, end / 1000 % 60, end % 1000,
                      newline);
        out += block;
        append_block(out, subtitle_text(i, short_lines), newline);
    }
    return out;
}

// A folder of its own for the files of one run.
const std::string& work_dir() {
    static std::string dir = [] {
        char name[] = "/tmp/lumo-bench-memory-XXXXXX";
        const char* made = mkdtemp(name);
        return std::string(made ? made : "/tmp");
    }();
    return dir;
}

std::string write_file(const std::string& name, const std::string& bytes) {
    const std::string path = work_dir() + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return path;
}

void held_document(benchmark::State& state, const std::string& bytes, const char* name,
                   CandyMode candy) {
    const std::string path = write_file(name, bytes);
    long long held = 0, peak = 0;
    int count = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const long long before = g_now.load();
        const long long slab_before = static_cast<long long>(TextSlab::bytes_in_use());
        g_peak.store(before);
        TextSlab::reset_peak();
        SubtitleDoc* doc = new SubtitleDoc;
        count = doc->load_file(path.c_str(), ParseOptions{FORMAT_GUESS, candy});
        // The texts' chunks count whole, as held; the two peaks are added, which may only
        // overstate the peak.
        const long long slab_held = static_cast<long long>(TextSlab::bytes_in_use()) - slab_before;
        const long long slab_peak =
            static_cast<long long>(TextSlab::peak_bytes_in_use()) - slab_before;
        held = g_now.load() - before + slab_held;
        peak = g_peak.load() - before + slab_peak;
        delete doc;
    }
    if (count != SUBTITLES) state.SkipWithError("load failed");
    const double size = static_cast<double>(bytes.size());
    state.counters["file_MB"] = size / 1e6;
    state.counters["held_MB"] = held / 1e6;
    state.counters["held_B_per_sub"] = static_cast<double>(held) / SUBTITLES;
    state.counters["held_x_file"] = held / size;
    state.counters["load_peak_x_file"] = peak / size;
    state.counters["ok"] = held <= 4 * size ? 1 : 0;
}

void BM_HeldTxt(benchmark::State& state) {
    held_document(state, make_txt(SUBTITLES, state.range(0) ? "\r\n" : "\n", state.range(2)),
                  "held.txt", static_cast<CandyMode>(state.range(1)));
}

void BM_HeldSrt(benchmark::State& state) {
    held_document(state, make_srt(SUBTITLES, state.range(0) ? "\r\n" : "\n", state.range(2)),
                  "held.srt", static_cast<CandyMode>(state.range(1)));
}

// Peak resident size in bytes of `lumoquill --to-srt-tags input`, with a throw-away home
// and no display; -1 when it could not be run. A child's peak starts from its parent's size at
// the fork, so GNU time, small itself, runs the program and reports its peak.
long long batch_peak_rss(const std::string& input) {
    const char* const time_program = "/usr/bin/time";
    if (access(time_program, X_OK) != 0) return -1;
    const std::string home = work_dir() + "/home";
    mkdir(home.c_str(), 0700);
    const std::string output = work_dir() + "/converted.srt";
    const std::string report = work_dir() + "/rss.txt";
    // Another build of the program may be compared through LUMO_BENCH_PROGRAM.
    const char* program = std::getenv("LUMO_BENCH_PROGRAM");
    if (!program) program = LUMO_PROGRAM;
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        setenv("HOME", home.c_str(), 1);
        unsetenv("DISPLAY");
        if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(126);
        execl(time_program, time_program, "-f", "%M", "-o", report.c_str(), program,
              "--to-srt-tags", input.c_str(), "--output-file", output.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    struct stat st;
    if (stat(output.c_str(), &st) != 0 || st.st_size == 0) return -1;
    unlink(output.c_str());
    long long kilobytes = -1;
    if (FILE* f = std::fopen(report.c_str(), "r")) {
        if (std::fscanf(f, "%lld", &kilobytes) != 1) kilobytes = -1;
        std::fclose(f);
    }
    return kilobytes < 0 ? -1 : kilobytes * 1024;
}

void BM_BatchConversion(benchmark::State& state) {
    const std::string big = make_srt(SUBTITLES, state.range(0) ? "\r\n" : "\n", state.range(1));
    const std::string big_path = write_file("batch.srt", big);
    const std::string tiny_path = write_file("tiny.srt", make_srt(1, "\n", false));
    long long start_up = 0, peak = 0;
    for (auto _ : state) {
        start_up = batch_peak_rss(tiny_path);
        peak = batch_peak_rss(big_path);
    }
    if (start_up < 0 || peak < 0) {
        state.SkipWithError("the conversion did not run (GNU time runs it: /usr/bin/time)");
        return;
    }
    const double size = static_cast<double>(big.size());
    state.counters["file_MB"] = size / 1e6;
    state.counters["start_up_MB"] = start_up / 1e6;
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["batch_x_file"] = (peak - start_up) / size;
    state.counters["ok"] = peak - start_up <= 4 * size ? 1 : 0;
}

}  // namespace

// Arguments: line ends (0 "\n", 1 "\r\n"), the candy mode (0 off, 2 auto) and the subtitles
// (0 lines of a show, 1 short lines).
BENCHMARK(BM_HeldTxt)
    ->ArgsProduct({{0, 1}, {CANDY_OFF, CANDY_AUTO}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_HeldSrt)
    ->ArgsProduct({{0, 1}, {CANDY_OFF, CANDY_AUTO}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
// Arguments: line ends and subtitles as above.
BENCHMARK(BM_BatchConversion)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
