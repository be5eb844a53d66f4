// The text form of subtitle files: file bytes in UTF-8 or the system code page, with any line
// ends, to internal UTF-8 text with "\n" line ends, and back in the same form.
#pragma once

#include <cstddef>
#include <string>

#include "model/code_page.h"
#include "model/error_code.h"

// How a file's text was stored; filled on load, used on save.
struct TextFileFormat {
    bool is_utf8 = true;         // the bytes were valid UTF-8 (pure ASCII counts)
    bool convertible = true;     // UTF-8, or readable as the (non-UTF-8) system code page
    bool plain_newlines = true;  // no carriage return
    std::string newline = "\n";  // "" (plain), "\r\n", "\n\r" or "\r" as detected
};

// Sets newline to the sequence of the first carriage return and returns false, or empties it
// and returns true when there is none. A length of 0 means up to the first zero byte.
bool detect_newline(const char* bytes, std::size_t length, std::string& newline);

// Every "\r\n", "\n\r" and lone "\r" becomes "\n", each judged by its own neighbours.
std::string normalize_newlines(const char* bytes, std::size_t length);
// The same over the bytes themselves; returns the new length.
std::size_t normalize_newlines_in_place(char* bytes, std::size_t length);

// Replaces every "\n" of text by newline (inserted characters are not replaced again).
void replace_newlines(std::string& text, const std::string& newline);

// Whether the bytes are UTF-8 as a file may hold it: no overlong forms, no encoded UTF-16
// surrogates, nothing past U+10FFFF, no character cut off at the end.
bool is_valid_utf8(const char* bytes, std::size_t length);

// Conversions through a code page; ERR_UNKNOWN_ENCODING (with a diagnostic line) when bytes or
// characters cannot be converted.
ErrorCode ansi_to_utf8(const char* bytes, std::size_t length, std::string& text,
                       const CodePage& code_page);
ErrorCode utf8_to_ansi(const std::string& text, std::string& bytes, const CodePage& code_page);

// File bytes to internal text, filling format. ERR_UNKNOWN_ENCODING for bytes holding a zero
// byte (not text; UTF-16 for instance), for non-UTF-8 bytes when the code page is UTF-8, and
// for bytes the code page cannot convert; ERR_NO_MEMORY. On failure text and format are left
// unchanged.
ErrorCode decode_text_file(const char* bytes, std::size_t length, TextFileFormat& format,
                           std::string& text, const CodePage& code_page = system_code_page());
// The same, turning the file's bytes in text into internal text without a second copy where
// the bytes are UTF-8. On failure text holds the bytes still.
ErrorCode decode_text_in_place(std::string& text, TextFileFormat& format,
                               const CodePage& code_page = system_code_page());

// The length of a UTF-8 byte-order mark at the start of zero-terminated text: 3 or 0.
std::size_t utf8_bom_length(const char* text);

// File bytes turned into internal text piece by piece as they are read, each piece checked
// and normalised while it is fresh in the cache: the result of decode_text_in_place for UTF-8
// bytes without a zero byte, without a second pass over the whole text. Bytes of any other
// kind stop it (failed()); the caller then decodes the whole bytes with decode_text_in_place.
class TextFileDecoder {
public:
    // Appends to text, which the caller has emptied (and given room for the file's size).
    explicit TextFileDecoder(std::string& text) : text_(text) {}
    // The next bytes of the file; does nothing once failed.
    void put(const char* bytes, std::size_t length);
    bool failed() const { return failed_; }
    // After the last bytes: fills format and returns true, or false when the bytes were not
    // UTF-8 text (failed, or a character cut off at the end). format is unchanged then.
    bool finish(TextFileFormat& format);

private:
    // Checks and normalises bytes that hold no cut-off character at their end, writing to out;
    // returns the end of what was written, or null for bytes that are not UTF-8 text.
    char* decode(const char* bytes, std::size_t length, char* out);
    // Marks the decoder failed, the text cut back to kept bytes.
    void fail(std::size_t kept);

    std::string& text_;
    bool failed_ = false;
    // An incomplete character at the end of the last piece, checked once it is complete.
    unsigned char carry_[4] = {0, 0, 0, 0};
    std::size_t carry_length_ = 0;
    // Line ends: the "\n" last written came from a lone "\n" of the bytes (so a "\r" after it
    // pairs with it), and a "\n" right after the last "\r" belongs to it.
    bool free_newline_ = false;
    bool skip_newline_ = false;
    char last_byte_ = 0;
    // The line-end sequence of the first "\r": waiting for the byte after it, and found.
    bool newline_pending_ = false;
    bool newline_found_ = false;
    std::string newline_;
};

// Internal text to the bytes to write, in format's line ends and code page; never a byte-order
// mark. ERR_UNKNOWN_ENCODING (and a diagnostic line naming the first such character) when the
// code page lacks a character of the text; ERR_NO_MEMORY. On failure bytes is left unchanged.
ErrorCode encode_text_file(const std::string& text, const TextFileFormat& format,
                           std::string& bytes, const CodePage& code_page = system_code_page());
// The same, turning text itself into the bytes; on failure text is left unchanged.
ErrorCode encode_text_in_place(std::string& text, const TextFileFormat& format,
                               const CodePage& code_page = system_code_page());
