#include "model/debug_log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <ctime>

namespace {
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
    if (!format || quiet_log.load(std::memory_order_relaxed)) return;
    const char* tag = debug_log_tag(level);

    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);  // reentrant: callers sit on several threads

    char message[DEBUG_LOG_BUFFER];
    va_list args;
    va_start(args, format);
    int count = std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    message[sizeof message - 1] = '\0';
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
    std::fprintf(stderr, "%s: %02i-%02i-%02i %02i:%02i:%02i (%s) %s", tag,
                 local.tm_year + 1900 - 2000, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                 local.tm_min, local.tm_sec, label ? label : "", message);
    std::fflush(stderr);
    funlockfile(stderr);
}
