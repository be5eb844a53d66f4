// The line iterator of the subtitle readers and the trimming rules of plain-text subtitles.
#pragma once

#include <cstddef>
#include <string>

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
