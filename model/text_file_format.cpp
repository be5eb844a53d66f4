#include "model/text_file_format.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>

#include "model/debug_log.h"
#include "model/string_helpers.h"

bool detect_newline(const char* bytes, std::size_t length, std::string& newline) {
    if (length == 0) length = std::strlen(bytes);
    const char* cr = static_cast<const char*>(std::memchr(bytes, '\r', length));
    if (!cr) {
        newline.clear();
        return true;
    }
    if (cr > bytes && cr[-1] == '\n') {
        newline = "\n\r";
    } else if (cr + 1 < bytes + length && cr[1] == '\n') {
        newline = "\r\n";
    } else {
        newline = "\r";
    }
    return false;
}

std::size_t normalize_newlines_in_place(char* bytes, std::size_t length) {
    // The output is never longer than what has been read, so it is written over the input.
    std::size_t out = 0;
    std::size_t segment = 0;
    while (segment < length) {
        const void* found = std::memchr(bytes + segment, '\r', length - segment);
        std::size_t cr =
            found ? static_cast<std::size_t>(static_cast<const char*>(found) - bytes) : length;
        std::size_t copy_end = cr;
        std::size_t next = cr + 1;
        if (found) {
            if (cr > segment && bytes[cr - 1] == '\n') {
                copy_end = cr - 1;  // "\n\r" is one line end
            } else if (cr + 1 < length && bytes[cr + 1] == '\n') {
                next = cr + 2;  // "\r\n"
            }
        }
        std::memmove(bytes + out, bytes + segment, copy_end - segment);
        out += copy_end - segment;
        if (!found) break;
        bytes[out++] = '\n';
        segment = next;
    }
    return out;
}

std::string normalize_newlines(const char* bytes, std::size_t length) {
    std::string out(bytes, length);
    out.resize(normalize_newlines_in_place(&out[0], out.size()));
    return out;
}

void replace_newlines(std::string& text, const std::string& newline) {
    if (newline == "\n") return;
    if (newline.size() == 1) {
        for (char& c : text)
            if (c == '\n') c = newline[0];
        return;
    }
    if (newline.empty()) {
        text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
        return;
    }
    const std::size_t old_size = text.size();
    const std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    if (lines == 0) return;
    // Grown in place from the back, so that no second copy of the text is needed.
    text.resize(old_size + lines * (newline.size() - 1));
    std::size_t to = text.size();
    for (std::size_t from = old_size; from-- > 0;) {
        if (text[from] == '\n') {
            to -= newline.size();
            std::copy(newline.begin(), newline.end(),
                      text.begin() + static_cast<std::ptrdiff_t>(to));
        } else {
            text[--to] = text[from];
        }
    }
}

namespace {

// 1-based line and column (in characters) of a byte offset of UTF-8 text.
void text_position(const std::string& text, std::size_t offset, int& line, int& column) {
    line = 1;
    column = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ++line;
            column = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++column;
        }
    }
}

// The byte count of the UTF-8 character at p, ending by end, that starts with a byte of 0x80 or
// more; 0 when it is not one as a file may hold it.
inline std::size_t utf8_character_length(const unsigned char* p, const unsigned char* end) {
    const unsigned lead = *p;
    std::size_t size;
    unsigned low = 0x80, high = 0xBF;  // the range of the byte after the lead
    if (lead < 0xC2) {
        return 0;  // a continuation byte, or an overlong two-byte form
    } else if (lead < 0xE0) {
        size = 2;
    } else if (lead < 0xF0) {
        size = 3;
        if (lead == 0xE0) low = 0xA0;   // overlong
        if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead < 0xF5) {
        size = 4;
        if (lead == 0xF0) low = 0x90;   // overlong
        if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
    } else {
        return 0;
    }
    if (static_cast<std::size_t>(end - p) < size || p[1] < low || p[1] > high) return 0;
    for (std::size_t k = 2; k < size; ++k)
        if ((p[k] & 0xC0) != 0x80) return 0;
    return size;
}

}  // namespace

