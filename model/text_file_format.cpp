#include "model/text_file_format.h"

#include <FL/fl_utf8.h>

#include <climits>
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

std::string normalize_newlines(const char* bytes, std::size_t length) {
    std::string out;
    out.reserve(length);
    std::size_t segment = 0;
    while (segment < length) {
        const void* found = std::memchr(bytes + segment, '\r', length - segment);
        if (!found) {
            out.append(bytes + segment, length - segment);
            break;
        }
        const std::size_t cr = static_cast<const char*>(found) - bytes;
        if (cr > segment && bytes[cr - 1] == '\n') {
            out.append(bytes + segment, cr - 1 - segment);
            segment = cr + 1;
        } else if (cr + 1 < length && bytes[cr + 1] == '\n') {
            out.append(bytes + segment, cr - segment);
            segment = cr + 2;
        } else {
            out.append(bytes + segment, cr - segment);
            segment = cr + 1;
        }
        out += '\n';
    }
    return out;
}

void replace_newlines(std::string& text, const std::string& newline) {
    if (newline == "\n") return;
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        if (c == '\n') {
            out += newline;
        } else {
            out += c;
        }
    }
    text.swap(out);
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

// The toolkit's UTF-8 test lets encoded UTF-16 surrogates (U+D800..U+DFFF) pass; they are not
// valid UTF-8 and must not be copied through as such. In bytes that passed that test, 0xED
// is always a lead byte.
bool has_encoded_surrogate(const char* bytes, std::size_t length) {
    for (std::size_t i = 0; i + 1 < length; ++i) {
        if (static_cast<unsigned char>(bytes[i]) == 0xED &&
            static_cast<unsigned char>(bytes[i + 1]) >= 0xA0) {
            return true;
        }
    }
    return false;
}

}  // namespace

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

ErrorCode decode_text_file(const char* bytes, std::size_t length, TextFileFormat& format,
                           std::string& text, const CodePage& code_page) {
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
        found.is_utf8 = length == 0 || (fl_utf8test(bytes, static_cast<unsigned>(length)) > 0 &&
                                        !has_encoded_surrogate(bytes, length));
        found.convertible = found.is_utf8 || !code_page.is_utf8();
        found.plain_newlines = length == 0 ? true : detect_newline(bytes, length, found.newline);
        if (length == 0) found.newline.clear();
        std::string result;
        if (found.is_utf8) {
            result.assign(bytes, length);
        } else {
            if (!found.convertible) {
                debug_log("TextFileFormat::decode_text_file", DBG_FILE,
                          "Not UTF-8, and the code page (%s) is UTF-8: cannot read\n",
                          code_page.name().c_str());
                return ERR_UNKNOWN_ENCODING;
            }
            ErrorCode code = ansi_to_utf8(bytes, length, result, code_page);
            if (code != ERR_OK) return code;
        }
        if (!found.plain_newlines) result = normalize_newlines(result.data(), result.size());
        text.swap(result);
        format = found;
        return ERR_OK;
    } catch (const std::bad_alloc&) {
        return ERR_NO_MEMORY;
    }
}

ErrorCode encode_text_file(const std::string& text, const TextFileFormat& format,
                           std::string& bytes, const CodePage& code_page) {
    try {
        std::string result;
        if (format.is_utf8) {
            result = text;
        } else {
            // Converted before the line ends are replaced, so that a diagnostic can name the
            // line; the system code pages are ASCII-compatible, so the order does not change
            // the bytes.
            ErrorCode code = utf8_to_ansi(text, result, code_page);
            if (code != ERR_OK) return code;
        }
        if (!format.plain_newlines && !format.newline.empty())
            replace_newlines(result, format.newline);
        bytes.swap(result);
        return ERR_OK;
    } catch (const std::bad_alloc&) {
        return ERR_NO_MEMORY;
    }
}
