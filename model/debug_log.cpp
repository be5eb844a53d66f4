/*
 * Formats each diagnostic line into a fixed stack buffer and writes it to standard error under the
 * stream's lock, after the level's tag and the local time; one process-wide atomic flag silences
 * every line. LogLimiter keeps a fixed table of kinds keyed by format address and label. Decide
 * and TakeLeftOut change that table under its mutex and return counts. Admit and WriteLeftOut read
 * the clock before them and log after them, so nothing is written while the mutex is held.
 */
#include "model/debug_log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>

namespace {
// Relaxed order is enough because the flag guards no other data; a thread may just see a change a
// little late.
std::atomic<bool> quiet_log{false};
}

void set_debug_log_quiet(bool quiet) {
    quiet_log.store(quiet, std::memory_order_relaxed);
}

bool debug_log_quiet() {
    return quiet_log.load(std::memory_order_relaxed);
}

const char* debug_log_tag(int level) {
    switch (level) {
        case DBG_NET:
            return "N";
        case DBG_STATE:
            return "R";
        case DBG_FILE:
            return "F";
        case DBG_COLOR:
            return "C";
        case DBG_HTTP:
            return "H";
        case DBG_TUNNEL:
            return "O";
        case DBG_WINDOW:
            return "G";
        case DBG_ODD:
            return " ";
        default:
            return "";
    }
}

void debug_log(const char* label, int level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    debug_log_v(label, level, format, args);
    va_end(args);
}

void debug_log_v(const char* label, int level, const char* format, va_list args) {
    // A quiet log returns before the clock or the formatter is touched.
    if (!format || quiet_log.load(std::memory_order_relaxed)) return;
    const char* tag = debug_log_tag(level);

    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);  // reentrant: callers sit on several threads

    char message[DEBUG_LOG_BUFFER];
    int count = std::vsnprintf(message, sizeof message, format, args);
    message[sizeof message - 1] = '\0';
    // A negative count means formatting failed and the buffer's contents are unspecified, so an
    // empty message is written instead.
    if (count < 0) message[0] = '\0';

    // The warning line and the message line stay together; the stream lock is the only lock.
    flockfile(stderr);
    // A message of exactly the buffer size also loses its last byte (usually its line end),
    // so it is announced as well.
    if (static_cast<unsigned>(count) >= static_cast<unsigned>(DEBUG_LOG_BUFFER)) {
        std::fprintf(stderr,
                     "LUMO DEBUG WARNING: msg buffer overflow, truncating output. (max size: %ld < "
                     "string size: %d\n",
                     static_cast<long>(DEBUG_LOG_BUFFER), count);
    }
    // tm_year counts from 1900 and tm_mon from 0, hence the offsets; the year is printed as its
    // distance from 2000.
    std::fprintf(stderr, "%s: %02i-%02i-%02i %02i:%02i:%02i (%s) %s", tag,
                 local.tm_year + 1900 - 2000, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                 local.tm_min, local.tm_sec, label ? label : "", message);
    // Flushed before the unlock so that each line leaves whole before another thread writes.
    std::fflush(stderr);
    funlockfile(stderr);
}

// ---- LogLimiter

namespace {

// Takes the count as unsigned long; every caller casts the 32-bit count to match.
const char* const LEFT_OUT_LINE = "(%lu more such lines left out)\n";

// strncpy leaves no terminator when the label fills the room, so the last byte is set by hand; a
// null label is kept as empty.
void copy_label(char* to, const char* label) {
    std::strncpy(to, label ? label : "", LogLimiter::LABEL_ROOM - 1);
    to[LogLimiter::LABEL_ROOM - 1] = '\0';
}

// Only the kept prefix is compared, so labels that agree in their first LABEL_ROOM - 1 bytes are
// one kind.
bool same_label(const char* kept, const char* label) {
    return std::strncmp(kept, label ? label : "", LogLimiter::LABEL_ROOM - 1) == 0;
}

}  // namespace

LogLimiter::LogLimiter(Clock clock, int perWindow, std::int64_t windowMs)
    : clock_(std::move(clock)), perWindow_(perWindow), windowMs_(windowMs) {}