bool is_valid_utf8(const char* bytes, std::size_t length) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
    const unsigned char* const end = p + length;
    constexpr uint64_t HIGH_BITS = 0x8080808080808080ull;
    while (p < end) {
        // Subtitle files are mostly ASCII: those runs are passed over sixteen bytes or a word
        // at a time.
#if defined(__SSE2__)
        while (end - p >= 16) {
            const int high =
                _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
            if (high != 0) {
                p += __builtin_ctz(static_cast<unsigned>(high));
                break;
            }
            p += 16;
        }
#endif
        uint64_t word;
        while (end - p >= 8 && (std::memcpy(&word, p, 8), (word & HIGH_BITS) == 0)) p += 8;
        if (p == end) break;
        if (*p < 0x80) {
            ++p;
            continue;
        }
        const std::size_t size = utf8_character_length(p, end);
        if (size == 0) return false;
        p += size;
    }
    return true;
}

ErrorCode ansi_to_utf8(const char* bytes, std::size_t length, std::string& text,
                       const CodePage& code_page) {
    std::size_t bad = 0;
    ErrorCode code = code_page.to_utf8(bytes, length, text, &bad);
    if (code == ERR_UNKNOWN_ENCODING) {
        debug_log("TextFileFormat::ansi_to_utf8", DBG_FILE,
                  "Byte 0x%02x at offset %zu is not text in code page %s\n",
                  bad < length ? static_cast<unsigned char>(bytes[bad]) : 0u, bad,
                  code_page.name().c_str());
    }
    return code;
}

ErrorCode utf8_to_ansi(const std::string& text, std::string& bytes, const CodePage& code_page) {
    std::size_t bad = 0;
    ErrorCode code = code_page.from_utf8(text, bytes, &bad);
    if (code == ERR_UNKNOWN_ENCODING) {
        int line = 0, column = 0;
        text_position(text, bad, line, column);
        unsigned character = bad < text.size() ? utf8_decode_char(text.c_str() + bad) : 0;
        debug_log("TextFileFormat::utf8_to_ansi", DBG_FILE,
                  "Character U+%04X at line %d, column %d (byte %zu) has no equivalent in code "
                  "page %s; not saved\n",
                  character, line, column, bad, code_page.name().c_str());
    }
    return code;
}

ErrorCode decode_text_in_place(std::string& text, TextFileFormat& format,
                               const CodePage& code_page) {
    const char* bytes = text.data();
    const std::size_t length = text.size();
    if (length > 0 && std::memchr(bytes, '\0', length)) {
        // Cutting at the zero byte would lose the rest silently; UTF-16 without a byte-order
        // mark is the usual cause.
        debug_log("TextFileFormat::decode_text_file", DBG_FILE,
                  "Zero byte at offset %zu: not a text file (UTF-16?)\n",
                  static_cast<std::size_t>(
                      static_cast<const char*>(std::memchr(bytes, '\0', length)) - bytes));
        return ERR_UNKNOWN_ENCODING;
    }
    if (length > UINT_MAX) return ERR_NO_MEMORY;
    try {
        TextFileFormat found;
        found.is_utf8 = is_valid_utf8(bytes, length);
        found.convertible = found.is_utf8 || !code_page.is_utf8();
        found.plain_newlines = length == 0 ? true : detect_newline(bytes, length, found.newline);
        if (length == 0) found.newline.clear();
        if (!found.is_utf8) {
            if (!found.convertible) {
                debug_log("TextFileFormat::decode_text_file", DBG_FILE,
                          "Not UTF-8, and the code page (%s) is UTF-8: cannot read\n",
                          code_page.name().c_str());
                return ERR_UNKNOWN_ENCODING;
            }
            std::string converted;
            ErrorCode code = ansi_to_utf8(bytes, length, converted, code_page);
            if (code != ERR_OK) return code;
            text.swap(converted);
        }
        if (!found.plain_newlines) text.resize(normalize_newlines_in_place(&text[0], text.size()));
        format = found;
        return ERR_OK;
    } catch (const std::bad_alloc&) {
        return ERR_NO_MEMORY;
    }
}

std::size_t utf8_bom_length(const char* text) {
    return static_cast<unsigned char>(text[0]) == 0xEF &&
                   static_cast<unsigned char>(text[1]) == 0xBB &&
                   static_cast<unsigned char>(text[2]) == 0xBF
               ? 3
               : 0;
}

namespace {

// The byte count of a UTF-8 character by its lead byte; 0 for a byte that cannot lead one.
std::size_t utf8_sequence_length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead < 0xC2) return 0;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    if (lead < 0xF5) return 4;
    return 0;
}

}  // namespace

