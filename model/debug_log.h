// The diagnostic log: one line to the standard error stream, from any thread.
#pragma once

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

// Silences (true) or restores (false) every line of the log, from any thread. Off by default;
// the fuzz targets switch it on so that their time goes to the code under test.
void set_debug_log_quiet(bool quiet);
bool debug_log_quiet();

// The tag of a level: "N", "R", "F", "C", "H", "O", "G", " ", or "" for any other value.
const char* debug_log_tag(int level);
