#include "model/srt_format.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <utility>

#include "model/plain_text_format.h"
#include "model/sub_list.h"
#include "model/subtitle_formats.h"
#include "model/text_sink.h"

namespace {

constexpr int NOT_A_NUMBER = INT_MIN;

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
int digit(char c) {
    return c - '0';
}

// A line made only of 1 to 10 digits whose value fits in 31 bits. The byte at the line's end
// is no digit, so the number cannot run past it.
bool is_number_line(const LineScanner& line) {
    int digits = 0;
    int value = parse_decimal(line.begin(), &digits);
    return value != NOT_A_NUMBER && static_cast<std::size_t>(digits) == line.length();
}

// The reader behind ReadSrt, straight on the text: a block's text lines follow each other in
// it as they are, so its source text is one range of the text, copied once. With
// first_error_only it stops at the first bad line, which is all that the format guess needs
// to know.
// It carries on from progress, as over the text that ends where progress was left: a text
// read in pieces that each end with an empty line reads as the whole text.
ErrorCode read_srt(const char* text, ParseErrorList& errors, SubList& list, int limit,
                   bool first_error_only, SrtProgress& progress) {
    if (!text) return ERR_NO_DATA;
    enum { EXPECT_NUMBER, EXPECT_TIMING, READ_TEXT } state = EXPECT_NUMBER;
    ErrorCode& first = progress.first;
    const char* text_begin = nullptr;  // the block's text lines so far, when there are any
    const char* text_end = nullptr;
    const char* timing_line = nullptr;  // the block's, as read
    int start = UNTIMED;
    int duration = 0;
    int& line_number = progress.line_number;
    int& appended = progress.appended;
    auto fail = [&](ErrorCode code, const LineScanner& line) {
        errors.push_back(
            ParseError{code, line_number, PARSE_LINE, std::string(line.begin(), line.end())});
        if (first == ERR_OK) first = code;
    };
    auto append_block = [&]() {
        Subtitle* last = progress.last;
        if (progress.cap_overlaps && last && last->start != UNTIMED && start != UNTIMED &&
            last->start < start) {
            const long long last_end = static_cast<long long>(last->start) + last->duration;
            if (last_end > start) last->duration = start - last->start;
        }
        if (progress.hasher) {
            // The last one is final now: into the hash in its saved form; this one waits.
            srt_hash_held(progress);
            std::memcpy(progress.held_timing, timing_line, SRT_TIMING_LENGTH);
            progress.held_start = start;
            progress.held_duration = duration;
        }
        Subtitle sub;
        if (text_begin) {
            sub.replace_texts(std::string_view(text_begin, text_end - text_begin),
                              std::string_view(), PaintSpan());
        }
        sub.start = start;
        sub.duration = duration;
        list.append(std::move(sub));
        progress.last = &*std::prev(list.end());
        if (start == UNTIMED) progress.all_timed = false;
        text_begin = text_end = nullptr;
        ++appended;
    };
    for (LineScanner line(text); !line.at_end(); line.next(), ++line_number) {
        if (appended > limit) break;
        if (first_error_only && first != ERR_OK) break;
        switch (state) {
            case EXPECT_NUMBER:
                if (line.empty()) break;
                if (is_number_line(line)) {
                    state = EXPECT_TIMING;
                } else {
                    fail(ERR_NONSENSE, line);
                }
                break;
            case EXPECT_TIMING:
                if (parse_srt_timing(line.begin(), start, duration) == SRT_TIMING_LENGTH) {
                    timing_line = line.begin();
                    state = READ_TEXT;
                } else {
                    fail(ERR_BAD_TIMING, line);
                    state = EXPECT_NUMBER;
                }
                break;
            case READ_TEXT:
                if (line.empty()) {
                    append_block();
                    state = EXPECT_NUMBER;
                } else {
                    if (!text_begin) text_begin = line.begin();
                    text_end = line.end();
                }
                break;
        }
    }
    // A block still being read at the text's end is complete; a number line without its
    // timing is dropped.
    if (state == READ_TEXT && !(first_error_only && first != ERR_OK)) append_block();
    return first;
}

}  // namespace