void TextFileDecoder::put(const char* bytes, std::size_t length) {
    if (failed_ || length == 0) return;
    // The text grows once by the most this piece can add (the output is never longer than the
    // bytes, the carried character's included) and is cut back to what was written.
    const std::size_t start = text_.size();
    text_.resize(start + carry_length_ + length);
    char* out = &text_[start];
    // First complete the character that the last piece cut off.
    while (carry_length_ > 0 && length > 0) {
        const std::size_t need = utf8_sequence_length(carry_[0]);
        carry_[carry_length_++] = static_cast<unsigned char>(*bytes++);
        --length;
        if (carry_length_ == need) {
            out = decode(reinterpret_cast<const char*>(carry_), need, out);
            if (!out) {
                fail(start);
                return;
            }
            carry_length_ = 0;
        }
    }
    if (length > 0) {
        // A character cut off at the end waits for the next piece.
        std::size_t cut = length;
        std::size_t back = 0;
        while (back < 3 && back < length &&
               (static_cast<unsigned char>(bytes[length - 1 - back]) & 0xC0) == 0x80)
            ++back;
        if (back < length) {
            const std::size_t lead_at = length - 1 - back;
            const std::size_t need =
                utf8_sequence_length(static_cast<unsigned char>(bytes[lead_at]));
            if (need > 1 && back + 1 < need) cut = lead_at;
        }
        const std::size_t kept = static_cast<std::size_t>(out - text_.data());
        out = decode(bytes, cut, out);
        if (!out) {
            // Nothing of a bad piece stays, though a character completed from the last piece
            // does. (The callers throw the text away on failure anyway.)
            fail(kept);
            return;
        }
        carry_length_ = length - cut;
        std::memcpy(carry_, bytes + cut, carry_length_);
    }
    text_.resize(static_cast<std::size_t>(out - text_.data()));
}

void TextFileDecoder::fail(std::size_t kept) {
    text_.resize(kept);
    failed_ = true;
}

#if !defined(__SSE2__)
namespace {

// Whether none of the eight bytes is a zero byte, a "\r" or 0x80 or more.
inline bool plain_word(uint64_t word) {
    constexpr uint64_t ONES = 0x0101010101010101ull, HIGH_BITS = 0x8080808080808080ull;
    const uint64_t cr = word ^ (ONES * '\r');
    return ((((word - ONES) & ~word) | ((cr - ONES) & ~cr) | word) & HIGH_BITS) == 0;
}

}  // namespace
#endif

char* TextFileDecoder::decode(const char* bytes, std::size_t length, char* out) {
    // One pass: runs of plain bytes are copied sixteen at a time (two-byte characters, common
    // in subtitles, pass with them, and so does the "\r" of a "\r\n" once the line end is
    // known); a zero byte, any other "\r" or character is handled on its own. Each "\r" is a
    // line end; a lone "\n" before it (not one that ended the line end before) or else a "\n"
    // after it belongs to it. out has room for length bytes.
    if (length == 0) return out;
    const char* p = bytes;
    const char* const end = bytes + length;
    if (newline_pending_) {
        newline_ = *p == '\n' ? "\r\n" : "\r";
        newline_pending_ = false;
        newline_found_ = true;
    }
    const char* dropped = nullptr;  // the "\n" of the last "\r\n", not written
    if (skip_newline_) {
        skip_newline_ = false;
        if (*p == '\n') dropped = p++;
    }
    // Kept in locals: the writes through out could reach the members.
    const bool lone_newline_first = free_newline_;
    bool found = newline_found_;
    auto after_lone_newline = [&](const char* cr) {
        return cr == bytes ? lone_newline_first : cr[-1] == '\n' && cr - 1 != dropped;
    };
    for (;;) {
#if defined(__SSE2__)
        const __m128i cr = _mm_set1_epi8('\r');
        const __m128i zero = _mm_setzero_si128();
        while (end - p >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            // Written whole: out is never ahead of p, so there is room.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
            const __m128i stop = _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, zero));
            unsigned special = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(stop, v)));
            if (special != 0) {
                const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(v));
                if (high != 0) {
                    // Signed, 0x80..0xBF are below -64 and 0xC2..0xDF lie in -62..-33.
                    const unsigned follow = static_cast<unsigned>(
                        _mm_movemask_epi8(_mm_cmplt_epi8(v, _mm_set1_epi8(-64))));
                    const unsigned lead = static_cast<unsigned>(
                        _mm_movemask_epi8(_mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(-63)),
                                                        _mm_cmplt_epi8(v, _mm_set1_epi8(-32)))));
                    const unsigned pairs = lead & (follow >> 1);
                    special = static_cast<unsigned>(_mm_movemask_epi8(stop)) |
                              (high & ~(pairs | pairs << 1));
                }
                if (special != 0) {
                    const unsigned k = static_cast<unsigned>(__builtin_ctz(special));
                    p += k;
                    out += k;
                    if (*p == '\r' && found && end - p >= 2 && p[1] == '\n' &&
                        !after_lone_newline(p)) {
                        *out++ = '\n';
                        dropped = p + 1;
                        p += 2;
                        continue;
                    }
                    break;
                }
            }
            p += 16;
            out += 16;
        }
