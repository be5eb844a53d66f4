// The first piecewise text decoder: a zero-byte pass, a validation pass and a line-end pass
// over each piece, the lines gathered in a stack buffer. Kept as the reference that the fused
// decoder must match byte for byte.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "model/text_file_format.h"

namespace reference {

inline bool is_valid_utf8(const char* bytes, std::size_t length) {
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
        const unsigned lead = *p;
        if (lead < 0x80) {
            ++p;
            continue;
        }
        int size;
        unsigned low = 0x80, high = 0xBF;  // the range of the byte after the lead
        if (lead < 0xC2) {
            return false;  // a continuation byte, or an overlong two-byte form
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
            return false;
        }
        if (end - p < size || p[1] < low || p[1] > high) return false;
        for (int k = 2; k < size; ++k)
            if ((p[k] & 0xC0) != 0x80) return false;
        p += size;
    }
    return true;
}

// The byte count of a UTF-8 character by its lead byte; 0 for a byte that cannot lead one.
inline std::size_t utf8_sequence_length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead < 0xC2) return 0;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    if (lead < 0xF5) return 4;
    return 0;
}

// Room for a normalised piece.
constexpr std::size_t DECODE_PIECE = 16 * 1024;

class TextFileDecoder {
public:
    explicit TextFileDecoder(std::string& text) : text_(text) {}
    bool failed() const { return failed_; }

    void put(const char* bytes, std::size_t length) {
        if (failed_ || length == 0) return;
        // First complete the character that the last piece cut off.
        while (carry_length_ > 0 && length > 0) {
            const std::size_t need = utf8_sequence_length(carry_[0]);
            carry_[carry_length_++] = static_cast<unsigned char>(*bytes++);
            --length;
            if (carry_length_ == need) {
                const char* whole = reinterpret_cast<const char*>(carry_);
                if (!is_valid_utf8(whole, need)) {
                    failed_ = true;
                    return;
                }
                put_normalized(whole, need);
                carry_length_ = 0;
            }
        }
        if (length == 0) return;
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
        put_checked(bytes, cut);
        if (failed_) return;
        carry_length_ = length - cut;
        std::memcpy(carry_, bytes + cut, carry_length_);
    }

    void put_checked(const char* bytes, std::size_t length) {
        if (std::memchr(bytes, '\0', length) || !is_valid_utf8(bytes, length)) {
            failed_ = true;
            return;
        }
        for (std::size_t done = 0; done < length;) {
            const std::size_t n = std::min(DECODE_PIECE, length - done);
            put_normalized(bytes + done, n);
            done += n;
        }
    }

    void put_normalized(const char* bytes, std::size_t length) {
        // Each "\r" is a line end; a lone "\n" before it (not one that ended the line end before)
        // or else a "\n" after it belongs to it. The bytes between are copied into a buffer that
        // stays in the cache; the output is never longer than the input.
        char out[DECODE_PIECE];
        std::size_t o = 0;
        const char* p = bytes;
        const char* const end = bytes + length;
        if (newline_pending_) {
            newline_ = *p == '\n' ? "\r\n" : "\r";
            newline_pending_ = false;
            newline_found_ = true;
        }
        while (p < end) {
            if (skip_newline_) {
                skip_newline_ = false;
                if (*p == '\n') {
                    ++p;
                    continue;
                }
            }
            // The bytes up to the next "\r".
            const char* run = p;
            const void* cr = std::memchr(p, '\r', static_cast<std::size_t>(end - p));
            p = cr ? static_cast<const char*>(cr) : end;
            const std::size_t copied = static_cast<std::size_t>(p - run);
            std::memcpy(out + o, run, copied);
            if (copied > 0) {
                o += copied;
                free_newline_ = p[-1] == '\n';
                last_byte_ = p[-1];
            }
            if (p == end) break;
            // The "\r".
            if (!newline_found_) {
                if (last_byte_ == '\n') {
                    newline_ = "\n\r";
                    newline_found_ = true;
                } else if (p + 1 < end) {
                    newline_ = p[1] == '\n' ? "\r\n" : "\r";
                    newline_found_ = true;
                } else {
                    newline_pending_ = true;
                }
            }
            if (free_newline_) {
                free_newline_ = false;  // "\n\r": its line end is written already
            } else {
                out[o++] = '\n';
                skip_newline_ = true;
            }
            last_byte_ = '\r';
            ++p;
        }
        text_.append(out, o);
    }

    bool finish(TextFileFormat& format) {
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

private:
    std::string& text_;
    bool failed_ = false;
    unsigned char carry_[4] = {0, 0, 0, 0};
    std::size_t carry_length_ = 0;
    bool free_newline_ = false;
    bool skip_newline_ = false;
    char last_byte_ = 0;
    bool newline_pending_ = false;
    bool newline_found_ = false;
    std::string newline_;
};

}  // namespace reference
