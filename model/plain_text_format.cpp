#include "model/plain_text_format.h"

#include <FL/fl_utf8.h>
#include <string.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "model/string_helpers.h"
#include "model/sub_list.h"
#include "model/subtitle_formats.h"
#include "model/text_sink.h"

LineReader::LineReader() = default;

LineReader::LineReader(const char* text) : text_(text), offset_(text ? 0 : -1) {
    load_line();
}

void LineReader::load_line() {
    if (offset_ < 0) {
        line_.clear();
        line_end_ = -1;
        return;
    }
    const char* start = text_ + offset_;
    const char* nl = std::strchr(start, '\n');
    const char* end = nl ? nl : start + std::strlen(start);
    line_.assign(start, end);
    line_end_ = end - text_;
}

void LineReader::next() {
    if (offset_ < 0) return;
    if (text_[line_end_] == '\n' && text_[line_end_ + 1] != '\0') {
        offset_ = line_end_ + 1;
    } else {
        offset_ = -1;
        text_ = nullptr;
    }
    load_line();
}

bool LineReader::operator==(const LineReader& other) const {
    if (offset_ < 0 || other.offset_ < 0) return offset_ < 0 && other.offset_ < 0;
    return text_ == other.text_ && offset_ == other.offset_;
}

LineScanner::LineScanner(const char* text) : begin_(text), end_(text) {
    if (text) end_ = strchrnul(text, '\n');
}

void LineScanner::next() {
    if (!begin_) return;
    if (*end_ == '\n' && end_[1] != '\0') {
        begin_ = end_ + 1;
        end_ = strchrnul(begin_, '\n');
    } else {
        begin_ = end_ = nullptr;
    }
}

namespace {

constexpr unsigned NO_BREAK_SPACE = 0xA0;
constexpr unsigned ZERO_WIDTH_SPACE = 0x200B;

// The code point at p and its byte length (at least 1), looking at no byte from end on.
// Bytes that cannot start a character, or a character cut off by end, count as one-byte
// characters that are not spaces.
unsigned char_at(const char* p, const char* end, int& len) {
    const unsigned char lead = static_cast<unsigned char>(*p);
    len = 1;
    if (lead < 0x80) return lead;
    const int n = fl_utf8len(static_cast<char>(lead));
    if (n < 1 || n > end - p) return 0xFFFD;
    len = n;
    return utf8_decode_char(p);
}

// End of the leading run of spaces in [p, end) that may be trimmed, stopping at the first
// non-space, at U+00A0, and at U+200B unless zero_width_trims.
const char* skip_leading_spaces(const char* p, const char* end, bool zero_width_trims) {
    while (p < end) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c < 0x80) {
            if (c != ' ' && c != '\t') break;
            ++p;
            continue;
        }
        int len = 1;
        const unsigned cp = char_at(p, end, len);
        if (!is_unicode_space(cp) || cp == NO_BREAK_SPACE) break;
        if (cp == ZERO_WIDTH_SPACE && !zero_width_trims) break;
        p += len;
    }
    return p;
}

// The end of [begin, end) without its trailing spaces; stops at U+00A0 and never removes the
// first character.
const char* trailing_trimmed(const char* begin, const char* end) {
    while (end > begin) {
        const char* start = end - 1;
        const unsigned char last = static_cast<unsigned char>(*start);
        if (last < 0x80) {
            if ((last != ' ' && last != '\t') || start == begin) break;
            end = start;
            continue;
        }
        while (start > begin && (static_cast<unsigned char>(*start) & 0xC0) == 0x80) --start;
        if (start == begin) break;  // the first character always stays
        if (fl_utf8len(*start) != end - start) break;
        const unsigned cp = utf8_decode_char(start);
        if (!is_unicode_space(cp) || cp == NO_BREAK_SPACE) break;
        end = start;
    }
    return end;
}

// False when trailing_trimmed(begin, end) is end for sure: the last character, found by its
// last few bytes, cannot be a space. begin < end.
bool may_end_in_space(const char* begin, const char* end) {
    const unsigned char last = static_cast<unsigned char>(end[-1]);
    if (last < 0x80) return may_begin_space(last);
    const char* p = end - 1;
    // A character is at most four bytes long: a longer run of continuation bytes, or one that
    // reaches the line's start, ends in no trimmed character.
    while (p > begin && end - p < 4 && (static_cast<unsigned char>(*p) & 0xC0) == 0x80) --p;
    return may_begin_space(static_cast<unsigned char>(*p));
}

// A line of nothing but space characters (U+00A0 and U+200B included), or empty.
bool is_blank_line(const char* p, const char* end) {
    while (p < end) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c < 0x80) {
            if (c != ' ' && c != '\t') return false;
            ++p;
            continue;
        }
        int len = 1;
        if (!is_unicode_space(char_at(p, end, len))) return false;
        p += len;
    }
    return true;
}