int parse_srt_time(const char* p) {
    if (!p) return UNTIMED;
    // Each byte is tested before the next one is looked at (the && chain), so a terminating
    // zero stops the test and nothing behind it is read.
    auto d = [](char c) { return c >= '0' && c <= '9'; };
    auto d5 = [](char c) { return c >= '0' && c <= '5'; };
    if (!(d(p[0]) && d(p[1]) && p[2] == ':' && d5(p[3]) && d(p[4]) && p[5] == ':' && d5(p[6]) &&
          d(p[7]) && p[8] == ',' && d(p[9]) && d(p[10]) && d(p[11])))
        return UNTIMED;
    const int hours = digit(p[0]) * 10 + digit(p[1]);
    const int minutes = digit(p[3]) * 10 + digit(p[4]);
    const int seconds = digit(p[6]) * 10 + digit(p[7]);
    const int millis = digit(p[9]) * 100 + digit(p[10]) * 10 + digit(p[11]);
    return ((hours * 60 + minutes) * 60 + seconds) * 1000 + millis;
}

int parse_srt_timing(const char* line, int& start, int& duration) {
    start = UNTIMED;
    if (!line) return -1;
    const int first = parse_srt_time(line);
    if (first == UNTIMED) return -1;
    static const char arrow[] = " --> ";
    for (int i = 0; i < 5; ++i)
        if (line[SRT_TIME_LENGTH + i] != arrow[i]) return -1;
    const int second = parse_srt_time(line + SRT_TIME_LENGTH + 5);
    if (second == UNTIMED) return -1;
    const char after = line[SRT_TIMING_LENGTH];
    if (after != '\0' && after != '\n') return -1;
    if (first == SRT_MAX_TIME && second == SRT_MAX_TIME) {
        duration = 0;  // the untimed pair
        return SRT_TIMING_LENGTH;
    }
    start = first;
    duration = second - first;
    return SRT_TIMING_LENGTH;
}

int parse_decimal(const char* text, int* digits) {
    int count = 0;
    int64_t value = 0;
    if (text) {
        while (count < 10 && is_digit(text[count])) {
            value = value * 10 + digit(text[count]);
            ++count;
        }
    }
    if (digits) *digits = count;
    if (count == 0 || value > INT_MAX) return NOT_A_NUMBER;
    return static_cast<int>(value);
}

ErrorCode split_ms(int ms, int& hours, int& minutes, int& seconds, int& millis) {
    millis = ms % 1000;
    int rest = ms / 1000;
    seconds = rest % 60;
    rest /= 60;
    minutes = rest % 60;
    hours = rest / 60;
    return hours >= 100 ? ERR_TIME_RANGE : ERR_OK;
}

namespace {

char* put_two(char* out, int v) {
    out[0] = static_cast<char>('0' + v / 10);
    out[1] = static_cast<char>('0' + v % 10);
    return out + 2;
}

// "HH:MM:SS,mmm" of a time already known to lie in 0..SRT_MAX_TIME.
char* put_time_code(char* out, int ms) {
    int h, m, s, milli;
    split_ms(ms, h, m, s, milli);
    out = put_two(out, h);
    *out++ = ':';
    out = put_two(out, m);
    *out++ = ':';
    out = put_two(out, s);
    *out++ = ',';
    *out++ = static_cast<char>('0' + milli / 100);
    return put_two(out, milli % 100);
}

char* put_number(char* out, int number) {
    char digits[12];
    int n = 0;
    unsigned value = static_cast<unsigned>(number);
    if (number < 0) {
        *out++ = '-';
        value = 0u - value;
    }
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (n > 0) *out++ = digits[--n];
    return out;
}

// Room for a number line and a timing line.
constexpr int SRT_HEADER_ROOM = 12 + 1 + SRT_TIMING_LENGTH + 1;

// The number line and timing line of one block into out (SRT_HEADER_ROOM bytes); their
// length, or -1 when either time is negative or has 100 hours or more. Written by hand: this
// runs once per subtitle on every save and change test.
// The number line's digits are given (number, length bytes).
int put_srt_header(char* out, int start, int duration, const char* number, int length) {
    static const char untimed[] = "\n99:59:59,999 --> 99:59:59,999\n";
    char* p;
    if (start == UNTIMED) {
        std::memcpy(out, number, static_cast<std::size_t>(length));
        p = out + length;
        std::memcpy(p, untimed, sizeof untimed - 1);
        return static_cast<int>(p - out) + static_cast<int>(sizeof untimed - 1);
    }
    const int64_t end = static_cast<int64_t>(start) + duration;
    if (start < 0 || end < 0 || start > SRT_MAX_TIME || end > SRT_MAX_TIME) return -1;
    std::memcpy(out, number, static_cast<std::size_t>(length));
    p = out + length;
    *p++ = '\n';
    p = put_time_code(p, start);
    std::memcpy(p, " --> ", 5);
    p = put_time_code(p + 5, static_cast<int>(end));
    *p++ = '\n';
    return static_cast<int>(p - out);
}

}  // namespace