// Example with windowMs 1000 and start 5000: now 5999 gives 999 and the window is open; now 6000
// gives 1000 and it is over.
bool LogLimiter::windowOver(const Kind& k, std::int64_t now) const {
    if (now < k.windowStart) return true;
    // Unsigned, the difference of any two readings is exact.
    const std::uint64_t passed =
        static_cast<std::uint64_t>(now) - static_cast<std::uint64_t>(k.windowStart);
    return passed >= static_cast<std::uint64_t>(windowMs_);
}

// The loop goes on past a spare place in case a later place already holds this kind. Once the
// shared last place is claimed, every later kind without a place gets it, keeping the first
// claimer's label and level.
LogLimiter::Kind* LogLimiter::find(const char* label, int level, const char* format,
                                   std::int64_t now) {
    Kind* spare = nullptr;
    for (int i = 0; i < KINDS; ++i) {
        Kind& k = kinds_[i];
        if (!k.format) {
            if (!spare) spare = &k;
            continue;
        }
        if (k.format == format && same_label(k.label, label)) return &k;
        // A kind whose window is over with nothing left out holds nothing worth keeping.
        if (!spare && k.leftOut == 0 && windowOver(k, now)) spare = &k;
    }
    if (!spare) {
        Kind& shared = kinds_[KINDS];
        if (shared.format) return &shared;
        spare = &shared;
    }
    spare->format = format;
    copy_label(spare->label, label);
    spare->level = level;
    spare->windowStart = now;
    spare->written = 0;
    spare->leftOut = 0;
    return spare;
}

// Example with perWindow 5: the sixth line in one window is refused and leftOut becomes 1. The
// first line after the window ends gets that 1 back and is written. The count stops at the 32-bit
// maximum.
LogLimiter::Verdict LogLimiter::Decide(const char* label, int level, const char* format,
                                       std::int64_t now) {
    std::lock_guard<std::mutex> hold(mutex_);
    Kind* k = find(label, level, format, now);
    Verdict verdict{true, 0};
    if (windowOver(*k, now)) {
        verdict.leftOut = k->leftOut;
        k->windowStart = now;
        k->written = 0;
        k->leftOut = 0;
    }
    if (k->written < perWindow_) {
        ++k->written;
    } else {
        verdict.write = false;
        if (k->leftOut < 0xFFFFFFFFu) ++k->leftOut;
    }
    return verdict;
}

// Zeroing each count it copies out means a count is handed out only once.
int LogLimiter::TakeLeftOut(std::int64_t now, bool all, LeftOut* out) {
    std::lock_guard<std::mutex> hold(mutex_);
    int n = 0;
    for (Kind& k : kinds_) {
        if (!k.format || k.leftOut == 0 || (!all && !windowOver(k, now))) continue;
        std::memcpy(out[n].label, k.label, LABEL_ROOM);
        out[n].level = k.level;
        out[n].count = k.leftOut;
        ++n;
        k.leftOut = 0;
    }
    return n;
}

// The clock is read before Decide takes the mutex, and the count is logged after it returns.
bool LogLimiter::Admit(const char* label, int level, const char* format) {
    const Verdict verdict = Decide(label, level, format, clock_());
    if (verdict.leftOut)
        debug_log(label, level, LEFT_OUT_LINE, static_cast<unsigned long>(verdict.leftOut));
    return verdict.write;
}

void LogLimiter::WriteLeftOut(bool all) {
    LeftOut due[KINDS + 1];
    // Everything is due when all is set: the clock (perhaps going away) is not read then.
    const int n = TakeLeftOut(all ? 0 : clock_(), all, due);
    for (int i = 0; i < n; ++i)
        debug_log(due[i].label, due[i].level, LEFT_OUT_LINE,
                  static_cast<unsigned long>(due[i].count));
}

void debug_log_limited(LogLimiter* limiter, const char* label, int level, const char* format, ...) {
    // A refused line returns before its arguments are formatted; with no limiter, every line is
    // written.
    if (limiter && !limiter->Admit(label, level, format)) return;
    va_list args;
    va_start(args, format);
    debug_log_v(label, level, format, args);
    va_end(args);
}