#else
        uint64_t word;
        while (end - p >= 8 && (std::memcpy(&word, p, 8), plain_word(word))) {
            std::memcpy(out, p, 8);
            p += 8;
            out += 8;
        }
#endif
        if (p == end) break;
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '\r') {
            const bool after_lone = after_lone_newline(p);
            if (!found) {
                const char before = p == bytes ? last_byte_ : p[-1];
                if (before == '\n') {
                    newline_ = "\n\r";
                    found = true;
                } else if (p + 1 < end) {
                    newline_ = p[1] == '\n' ? "\r\n" : "\r";
                    found = true;
                } else {
                    newline_pending_ = true;
                }
            }
            ++p;
            if (!after_lone) {  // else "\n\r": its line end is written already
                *out++ = '\n';
                if (p == end) {
                    skip_newline_ = true;
                    break;
                }
                if (*p == '\n') dropped = p++;
            }
        } else if (c >= 0x80) {
            const std::size_t size =
                utf8_character_length(reinterpret_cast<const unsigned char*>(p),
                                      reinterpret_cast<const unsigned char*>(end));
            if (size == 0) return nullptr;
            if (end - p >= 4) {
                std::memcpy(out, p, 4);
            } else {
                for (std::size_t k = 0; k < size; ++k) out[k] = p[k];
            }
            p += size;
            out += size;
        } else if (c == 0) {
            return nullptr;
        } else {
            *out++ = *p++;
        }
        if (p == end) break;
    }
    newline_found_ = found;
    free_newline_ = end[-1] == '\n' && end - 1 != dropped;
    last_byte_ = end[-1];
    return out;
}

bool TextFileDecoder::finish(TextFileFormat& format) {
    if (failed_ || carry_length_ > 0) {
        failed_ = true;
        return false;
    }
    if (newline_pending_) {
        newline_ = "\r";
        newline_found_ = true;
    }
    format.is_utf8 = true;
    format.convertible = true;
    format.plain_newlines = !newline_found_;
    format.newline = newline_found_ ? newline_ : std::string();
    return true;
}

ErrorCode decode_text_file(const char* bytes, std::size_t length, TextFileFormat& format,
                           std::string& text, const CodePage& code_page) {
    try {
        std::string result(bytes, length);
        ErrorCode code = decode_text_in_place(result, format, code_page);
        if (code == ERR_OK) text.swap(result);
        return code;
    } catch (const std::bad_alloc&) {
        return ERR_NO_MEMORY;
    }
}

ErrorCode encode_text_in_place(std::string& text, const TextFileFormat& format,
                               const CodePage& code_page) {
    try {
        if (!format.is_utf8) {
            // Converted before the line ends are replaced, so that a diagnostic can name the
            // line; the system code pages are ASCII-compatible, so the order does not change
            // the bytes.
            std::string converted;
            ErrorCode code = utf8_to_ansi(text, converted, code_page);
            if (code != ERR_OK) return code;
            text.swap(converted);
        }
        if (!format.plain_newlines && !format.newline.empty())
            replace_newlines(text, format.newline);
        return ERR_OK;
    } catch (const std::bad_alloc&) {
        return ERR_NO_MEMORY;
    }
}

ErrorCode encode_text_file(const std::string& text, const TextFileFormat& format,
                           std::string& bytes, const CodePage& code_page) {
    try {
        std::string result = text;
        ErrorCode code = encode_text_in_place(result, format, code_page);
        if (code == ERR_OK) bytes.swap(result);
        return code;
    } catch (const std::bad_alloc&) {
        return ERR_NO_MEMORY;
    }
}