ErrorCode format_srt_header(std::string& out, int start, int duration, int number) {
    char header[SRT_HEADER_ROOM], digits[12];
    const int length = put_srt_header(header, start, duration, digits,
                                      static_cast<int>(put_number(digits, number) - digits));
    if (length < 0) return ERR_TIME_RANGE;
    out.append(header, static_cast<std::size_t>(length));
    return ERR_OK;
}

int SrtBlockWriter::head(char* out, int start, int duration, const char* timing) {
    // Each block's closing blank line is put only once another block follows, as the text
    // ends with a single line end.
    char* p = out;
    if (number_ > 0) *p++ = '\n';
    int header_length;
    if (timing) {
        std::memcpy(p, next_digits_, static_cast<std::size_t>(next_length_));
        char* q = p + next_length_;
        *q++ = '\n';
        std::memcpy(q, timing, SRT_TIMING_LENGTH);
        q[SRT_TIMING_LENGTH] = '\n';
        header_length = static_cast<int>(q - p) + SRT_TIMING_LENGTH + 1;
    } else {
        header_length = put_srt_header(p, start, duration, next_digits_, next_length_);
    }
    if (header_length < 0) return -1;
    ++number_;
    // The next number's digits, counted up from these.
    int i = next_length_ - 1;
    while (i >= 0 && next_digits_[i] == '9') next_digits_[i--] = '0';
    if (i >= 0) {
        ++next_digits_[i];
    } else {
        std::memmove(next_digits_ + 1, next_digits_, static_cast<std::size_t>(next_length_));
        next_digits_[0] = '1';
        ++next_length_;
    }
    return static_cast<int>(p - out) + header_length;
}

ErrorCode SrtBlockWriter::put(TextSink& out, const char* text, std::size_t length, int start,
                              int duration, const char* timing) {
    char block_head[1 + SRT_HEADER_ROOM];
    const int n = head(block_head, start, duration, timing);
    if (n < 0) {
        // A failure leaves the blank line behind the blocks already put.
        if (number_ > 0) out.put("\n", 1);
        return ERR_TIME_RANGE;
    }
    out.put_block(block_head, static_cast<std::size_t>(n), text, length);
    return ERR_OK;
}

namespace SubtitleFormats {

ErrorCode ReadSrt(const char* text, ParseErrorList& errors, SubList& list, int limit) {
    SrtProgress progress;
    return read_srt(text, errors, list, limit, false, progress);
}

ErrorCode WriteSrt(const SubList& list, TextSink& out) {
    SrtBlockWriter writer;
    for (const Subtitle& sub : list) {
        const ErrorCode code = writer.put(out, sub.source_text().data(), sub.source_text().size(),
                                          sub.start, sub.duration);
        if (code != ERR_OK) return code;
    }
    return ERR_OK;
}

ErrorCode WriteSrt(const SubList& list, std::string& out) {
    size_t needed = out.size();
    for (const Subtitle& sub : list) needed += sub.source_text().size() + 48;
    out.reserve(needed);
    StringSink sink(out);
    return WriteSrt(list, sink);
}

}  // namespace SubtitleFormats

bool srt_reads_cleanly(const char* text, int limit) {
    bool decided = false;
    return srt_start_reads_cleanly(text, limit, decided);
}

bool srt_start_reads_cleanly(const char* text, int limit, bool& decided) {
    ParseErrorList errors;
    SubList scratch;
    SrtProgress progress;
    const bool clean = read_srt(text, errors, scratch, limit, true, progress) == ERR_OK;
    decided = !clean || progress.appended > limit;
    return clean;
}

void srt_hash_held(SrtProgress& progress) {
    const Subtitle* last = progress.last;
    if (!progress.hasher || !last) return;
    // A timing line that was read is what the writer would make of its times, unless capped.
    const bool as_read =
        last->start == progress.held_start && last->duration == progress.held_duration;
    // Its source text is still as read.
    const SubText text = last->source_text();
    if (progress.writer.put(*progress.hasher, text.data(), text.size(), last->start, last->duration,
                            as_read ? progress.held_timing : nullptr) != ERR_OK)
        progress.hash_failed = true;
    progress.last = nullptr;  // hashed; the next append sets it again
}

ErrorCode read_srt_piece(const char* text, ParseErrorList& errors, SubList& list,
                         SrtProgress& progress) {
    const ErrorCode before = progress.first;
    read_srt(text, errors, list, INT_MAX, false, progress);
    return before != ERR_OK ? before : progress.first;
}
