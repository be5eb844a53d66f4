// The first subtitle readers: a copied line at a time, texts built piece by piece. Kept as
// the reference that the readers working straight on the text must match byte for byte.
#pragma once

#include <string>
#include <vector>

#include "model/parse_error.h"
#include "model/plain_text_format.h"
#include "model/srt_format.h"
#include "model/string_helpers.h"
#include "model/sub_list.h"

namespace reference {

// One appended subtitle as the readers give it.
struct ReadSub {
    std::string source_text;
    std::int32_t start;
    std::int32_t duration;
    bool operator==(const ReadSub& o) const {
        return source_text == o.source_text && start == o.start && duration == o.duration;
    }
};

// parse_decimal returns INT32_MIN on failure, and every byte must be one of its digits, so "12"
// passes and "12a" fails.
inline bool is_number_line(const std::string& line) {
    int digits = 0;
    int value = parse_decimal(line.c_str(), &digits);
    return value != INT32_MIN && digits == static_cast<int>(line.size());
}

// Works as a state machine: number line, timing line, then text until a blank line. Errors are
// recorded and reading goes on, and the first error's code is returned. The check at the top of
// the loop stops reading once more than limit blocks are appended.
inline ErrorCode read_srt(const char* text, ParseErrorList& errors, std::vector<ReadSub>& list,
                          int limit) {
    if (!text) return ERR_NO_DATA;
    enum { EXPECT_NUMBER, EXPECT_TIMING, READ_TEXT } state = EXPECT_NUMBER;
    ErrorCode first = ERR_OK;
    std::string accumulated;
    int start = UNTIMED;
    int duration = 0;
    int line_number = 0;
    int appended = 0;
    auto fail = [&](ErrorCode code, const std::string& line) {
        errors.push_back(ParseError{code, line_number, PARSE_LINE, line});
        if (first == ERR_OK) first = code;
    };
    auto append_block = [&]() {
        list.push_back(ReadSub{accumulated, start, duration});
        accumulated.clear();
        ++appended;
    };
    for (LineReader reader(text); !reader.at_end(); reader.next(), ++line_number) {
        if (appended > limit) break;
        const std::string& line = reader.line();
        switch (state) {
            case EXPECT_NUMBER:
                // A blank line while a number is expected is skipped. A line that is not a number
                // is recorded as ERR_NONSENSE, and the state stays the same.
                if (line.empty()) break;
                if (is_number_line(line)) {
                    state = EXPECT_TIMING;
                } else {
                    fail(ERR_NONSENSE, line);
                }
                break;
            case EXPECT_TIMING:
                if (parse_srt_timing(line.c_str(), start, duration) == SRT_TIMING_LENGTH) {
                    state = READ_TEXT;
                } else {
                    fail(ERR_BAD_TIMING, line);
                    // After a bad timing line the block's text lines are read as candidate number
                    // lines.
                    state = EXPECT_NUMBER;
                }
                break;
            case READ_TEXT:
                if (line.empty()) {
                    append_block();
                    state = EXPECT_NUMBER;
                } else {
                    // Text lines are joined with "\n" and get no trailing newline.
                    if (!accumulated.empty()) accumulated += '\n';
                    accumulated += line;
                }
                break;
        }
    }
    // A last block with no blank line after it is closed at the end of input.
    if (state == READ_TEXT) append_block();
    return first;
}

constexpr unsigned NO_BREAK_SPACE = 0xA0;
constexpr unsigned ZERO_WIDTH_SPACE = 0x200B;

inline unsigned char_at(const std::string& s, size_t i, int& len) {
    unsigned cp = utf8_decode_char(s.c_str() + i, &len);
    // A byte that cannot be decoded, or a character that runs past the end, counts as one byte of
    // U+FFFD, so callers always advance.
    if (len < 1 || i + len > s.size()) {
        len = 1;
        return 0xFFFD;
    }
    return cp;
}

inline size_t leading_spaces(const std::string& s, bool zero_width_trims) {
    size_t i = 0;
    while (i < s.size()) {
        int len = 1;
        unsigned cp = char_at(s, i, len);
        // A no-break space always ends the run. A zero-width space ends it unless zero_width_trims
        // is set.
        if (!is_unicode_space(cp) || cp == NO_BREAK_SPACE) break;
        if (cp == ZERO_WIDTH_SPACE && !zero_width_trims) break;
        i += len;
    }
    return i;
}

// No-break spaces count as blank here. An empty string is blank.
inline bool is_blank_line(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        int len = 1;
        unsigned cp = char_at(s, i, len);
        if (!is_unicode_space(cp)) return false;
        i += len;
    }
    return true;
}

inline std::string& trim_line_start(std::string& s) {
    s.erase(0, leading_spaces(s, false));
    return s;
}

inline std::string& trim_line_end(std::string& s) {
    size_t end = s.size();
    while (end > 0) {
        size_t start = end - 1;
        while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
        // A character that starts at byte 0 is never removed.
        if (start == 0) break;
        int len = 1;
        unsigned cp = utf8_decode_char(s.c_str() + start, &len);
        // Trimming also stops when the decoded length does not cover the bytes found.
        if (len != static_cast<int>(end - start) || !is_unicode_space(cp) || cp == NO_BREAK_SPACE)
            break;
        end = start;
    }
    s.resize(end);
    return s;
}

// Unlike a first line, a continuation line also loses leading zero-width spaces.
inline std::string& trim_continuation_line(std::string& s) {
    trim_line_end(s);
    s.erase(0, leading_spaces(s, true));
    return s;
}

// A blank line outside a block gives an empty untimed subtitle, and a blank line inside one closes
// it. The lines "a", "", "", "b" give "a", "" and "b".
inline void read_txt(const char* text, std::vector<ReadSub>& list) {
    if (!text || !*text) return;
    std::string accumulated;
    std::string line;
    bool inside = false;
    for (LineReader reader(text); !reader.at_end(); reader.next()) {
        if (!inside) {
            line = reader.line();
            trim_line_start(line);
            trim_line_end(line);
            if (line.empty()) {
                list.push_back(ReadSub{std::string(), UNTIMED, 0});
            } else {
                // accumulated is empty here, so the swap takes the line without a copy.
                accumulated.swap(line);
                inside = true;
            }
        } else if (is_blank_line(reader.line())) {
            list.push_back(ReadSub{accumulated, UNTIMED, 0});
            accumulated.clear();
            inside = false;
        } else {
            line = reader.line();
            trim_continuation_line(line);
            accumulated += '\n';
            accumulated += line;
        }
    }
    if (inside) list.push_back(ReadSub{accumulated, UNTIMED, 0});
}

}  // namespace reference
