// The diagnostic log: one line to the standard error stream, from any thread; and a limit on
// lines of one kind for code that logs what strangers send.
//
// Threads: any thread may log and any thread may use a LogLimiter. debug_log takes no lock but
// the stream's own; a LogLimiter has one mutex, the last lock of every thread: nothing is
// called while it is held (its clock is read before, its lines are written after).
#pragma once

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <mutex>

// Level bits; each picks the one-character tag that starts the line. Levels never filter.
constexpr int DBG_NET = 1;       // "N": network protocol and client, tunnel timer
constexpr int DBG_STATE = 2;     // "R": widget and subtitle-list state errors
constexpr int DBG_FILE = 4;      // "F": subtitle readers and document parsing
constexpr int DBG_COLOR = 8;     // "C": colour handling
constexpr int DBG_HTTP = 32;     // "H": HTTP client
constexpr int DBG_TUNNEL = 64;   // "O": local datagram endpoint and tunnel
constexpr int DBG_WINDOW = 256;  // "G": window and screen placement
constexpr int DBG_ODD = 16384;   // " ": placeholders and states that should not occur

// Size of the message buffer; a message keeps at most DEBUG_LOG_BUFFER - 1 bytes.
constexpr int DEBUG_LOG_BUFFER = 4096;

// Writes "TAG: YY-MM-DD hh:mm:ss (label) message" and flushes. The format supplies its own
// "\n". A null format writes nothing. Allocates nothing.
void debug_log(const char* label, int level, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void debug_log_v(const char* label, int level, const char* format, va_list args)
    __attribute__((format(printf, 3, 0)));

// Silences (true) or restores (false) every line of the log, from any thread. Off by default;
// the fuzz targets switch it on so that their time goes to the code under test.
void set_debug_log_quiet(bool quiet);
bool debug_log_quiet();

// The tag of a level: "N", "R", "F", "C", "H", "O", "G", " ", or "" for any other value.
const char* debug_log_tag(int level);

// Holds each kind of line (one call site: its label and its format, a string literal whose
// address names it) to a few lines a window: the first perWindow lines of a kind in a window
// are written, the rest of that window are left out and counted, and the count is written once
// the window is over, as "(N more such lines left out)" under the kind's label and level.
// Meant for lines that a peer can cause at will (refused datagrams); every other line goes
// straight to debug_log. Memory is fixed: KINDS kinds at a time; a new kind takes the place of
// one whose window is over with nothing left out, and when there is none, the kinds beyond
// share one more place (and one count).
class LogLimiter {
public:
    // Milliseconds on any scale; a reading earlier than the window's start ends the window.
    typedef std::function<std::int64_t()> Clock;

    static constexpr int KINDS = 32;
    static constexpr int LABEL_ROOM = 128;  // a longer label is kept cut (and compared cut)

    explicit LogLimiter(Clock clock, int perWindow = 5, std::int64_t windowMs = 1000);
    LogLimiter(const LogLimiter&) = delete;
    LogLimiter& operator=(const LogLimiter&) = delete;

    struct Verdict {
        bool write;             // this line may be written
        std::uint32_t leftOut;  // lines of its kind left out before it, to be told first
    };
    // The decision for one line of a kind at now (the clock is not read).
    Verdict Decide(const char* label, int level, const char* format, std::int64_t now);

    struct LeftOut {
        char label[LABEL_ROOM];
        int level;
        std::uint32_t count;
    };
    // The counts of the kinds whose window is over by now (all of them when all is set), each
    // handed out once; at most KINDS + 1 are written to out. Returns how many.
    int TakeLeftOut(std::int64_t now, bool all, LeftOut* out);

    // At the clock's now: writes the count that is due before this line, and answers whether
    // the line itself may be written.
    bool Admit(const char* label, int level, const char* format);
    // At the clock's now: writes the counts that are due; with all, every count still held,
    // without reading the clock.
    void WriteLeftOut(bool all = false);

private:
    struct Kind {
        const char* format = nullptr;  // null: the place is free
        char label[LABEL_ROOM] = {};
        int level = 0;
        std::int64_t windowStart = 0;
        int written = 0;            // lines written in this window
        std::uint32_t leftOut = 0;  // lines left out in this window
    };
    bool windowOver(const Kind& k, std::int64_t now) const;
    Kind* find(const char* label, int level, const char* format, std::int64_t now);

    Clock clock_;
    const int perWindow_;
    const std::int64_t windowMs_;
    std::mutex mutex_;
    Kind kinds_[KINDS + 1];  // the last one is shared by the kinds that find no place
};

// A line through a limiter: debug_log when the limiter admits it (or there is none). Callers
// whose arguments cost something to build ask LogLimiter::Admit first instead.
void debug_log_limited(LogLimiter* limiter, const char* label, int level, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
