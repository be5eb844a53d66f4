// The line iterator of the subtitle readers and the trimming rules of plain-text subtitles.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Walks zero-terminated text line by line, lines split at "\n". A final "\n" adds no empty
// line, and an empty text is one empty line.
class LineReader {
public:
    // The end reader: no text, offset -1.
    LineReader();
    // The first line of the text is current; a null text gives the end reader.
    explicit LineReader(const char* text);

    // The current line, without its "\n"; empty at the end.
    const std::string& line() const { return line_; }
    // Byte offset of the current line's start, -1 at the end.
    std::ptrdiff_t offset() const { return offset_; }
    bool at_end() const { return offset_ < 0; }
    // Moves to the next line, or to the end when no byte follows the current line's "\n".
    void next();

    bool operator==(const LineReader& other) const;
    bool operator!=(const LineReader& other) const { return !(*this == other); }

private:
    void load_line();

    const char* text_ = nullptr;
    std::ptrdiff_t offset_ = -1;
    std::ptrdiff_t line_end_ = -1;  // offset of the "\n" or zero that ends the current line
    std::string line_;
};

// The lines of zero-terminated text as LineReader splits them, looked at in place: no copy.
// The byte at end() is the "\n" or the zero that ends the line.
class LineScanner {
public:
    // The first line of the text is current; a null text is at its end at once.
    explicit LineScanner(const char* text);
    bool at_end() const { return begin_ == nullptr; }
    const char* begin() const { return begin_; }
    const char* end() const { return end_; }
    std::size_t length() const { return static_cast<std::size_t>(end_ - begin_); }
    bool empty() const { return begin_ == end_; }
    void next();

private:
    const char* begin_;
    const char* end_;
};

// The lines of a text of known length, split as LineScanner splits them; the line ends are
// looked for sixteen bytes at a time where the processor allows. No byte from text + length on
// is read, and a zero byte is no end.
class SizedLineScanner {
public:
    // The first line of the text is current; a null text is at its end at once.
    SizedLineScanner(const char* text, std::size_t length)
        : begin_(text),
          end_(text),
          text_(text),
          stop_(text ? text + length : nullptr),
          probes_end_(text && length >= 16 ? stop_ - 15 : text) {
        if (text) end_ = line_end(text);
    }
    bool at_end() const { return begin_ == nullptr; }
    const char* begin() const { return begin_; }
    const char* end() const { return end_; }
    std::size_t length() const { return static_cast<std::size_t>(end_ - begin_); }
    bool empty() const { return begin_ == end_; }
    void next() {
        if (!begin_) return;
        // No line end, or one that is the last byte: no line follows.
        if (stop_ - end_ <= 1) {
            begin_ = end_ = nullptr;
            return;
        }
        begin_ = end_ + 1;
        end_ = line_end(begin_);
    }

private:
    // The first "\n" from p on, or the end of the text.
    const char* line_end(const char* p) const {
#if defined(__SSE2__)
        const __m128i ends = _mm_set1_epi8('\n');
        auto bits = [&](const char* at) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, ends)));
        };
        for (; p < probes_end_; p += 16) {
            const unsigned found = bits(p);
            if (found) return p + __builtin_ctz(found);
        }
        if (p == stop_) return stop_;
        if (stop_ - text_ >= 16) {
            // The last sixteen bytes of the text, shifted to start at p.
            const unsigned found = bits(stop_ - 16) >> (16 - (stop_ - p));
            return found ? p + __builtin_ctz(found) : stop_;
        }
#endif
        const void* found = std::memchr(p, '\n', static_cast<std::size_t>(stop_ - p));
        return found ? static_cast<const char*>(found) : stop_;
    }

    const char* begin_;
    const char* end_;
    const char* text_;
    const char* stop_;        // the end of the text
    const char* probes_end_;  // sixteen bytes can be read from below here
};

namespace plain_text_detail {
struct SpaceLeads {
    bool may[256];
    constexpr SpaceLeads() : may() {
        may[static_cast<unsigned char>(' ')] = may[static_cast<unsigned char>('\t')] = true;
        may[0xC2] = may[0xE1] = may[0xE2] = may[0xE3] = true;
    }
};
inline constexpr SpaceLeads SPACE_LEADS{};
}  // namespace plain_text_detail

// Whether a character that begins with byte c may be a space to the trimming: each of them
// (tab, space, U+00A0, U+1680, U+2000 to U+200B, U+202F, U+205F, U+3000) begins with one of
// tab, space, 0xC2 or 0xE1 to 0xE3, so a line that begins with another byte has no leading
// space and is not blank.
inline bool may_begin_space(unsigned char c) {
    return plain_text_detail::SPACE_LEADS.may[c];
}

// Removes leading spaces; stops at U+00A0 and U+200B, which are kept.
std::string& trim_line_start(std::string& s);
// Removes trailing spaces; stops at U+00A0. The first character is never removed.
std::string& trim_line_end(std::string& s);
// trim_line_end, then leading spaces up to U+00A0 (a leading U+200B is removed).
std::string& trim_continuation_line(std::string& s);

class ContentHasher;
class SubList;
class TextSink;

// Writes plain-text subtitles one after the other, as WriteTxt writes a list.
class TxtSubtitleWriter {
public:
    void put(TextSink& out, const char* text, std::size_t length);

private:
    bool blank_pending_ = false;  // a non-empty subtitle was put last
};

// ReadTxt over the next piece of a text, every piece but the last ending with an empty line:
// the pieces read as their whole text does. With a hasher, the appended subtitles also go into
// it in their saved form (writer), so that a load need not walk the list for its hash.
void read_txt_piece(const char* text, SubList& list, ContentHasher* hasher,
                    TxtSubtitleWriter& writer);