// The text of the subtitle being read: while its lines follow each other in the file as
// they are (untrimmed continuation lines), only a range of the file's text; otherwise
// gathered in a scratch string that keeps its room from subtitle to subtitle.
class TextGatherer {
public:
    void start(const char* begin, const char* end) {
        begin_ = begin;
        end_ = end;
        gathered_ = false;
    }
    void add_line(const char* begin, const char* end) {
        if (!gathered_ && *end_ == '\n' && begin == end_ + 1) {
            end_ = end;
            return;
        }
        if (!gathered_) {
            scratch_.assign(begin_, end_);
            gathered_ = true;
        }
        // A text past 64 KB is one huge subtitle: up to 32 MB its room grows eightfold, as room
        // not yet written costs no pages, while every doubling would copy the text into fresh
        // ones.
        const std::size_t needed = scratch_.size() + 1 + static_cast<std::size_t>(end - begin);
        const std::size_t room = scratch_.capacity();
        if (needed > room && room >= (64u << 10) && room < (32u << 20))
            scratch_.reserve(std::max(needed, 8 * room));
        scratch_ += '\n';
        scratch_.append(begin, end);
    }
    // The text, valid until the next start or add_line.
    std::string_view text() const {
        return gathered_ ? std::string_view(scratch_)
                         : std::string_view(begin_, static_cast<std::size_t>(end_ - begin_));
    }

private:
    const char* begin_ = nullptr;
    const char* end_ = nullptr;
    bool gathered_ = false;
    std::string scratch_;
};

// Appends a subtitle of the text, and hashes it in its saved form when there is a hasher.
struct Appender {
    SubList& list;
    ContentHasher* hasher;
    TxtSubtitleWriter& writer;
    void operator()(std::string_view text) {
        if (hasher) writer.put(*hasher, text.data(), text.size());
        Subtitle sub;
        sub.replace_texts(text, std::string_view(), PaintSpan());
        list.append(std::move(sub));
    }
};

}  // namespace

std::string& trim_line_start(std::string& s) {
    const char* begin = s.data();
    s.erase(0,
            static_cast<std::size_t>(skip_leading_spaces(begin, begin + s.size(), false) - begin));
    return s;
}

std::string& trim_line_end(std::string& s) {
    const char* begin = s.data();
    s.resize(static_cast<std::size_t>(trailing_trimmed(begin, begin + s.size()) - begin));
    return s;
}

std::string& trim_continuation_line(std::string& s) {
    trim_line_end(s);
    const char* begin = s.data();
    s.erase(0,
            static_cast<std::size_t>(skip_leading_spaces(begin, begin + s.size(), true) - begin));
    return s;
}

void TxtSubtitleWriter::put(TextSink& out, const char* text, std::size_t length) {
    // Each subtitle ends with its line end; a non-empty one is followed by a blank line only
    // when another subtitle follows. After an empty last subtitle the final blank line is
    // what reads back as that subtitle, so it stays.
    out.put_block("\n", blank_pending_ ? 1 : 0, text, length);
    blank_pending_ = length > 0;
}

void read_txt_piece(const char* text, SubList& list, ContentHasher* hasher,
                    TxtSubtitleWriter& writer) {
    if (!text || !*text) return;
    Appender append_untimed{list, hasher, writer};
    TextGatherer accumulated;
    bool inside = false;
    for (SizedLineScanner line(text, std::strlen(text)); !line.at_end(); line.next()) {
        const char* begin = line.begin();
        const char* end = line.end();
        bool blank = false;
        if (begin == end) {
            blank = true;
        } else if (!may_begin_space(static_cast<unsigned char>(*begin)) &&
                   !may_end_in_space(begin, end)) {
            // Most lines: nothing to trim and not blank.
        } else if (!inside) {
            begin = skip_leading_spaces(begin, end, false);
            end = trailing_trimmed(begin, end);
            blank = begin == end;
        } else if (is_blank_line(begin, end)) {
            blank = true;
        } else {
            end = trailing_trimmed(begin, end);
            begin = skip_leading_spaces(begin, end, true);
        }
        if (blank) {
            // After a subtitle its end; else a further blank line, an empty subtitle.
            append_untimed(inside ? accumulated.text() : std::string_view("", 0));
            inside = false;
        } else if (inside) {
            accumulated.add_line(begin, end);
        } else {
            accumulated.start(begin, end);
            inside = true;
        }
    }
    if (inside) append_untimed(accumulated.text());
}

namespace SubtitleFormats {

ErrorCode ReadTxt(const char* text, SubList& list) {
    TxtSubtitleWriter unused;
    read_txt_piece(text, list, nullptr, unused);
    return ERR_OK;
}

ErrorCode WriteTxt(const SubList& list, TextSink& out) {
    TxtSubtitleWriter writer;
    for (const Subtitle& sub : list)
        writer.put(out, sub.source_text().data(), sub.source_text().size());
    return ERR_OK;
}

ErrorCode WriteTxt(const SubList& list, std::string& out) {
    size_t needed = out.size();
    for (const Subtitle& sub : list) needed += sub.source_text().size() + 2;
    out.reserve(needed);
    StringSink sink(out);
    return WriteTxt(list, sink);
}

}  // namespace SubtitleFormats
