/*
 * Stateless helpers for UTF-8 byte strings: decoding and lower-casing through FLTK's UTF-8
 * functions, printf-style appending through a fixed stack buffer, hex dumps, blank trimming, path
 * joining, whole-string integer parsing, and splitting or checking host and port text. The
 * functions share no state; trimmed builds on trim, and split_host_port builds on trimmed.
 */
#include "model/string_helpers.h"

#include <FL/fl_utf8.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

unsigned utf8_decode_char(const char* p, int* len) {
    // fl_utf8len gives a non-positive length for a byte that cannot start a character; decoding is
    // then still given one byte, so its end pointer always lies past p.
    int n = fl_utf8len(*p);
    if (len) *len = n;
    int ignored = 0;
    return fl_utf8decode(p, p + (n > 0 ? n : 1), &ignored);
}

bool is_unicode_space(unsigned c) {
    return c == 0x09 || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200B) ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

bool utf8_to_lower(const std::string& in, std::string& out) {
    if (in.empty()) {
        out.clear();
        return true;
    }
    // fl_utf_tolower takes no output size, so the buffer allows four bytes per input byte plus
    // one. The result is built there before out is assigned, which is why out may be the very
    // string passed as in.
    const std::size_t size = 4 * in.size() + 1;
    char* buffer = new (std::nothrow) char[size];
    if (!buffer) return false;
    int written = fl_utf_tolower(reinterpret_cast<const unsigned char*>(in.data()),
                                 static_cast<int>(in.size()), buffer);
    out.assign(buffer, written > 0 ? static_cast<std::size_t>(written) : 0);
    delete[] buffer;
    return true;
}

bool string_vappendf(std::string& s, const char* format, va_list args) {
    char buffer[STRING_APPENDF_BUFFER];
    // vsnprintf returns the length the whole result would have, not what fit; a 20000-byte result
    // leaves 16383 bytes and a terminator in buffer, and those are appended before returning
    // false.
    int count = std::vsnprintf(buffer, sizeof buffer, format, args);
    if (count < 0) return false;
    if (count >= STRING_APPENDF_BUFFER) {
        s.append(buffer, STRING_APPENDF_BUFFER - 1);
        return false;
    }
    s.append(buffer, static_cast<std::size_t>(count));
    return true;
}

bool string_appendf(std::string& s, const char* format, ...) {
    va_list args;
    va_start(args, format);
    bool fit = string_vappendf(s, format, args);
    va_end(args);
    return fit;
}

void hex_dump(std::string& out, const void* data, std::size_t count) {
    if (count == 0) {
        out += "<no data>";
        return;
    }
    static const char kDigits[] = "0123456789abcdef";
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t row = 0; row < count; row += 16) {
        std::size_t n = count - row < 16 ? count - row : 16;
        for (std::size_t i = 0; i < n; ++i) {
            out += kDigits[bytes[row + i] >> 4];
            out += kDigits[bytes[row + i] & 15];
            out += ' ';
        }
        // A short row is padded with three blanks per missing byte: a 5-byte row takes 15 hex
        // columns plus 33 blanks, so its text column starts where a full row's does.
        out.append(3 * (16 - n), ' ');
        out += ' ';
        for (std::size_t i = 0; i < n; ++i) {
            unsigned char c = bytes[row + i];
            out += (c >= 0x20 && c <= 0x7E) ? static_cast<char>(c) : '.';
        }
        out += '\n';
    }
}

std::string& trim(std::string& s) {
    static const char kBlanks[] = " \t\n\r";
    // Trailing blanks are cut first; a string of only blanks is cleared here, so the
    // find_first_not_of below always finds a character.
    std::size_t last = s.find_last_not_of(kBlanks);
    if (last == std::string::npos) {
        s.clear();
        return s;
    }
    s.erase(last + 1);
    s.erase(0, s.find_first_not_of(kBlanks));
    return s;
}

std::string trimmed(const std::string& s) {
    std::string copy = s;
    return trim(copy);
}

std::string& path_join(std::string& base, const std::string& part) {
    if (part.empty()) return base;
    if (base.empty()) {
        base = part;
        return base;
    }
    bool base_slash = base.back() == '/';
    bool part_slash = part.front() == '/';
    // "a" with "b" gives "a/b"; "a/" with "b" or "a" with "/b" keep their one slash; "a/" with
    // "/b" drops the base's slash, giving "a/b".
    if (!base_slash && !part_slash) base += '/';
    if (base_slash && part_slash) base.pop_back();
    base += part;
    return base;
}

int parse_int(const std::string& text, int base, bool& ok) {
    ok = false;
    if (text.empty()) return 0;
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtol reports overflow only through errno, so it is cleared first. strtol skips leading
    // whitespace, so " 12" parses, while "12x" fails because end stops at the x.
    errno = 0;
    long value = std::strtol(begin, &end, base);
    if (errno != 0 || end == begin || end != begin + text.size()) return 0;
    if (value < INT_MIN || value > INT_MAX) return 0;
    ok = true;
    return static_cast<int>(value);
}

namespace {

bool is_hex_digit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

bool locate_ipv6_host_port(const std::string& text, std::size_t& open_bracket,
                           std::size_t& close_bracket, std::size_t& port_start) {
    open_bracket = close_bracket = port_start = std::string::npos;
    if (text.empty()) return false;
    std::size_t end = text.size();
    std::size_t scan = 0;
    // With a leading "[", the address ends at the last "]" and a port may follow; without one the
    // whole text is the address, so the check after the loop succeeds with no port.
    if (!text.empty() && text[0] == '[') {
        end = text.rfind(']');
        if (end == std::string::npos) return false;
        open_bracket = 0;
        close_bracket = end;
        scan = 1;
    }
    // Each group must be exactly four hex digits, and the one character after it is stepped over
    // as the separator. For "[2001:0db8:0000:0000:0000:0000:0000:0001]:8080" the brackets are at 0
    // and 40 and the port starts at 42.
    while (scan < end) {
        std::size_t stop = scan;
        while (stop < end && is_hex_digit(text[stop])) ++stop;
        if (stop - scan != 4) return false;
        scan = stop + 1;  // past the separator (or past the end)
    }
    if (end + 1 >= text.size()) return true;  // nothing after the address
    if (text[end + 1] != ':' || end + 2 >= text.size()) return false;
    for (std::size_t i = end + 2; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    port_start = end + 2;
    return true;
}

bool split_host_port(const std::string& text, std::string& host, std::string& port) {
    std::string t = trimmed(text);
    host.clear();
    port.clear();
    if (t.empty()) return false;
    // In brackets the first "]" closes the host; "[]" fails, and anything after "]" must start
    // with ":". "[::1]:80" gives host "::1" and port "80"; "[::1]:" succeeds with an empty port.
    if (t[0] == '[') {
        std::size_t close = t.find(']');
        if (close == std::string::npos || close == 1) return false;
        std::string rest = t.substr(close + 1);
        if (!rest.empty() && rest[0] != ':') return false;
        host = t.substr(1, close - 1);
        if (!rest.empty()) port = rest.substr(1);
        return true;
    }
    std::size_t colon = t.find(':');
    if (colon == std::string::npos) {
        host = t;
        return true;
    }
    if (t.find(':', colon + 1) != std::string::npos) {
        host = t;  // an IPv6 address: a port needs brackets
        return true;
    }
    if (colon == 0) return false;
    host = t.substr(0, colon);
    port = t.substr(colon + 1);
    return true;
}
