// SubRip time codes: "HH:MM:SS,mmm" and the timing line "start --> end".
#pragma once

#include <string>

#include "model/error_code.h"
#include "model/parse_error.h"
#include "model/subtitle.h"

class ContentHasher;
class SubList;
class TextSink;

// The largest time code, 99:59:59,999, in milliseconds. The pair of it is an untimed subtitle.
constexpr int SRT_MAX_TIME = 359999999;
// Byte length of a time code and of a timing line.
constexpr int SRT_TIME_LENGTH = 12;
constexpr int SRT_TIMING_LENGTH = 29;

// The value of the time code at the start of text in milliseconds, or UNTIMED when the bytes
// there are not a time code (or text is null). Reads no byte past a terminating zero.
int parse_srt_time(const char* text);

// A timing line: 29 bytes followed by the text's end or "\n". Returns 29 and sets start and
// duration (second minus first; the untimed pair gives UNTIMED and 0), or -1 with start
// UNTIMED and duration left alone.
int parse_srt_timing(const char* line, int& start, int& duration);

// The leading decimal digits of text, at most 10: their value, or 0x80000000 when there is
// no digit or the value exceeds 2147483647. digits receives how many were read.
int parse_decimal(const char* text, int* digits = nullptr);

// Milliseconds to hours, minutes, seconds and milliseconds by truncating division (all parts
// zero or negative for a negative time). Returns 303 from 100 hours on, else 0.
ErrorCode split_ms(int ms, int& hours, int& minutes, int& seconds, int& millis);

// Appends the number line and timing line of one block. Returns 0, or 303 with nothing
// appended when either time is negative or has 100 hours or more.
ErrorCode format_srt_header(std::string& out, int start, int duration, int number);

// Whether ReadSrt with this limit would read the text without any error; stops looking at
// the first bad line.
bool srt_reads_cleanly(const char* text, int limit);
// The same over the start of a longer text that ends with an empty line: decided tells
// whether the rest of the text could still change the answer (it cannot after a bad line or
// once more than limit subtitles were read).
bool srt_start_reads_cleanly(const char* text, int limit, bool& decided);

// Writes SubRip blocks one after the other, numbered from 1, as WriteSrt writes a list.
class SrtBlockWriter {
public:
    // 0, or 303 when a time cannot be written (after the blank line that ends the block before).
    // timing: when given, the block's timing line (SRT_TIMING_LENGTH bytes), which must be what
    // the times give, written as it is.
    ErrorCode put(TextSink& out, const char* text, std::size_t length, int start, int duration,
                  const char* timing = nullptr);

private:
    // The blank line before the block (after the first) and its number and timing lines into
    // out (1 + SRT_HEADER_ROOM bytes), counting the block; their length, or -1 for a time that
    // cannot be written.
    int head(char* out, int start, int duration, const char* timing);

    int number_ = 0;  // blocks put so far
    // number_ + 1 in decimal, counted along rather than divided out for every block
    char next_digits_[12] = {'1'};
    int next_length_ = 1;
};

// Where a SubRip text read in pieces stands between them.
struct SrtProgress {
    int line_number = 0;       // of the next line
    int appended = 0;          // subtitles appended so far
    ErrorCode first = ERR_OK;  // the first error so far
    bool all_timed = true;     // every subtitle appended so far has a start
    // When set, each appended subtitle shortens the one before it as SubList::cap_overlaps
    // would, so that a load need not walk the list again for it.
    bool cap_overlaps = false;
    Subtitle* last = nullptr;  // the subtitle appended last (until it is hashed)
    // When set, the appended subtitles go into this hash in their saved form (SrtBlockWriter)
    // once their durations are final, so that a load need not walk the list for its hash;
    // srt_hash_held puts the last one. hash_failed: one could not be written.
    ContentHasher* hasher = nullptr;
    SrtBlockWriter writer;
    char held_timing[SRT_TIMING_LENGTH] = {};
    int held_start = UNTIMED;
    int held_duration = 0;
    bool hash_failed = false;
};
// Puts the subtitle appended last into progress's hash.
void srt_hash_held(SrtProgress& progress);
// ReadSrt (without a limit) over the next piece of a text, every piece but the last ending with
// an empty line: the pieces read as their whole text does. Returns the first code so far.
ErrorCode read_srt_piece(const char* text, ParseErrorList& errors, SubList& list,
                         SrtProgress& progress);
