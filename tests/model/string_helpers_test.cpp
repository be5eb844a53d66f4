/*
 * Checks the string helpers one table at a time: UTF-8 decoding and lower-casing, the set of
 * characters taken as blanks, bounded formatted appending, hex dumps, trimming, path joining,
 * integer parsing and splitting a host from a port. Each table pairs an input with its exact
 * output and, where a helper reports success, with the flag it must return. Output variables are
 * often seeded with values that no case expects, so a case also shows that the helper wrote them.
 */
#include "model/string_helpers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utf8DecodeChar, Lengths) {
    struct Case {
        const char* bytes;
        unsigned code_point;
        int length;
    };
    // The length is the byte count of the character, and bytes after it are not read into it. A
    // lone continuation byte decodes as its own value with length -1.
    const Case cases[] = {
        {"A", 0x41, 1},
        {"\xc3\xa9", 0xE9, 2},        // é
        {"\xc5\x99x", 0x159, 2},      // ř
        {"\xe2\x80\x8b", 0x200B, 3},  // zero-width space
        {"\xf0\x9f\x98\x80", 0x1F600, 4},
        {"\xa9", 0xA9, -1},  // lone continuation byte: decoded as itself
    };
    for (const Case& c : cases) {
        int length = 0;
        EXPECT_EQ(utf8_decode_char(c.bytes, &length), c.code_point) << c.bytes;
        EXPECT_EQ(length, c.length) << c.bytes;
    }
    EXPECT_EQ(utf8_decode_char("\xc3\xa9"), 0xE9u);  // length optional
}

TEST(IsUnicodeSpace, Set) {
    // Tab, space, no-break space and the listed Unicode blanks count, the zero-width space 200B
    // among them. Line ends, vertical tab, 200C, 2028 and FEFF do not.
    const unsigned spaces[] = {0x09,   0x20,   0xA0,   0x1680, 0x2000,
                               0x2005, 0x200B, 0x202F, 0x205F, 0x3000};
    const unsigned others[] = {0x0A, 0x0D, 0x0B, 0x41, 0x1FFF, 0x200C, 0x2028, 0xFEFF, 0x3001};
    for (unsigned c : spaces) EXPECT_TRUE(is_unicode_space(c)) << std::hex << c;
    for (unsigned c : others) EXPECT_FALSE(is_unicode_space(c)) << std::hex << c;
}

TEST(Utf8ToLower, Cases) {
    struct Case {
        std::string in, out;
    };
    // Accented two-byte Latin capitals are lowered and control characters pass through. The output
    // is replaced, not appended to, as junk shows.
    const Case cases[] = {
        {"", ""},
        {"Hello", "hello"},
        {"\xc5\xbdLU\xc5\xa4OU\xc4\x8cK\xc3\x9d",
         "\xc5\xbelu\xc5\xa5ou\xc4\x8dk\xc3\xbd"},                       // ŽLUŤOUČKÝ
        {"P\xc5\x98\xc3\x8dLI\xc5\xa0", "p\xc5\x99\xc3\xadli\xc5\xa1"},  // PŘÍLIŠ
        {"\xc3\x9f", "\xc3\x9f"},                                        // ß stays
        {"A\nB\tC", "a\nb\tc"},
    };
    for (const Case& c : cases) {
        std::string out = "junk";
        EXPECT_TRUE(utf8_to_lower(c.in, out));
        EXPECT_EQ(out, c.out);
    }
    std::string same = "MiXeD";
    // Input and output may be the same string.
    EXPECT_TRUE(utf8_to_lower(same, same));
    EXPECT_EQ(same, "mixed");
}

