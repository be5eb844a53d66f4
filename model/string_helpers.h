// Small, stateless helpers on UTF-8 byte strings.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

// Size of the formatting buffer of string_appendf; a result keeps at most 16383 bytes.
constexpr int STRING_APPENDF_BUFFER = 16384;

// Code point of the character at p; its byte length goes to *len (1 for ASCII, 2..6 for a
// lead byte, -1 for a continuation byte). Malformed bytes still decode to a code point.
unsigned utf8_decode_char(const char* p, int* len = nullptr);

// Tab, space, no-break space and the Unicode blanks; never a line end.
bool is_unicode_space(unsigned code_point);

// Lower-cases character by character into out (which may be in); false, with out unchanged,
// only when memory runs out.
bool utf8_to_lower(const std::string& in, std::string& out);

// printf-style append; false when the text was cut to 16383 bytes or could not be formatted
// (then nothing is appended).
bool string_appendf(std::string& s, const char* format, ...) __attribute__((format(printf, 2, 3)));
bool string_vappendf(std::string& s, const char* format, va_list args);

// Rows of 16 bytes: "xx " per byte (padded to 48 columns), a blank, the printable bytes
// ("." for others) and "\n". No bytes give "<no data>".
void hex_dump(std::string& out, const void* data, std::size_t count);

// Removes leading and trailing " \t\n\r" in place.
std::string& trim(std::string& s);
std::string trimmed(const std::string& s);

// Appends part to base with exactly one "/" between them.
std::string& path_join(std::string& base, const std::string& part);

// Whole-string strtol in the given base, within the signed 32-bit range; 0 and ok = false
// on failure.
int parse_int(const std::string& text, int base, bool& ok);

// Splits "host:port", "[v6]:port", "[v6]" or a bare IPv6 address (two or more ":") into host
// and port text (empty when none). False for an empty text or host.
bool split_host_port(const std::string& text, std::string& host, std::string& port);

// Tests for an IPv6 address of full four-digit groups, optionally bracketed and followed by
// ":digits". Positions are std::string::npos when absent.
bool locate_ipv6_host_port(const std::string& text, std::size_t& open_bracket,
                           std::size_t& close_bracket, std::size_t& port_start);
