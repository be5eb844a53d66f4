#include "model/plain_text_format.h"

#include <cstring>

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

namespace {

constexpr unsigned NO_BREAK_SPACE = 0xA0;
constexpr unsigned ZERO_WIDTH_SPACE = 0x200B;

// The code point at byte i of s and its byte length (at least 1). Bytes that cannot start a
// character count as one-byte characters that are not spaces.
unsigned char_at(const std::string& s, size_t i, int& len) {
    unsigned cp = utf8_decode_char(s.c_str() + i, &len);
    if (len < 1 || i + len > s.size()) {
        len = 1;
        return 0xFFFD;
    }
    return cp;
}

// Byte length of the leading run of spaces that may be trimmed, stopping at the first
// non-space, at U+00A0, and at U+200B unless zero_width_trims.
size_t leading_spaces(const std::string& s, bool zero_width_trims) {
    size_t i = 0;
    while (i < s.size()) {
        int len = 1;
        unsigned cp = char_at(s, i, len);
        if (!is_unicode_space(cp) || cp == NO_BREAK_SPACE) break;
        if (cp == ZERO_WIDTH_SPACE && !zero_width_trims) break;
        i += len;
    }
    return i;
}

// A line of nothing but space characters (U+00A0 and U+200B included), or empty.
bool is_blank_line(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        int len = 1;
        unsigned cp = char_at(s, i, len);
        if (!is_unicode_space(cp)) return false;
        i += len;
    }
    return true;
}

}  // namespace

std::string& trim_line_start(std::string& s) {
    s.erase(0, leading_spaces(s, false));
    return s;
}

std::string& trim_line_end(std::string& s) {
    size_t end = s.size();
    while (end > 0) {
        size_t start = end - 1;
        while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
        if (start == 0) break;  // the first character always stays
        int len = 1;
        unsigned cp = utf8_decode_char(s.c_str() + start, &len);
        if (len != static_cast<int>(end - start) || !is_unicode_space(cp) || cp == NO_BREAK_SPACE)
            break;
        end = start;
    }
    s.resize(end);
    return s;
}

std::string& trim_continuation_line(std::string& s) {
    trim_line_end(s);
    s.erase(0, leading_spaces(s, true));
    return s;
}

namespace SubtitleFormats {

ErrorCode ReadTxt(const char* text, SubList& list) {
    if (!text || !*text) return ERR_OK;
    Subtitle work;
    std::string accumulated;
    std::string line;
    bool inside = false;
    for (LineReader reader(text); !reader.at_end(); reader.next()) {
        if (!inside) {
            work.clear();
            line = reader.line();
            trim_line_start(line);
            trim_line_end(line);
            if (line.empty()) {
                list.append(work);  // a further blank line is an empty subtitle
            } else {
                accumulated.swap(line);
                inside = true;
            }
        } else if (is_blank_line(reader.line())) {
            work.source_text.swap(accumulated);
            list.append(work);
            accumulated.clear();
            inside = false;
        } else {
            line = reader.line();
            trim_continuation_line(line);
            accumulated += '\n';
            accumulated += line;
        }
    }
    if (inside) {
        work.source_text.swap(accumulated);
        list.append(work);
    }
    return ERR_OK;
}

ErrorCode WriteTxt(const SubList& list, TextSink& out) {
    // Each subtitle ends with its line end; a non-empty one is followed by a blank line only
    // when another subtitle follows. After an empty last subtitle the final blank line is
    // what reads back as that subtitle, so it stays.
    bool blank_pending = false;
    for (const Subtitle& sub : list) {
        if (blank_pending) out.put("\n", 1);
        out.put(sub.source_text.data(), sub.source_text.size());
        out.put("\n", 1);
        blank_pending = !sub.source_text.empty();
    }
    return ERR_OK;
}

ErrorCode WriteTxt(const SubList& list, std::string& out) {
    size_t needed = out.size();
    for (const Subtitle& sub : list) needed += sub.source_text.size() + 2;
    out.reserve(needed);
    StringSink sink(out);
    return WriteTxt(list, sink);
}

}  // namespace SubtitleFormats