TEST(StringAppendf, Limit) {
    struct Case {
        std::size_t length;
        bool fit;
        std::size_t appended;
    };
    // At most 16383 bytes are appended. A longer result is cut to 16383 bytes, what fit is kept,
    // and the call returns false.
    const Case cases[] = {{0, true, 0},
                          {16382, true, 16382},
                          {16383, true, 16383},
                          {16384, false, 16383},
                          {40000, false, 16383}};
    for (const Case& c : cases) {
        std::string s = "pre";
        std::string text(c.length, 'y');
        EXPECT_EQ(string_appendf(s, "%s", text.c_str()), c.fit) << c.length;
        EXPECT_EQ(s, "pre" + text.substr(0, c.appended)) << c.length;
    }
    std::string s = "n=";
    EXPECT_TRUE(string_appendf(s, "%d/%s/%02x", -7, "ab", 10));
    EXPECT_EQ(s, "n=-7/ab/0a");
}

TEST(HexDump, Rows) {
    std::string out = "start\n";
    // No data appends <no data>, without a newline.
    hex_dump(out, "", 0);
    EXPECT_EQ(out, "start\n<no data>");

    const unsigned char three[] = {0x41, 0x00, 0x7a};
    out.clear();
    hex_dump(out, three, 3);
    // A row holds each byte as two hex digits and a space, padded to 48 columns, then a space and
    // the bytes as text, with dots for unprintable ones. Three bytes take 9 columns, so 39 blanks
    // follow.
    EXPECT_EQ(out, "41 00 7a " + std::string(39, ' ') + " A.z\n");

    // Bytes from 0x70 fill one row of 16, and the seventeenth, 0x80, gets a row of its own: 3 + 45
    // = 48 columns before its text.
    unsigned char bytes[17];
    for (int i = 0; i < 17; ++i)
        bytes[i] = static_cast<unsigned char>(0x70 + i);  // 0x7f unprintable
    out.clear();
    hex_dump(out, bytes, 16);
    EXPECT_EQ(out, "70 71 72 73 74 75 76 77 78 79 7a 7b 7c 7d 7e 7f  pqrstuvwxyz{|}~.\n");
    out.clear();
    hex_dump(out, bytes, 17);
    EXPECT_EQ(out,
              "70 71 72 73 74 75 76 77 78 79 7a 7b 7c 7d 7e 7f  pqrstuvwxyz{|}~.\n"
              "80 " +
                  std::string(45, ' ') + " .\n");
}

TEST(Trim, Cases) {
    struct Case {
        std::string in, out;
    };
    // Only ASCII space, tab, CR and LF are trimmed; no-break space and vertical tab stay. trim
    // works in place and returns its argument.
    const Case cases[] = {
        {" \t x \r\n", "x"},
        {"\t\n", ""},
        {"", ""},
        {"a b", "a b"},
        {"\xc2\xa0x\xc2\xa0", "\xc2\xa0x\xc2\xa0"},  // no-break space is not trimmed
        {"\v x", "\v x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(trimmed(c.in), c.out);
        std::string s = c.in;
        EXPECT_EQ(&trim(s), &s);
        EXPECT_EQ(s, c.out);
    }
}

TEST(PathJoin, Cases) {
    struct Case {
        std::string base, part, out;
    };
    // The seam gets one slash: it is added when neither side has one, and part's leading slash is
    // dropped when base ends in one. A doubled slash already in base stays, and an empty side
    // leaves the other unchanged.
    const Case cases[] = {
        {"a/", "/b", "a/b"},  {"a", "b", "a/b"},  {"", "b", "b"},
        {"a", "", "a"},       {"a/", "b", "a/b"}, {"a", "/b", "a/b"},
        {"a//", "b", "a//b"}, {"/", "/", "/"},    {"", "", ""},
    };
    for (const Case& c : cases) {
        std::string base = c.base;
        path_join(base, c.part);
        EXPECT_EQ(base, c.out) << c.base << " + " << c.part;
    }
}

TEST(ParseInt, Cases) {
    struct Case {
        std::string text;
        int base;
        int value;
        bool ok;
    };
    // Base 0 takes the base from the prefix: 0x gives 16 and a leading 0 gives 8. A leading blank
    // and a sign are allowed but trailing characters are not, and the whole string is checked, so
    // an embedded zero fails. Values outside int and bases 1 or 37 fail, and every failure returns
    // 0.
    const Case cases[] = {
        {"42", 10, 42, true},
        {" 42", 10, 42, true},
        {"-17", 10, -17, true},
        {"+5", 10, 5, true},
        {"0x1f", 0, 31, true},
        {"017", 0, 15, true},
        {"ff", 16, 255, true},
        {"2147483647", 10, 2147483647, true},
        {"-2147483648", 10, -2147483647 - 1, true},
        {"2147483648", 10, 0, false},
        {"99999999999", 10, 0, false},
        {"42x", 10, 0, false},
        {"", 10, 0, false},
        {" ", 10, 0, false},
        {"42 ", 10, 0, false},
        {"12", 1, 0, false},
        {"12", 37, 0, false},
        {std::string("4\0"
                     "2",
                     3),
         10, 0, false},
    };
    for (const Case& c : cases) {
        // ok starts as the opposite of the expected flag, so each case proves it is written.
        bool ok = !c.ok;
        EXPECT_EQ(parse_int(c.text, c.base, ok), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
}

TEST(SplitHostPort, Cases) {
    struct Case {
        std::string text;
        bool ok;
        std::string host, port;
    };
    // Blanks around the text are trimmed. A single colon splits host from port; the port may be
    // empty but the host may not. Several colons without brackets make the whole text the host. A
    // bracketed host must be non-empty and closed, and may be followed only by nothing or a colon
    // and a port.
    const Case cases[] = {
        {"server:9876", true, "server", "9876"},
        {"  server:9876\r\n", true, "server", "9876"},
        {"host", true, "host", ""},
        {"host:", true, "host", ""},
        {":80", false, "", ""},
        {"", false, "", ""},
        {" \t", false, "", ""},
        {"[::1]:9876", true, "::1", "9876"},
        {"[::1]", true, "::1", ""},
        {"[h]", true, "h", ""},
        {"[2001:0db8:0000:0000:0000:ff00:0042:8329]:80", true,
         "2001:0db8:0000:0000:0000:ff00:0042:8329", "80"},
        {"2001:db8::1", true, "2001:db8::1", ""},
        {"::1", true, "::1", ""},
        {"cafe:9876", true, "cafe", "9876"},
        {"cafe:80", true, "cafe", "80"},
        {"[]:80", false, "", ""},
        {"[::1", false, "", ""},
        {"[::1]x", false, "", ""},
        {"192.168.1.2:2000", true, "192.168.1.2", "2000"},
    };
    for (const Case& c : cases) {
        // Host and port are compared only on success.
        std::string host = "h?", port = "p?";
        EXPECT_EQ(split_host_port(c.text, host, port), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(host, c.host) << c.text;
            EXPECT_EQ(port, c.port) << c.text;
        }
    }
}

TEST(LocateIpv6HostPort, Form) {
    const std::size_t none = std::string::npos;
    struct Case {
        std::string text;
        bool form;
        std::size_t open, close, port;
    };
    // Positions are indexes into the text, or npos when absent: for the bracketed full address the
    // bracket closes at 40 and the port starts at 42, after the colon. The positions are compared
    // only when the form is recognised.
    const Case cases[] = {
        {"2001:0db8:0000:0000:0000:ff00:0042:8329", true, none, none, none},
        {"[2001:0db8:0000:0000:0000:ff00:0042:8329]:80", true, 0, 40, 42},
        {"[2001:0db8:0000:0000:0000:ff00:0042:8329]", true, 0, 40, none},
        {"cafe:9876", true, none, none, none},
        {"[::1]:9876", false, 0, 4, none},
        {"[cafe]:", false, 0, 5, none},
        {"[cafe]:8x", false, 0, 5, none},
        {"[cafe", false, none, none, none},
        {"server", false, none, none, none},
    };
    for (const Case& c : cases) {
        std::size_t open = 7, close = 7, port = 7;
        EXPECT_EQ(locate_ipv6_host_port(c.text, open, close, port), c.form) << c.text;
        if (c.form) {
            EXPECT_EQ(open, c.open) << c.text;
            EXPECT_EQ(close, c.close) << c.text;
            EXPECT_EQ(port, c.port) << c.text;
        }
    }
}

}  // namespace
