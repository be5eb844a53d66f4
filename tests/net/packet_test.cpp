// Datagram header, packet bodies, the reader's size rules, text forms and number order.
#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "net/auto_packet.h"
#include "net/packet.h"
#include "net/packet_reader.h"
#include "net_test_util.h"

namespace pt = boost::posix_time;

namespace {

// A failed serialization (-1) gives an empty Bytes rather than a test failure, so tests can check
// the size themselves.
Bytes datagram_of(UdpPacket& p) {
    std::uint8_t buf[UDP_MAX_DATAGRAM];
    const int n = SerializePacket(buf, p);
    if (n < 0) return Bytes();
    return Bytes(buf, buf + n);
}

// A datagram with a correct header of the given type and number, followed by body.
Bytes raw_datagram(int type, const Bytes& body, std::uint32_t number = 1, int flags = 0) {
    // Only the 20-byte header comes from the packet code; the body is appended as given, so any
    // length can be fed to the reader's size checks.
    UdpPacketHeader h(number, type, "", flags);
    Bytes d(20);
    h.SerializeHeader(d.data());
    return d + body;
}

NetTime at_ms(std::int64_t ms) {
    // No offset here: at_ms(0) is the time written as zero on the wire.
    return ms_to_time(ms);
}

Bytes pd(double v) {
    // Ten bytes is the fixed width of a portable double on the wire, as every double field of Play
    // shows.
    Bytes b(10);
    WriteDouble(b.data(), v);
    return b;
}

}  // namespace

TEST(Crc, IsCrc16Arc) {
    // "123456789" is the usual CRC check input, and 0xBB3D is the CRC-16/ARC result for it.
    const char* digits = "123456789";
    EXPECT_EQ(0xBB3D, Crc16(reinterpret_cast<const std::uint8_t*>(digits), 9));
}

TEST(Header, GoldenBytesAndCrc) {
    UdpPacketShow show(1);
    const Bytes d = datagram_of(show);
    ASSERT_GE(d.size(), 20u);
    const Bytes header(d.begin(), d.begin() + 20);
    // Bytes 0 to 3 hold number 1 little-endian, 4 to 9 and 10 to 15 the unset sent and orig times
    // as six 0xFF bytes each, 16 the type (3, Show), 17 the flags and 18 to 19 the CRC.
    EXPECT_EQ(bytes({1, 0, 0, 0}) + repeat(0xFF, 12) + bytes({3, 0, 0xAE, 0x3C}), header);
    // Run over all 20 bytes including its own CRC, the CRC comes out 0.
    EXPECT_EQ(0, Crc16(header.data(), 20));
}

TEST(Header, TimesAndFlagsOnTheWire) {
    UdpPacketTouch t(0x04030201);
    t.sent = at_ms(0x010203040506);
    t.orig = at_ms(0);
    t.flags = PACKET_FLAG_ACK;
    const Bytes d = datagram_of(t);
    // Every field is little-endian: number 0x04030201 gives 1,2,3,4, sent 0x010203040506 gives
    // 6,5,4,3,2,1, orig at zero gives six zeros, then type 4 (Touch) and flags 1 (ACK).
    EXPECT_EQ(bytes({1, 2, 3, 4, 6, 5, 4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 4, 1}),
              Bytes(d.begin(), d.begin() + 18));

    PacketSlot slot;
    ASSERT_EQ(PT_TOUCH, PacketReader::Read(d.data(), static_cast<int>(d.size()), slot));
    EXPECT_EQ(0x04030201u, slot->number);
    EXPECT_EQ(PACKET_FLAG_ACK, slot->flags);
    EXPECT_TRUE(TimesEqual(t.sent, slot->sent));
    EXPECT_TRUE(TimesEqual(t.orig, slot->orig));
    EXPECT_EQ("Touch", slot->name);
}

TEST(Header, AnyFlippedHeaderBitIsDroppedSilently) {
    UdpPacketShow show(1, 5, "abc");
    const Bytes good = datagram_of(show);
    PacketSlot slot;
    // All 160 header bits are flipped one at a time; the CRC catches each, and Read returns 0
    // without writing to the log.
    for (int bit = 0; bit < 160; ++bit) {
        Bytes bad = good;
        bad[bit / 8] ^= static_cast<std::uint8_t>(1 << (bit % 8));
        std::string log = captured_log([&] {
            EXPECT_EQ(0, PacketReader::Read(bad.data(), static_cast<int>(bad.size()), slot)) << bit;
        });
        EXPECT_EQ("", log) << bit;
        EXPECT_FALSE(slot);
    }
    EXPECT_EQ(PT_SHOW, PacketReader::Read(good.data(), static_cast<int>(good.size()), slot));
}

TEST(Header, UnserializeResults) {
    UdpPacketBye bye(3);
    Bytes d = datagram_of(bye);
    UdpPacketHeader h(0, 0, "", 0);
    // Unserialize returns -1 for fewer than 20 bytes, 20 consumed bytes on success, and -2 when
    // the CRC fails, here after flipping one bit of the number.
    EXPECT_EQ(-1, UdpPacketHeader::Unserialize(d.data(), 19, h));
    EXPECT_EQ(20, UdpPacketHeader::Unserialize(d.data(), 20, h));
    d[0] ^= 1;
    EXPECT_EQ(-2, UdpPacketHeader::Unserialize(d.data(), 20, h));
}

// ---- Bodies of every type, byte for byte, and back.

struct BodyCase {
    const char* what;
    std::function<void(PacketSlot&)> build;
    Bytes body;
    bool selfEqual = true;  // an unset time equals nothing, so such a packet is never equal
};

// Numbers are 4 bytes little-endian and strings end in NUL; Bye and Touch have no body; FileHeader
// length 300 is 0x12C, written 2C 01; FileBody puts id, dstOffset 460 (0x1CC, CC 01) and length 3
// before the bytes.
std::vector<BodyCase> body_cases() {
    std::vector<BodyCase> c;
    c.push_back({"Show 5 abc", [](PacketSlot& s) { s.Emplace<UdpPacketShow>(1, 5, "abc"); },
                 bytes({5, 0, 0, 0, 0x61, 0x62, 0x63, 0})});
    c.push_back({"Show hide", [](PacketSlot& s) { s.Emplace<UdpPacketShow>(1, SHOW_HIDE, ""); },
                 bytes({0xFE, 0xFF, 0xFF, 0xFF, 0})});
    c.push_back({"Hi", [](PacketSlot& s) { s.Emplace<UdpPacketHi>(1, "a", "b", "c"); },
                 bytes({'a', 0, 'b', 0, 'c', 0})});
    c.push_back({"Hi empty", [](PacketSlot& s) { s.Emplace<UdpPacketHi>(1, "", "", ""); },
                 bytes({0, 0, 0})});
    c.push_back({"Chat", [](PacketSlot& s) { s.Emplace<UdpPacketChat>(1)->text = "hi"; },
                 bytes({'h', 'i', 0})});
    c.push_back({"Msg", [](PacketSlot& s) { s.Emplace<UdpPacketMsg>(1, 0x01020304); },
                 bytes({4, 3, 2, 1})});
    c.push_back({"Msg negative", [](PacketSlot& s) { s.Emplace<UdpPacketMsg>(1, -1); },
                 bytes({0xFF, 0xFF, 0xFF, 0xFF})});
    c.push_back({"Bye", [](PacketSlot& s) { s.Emplace<UdpPacketBye>(1); }, Bytes()});
    c.push_back({"Touch", [](PacketSlot& s) { s.Emplace<UdpPacketTouch>(1); }, Bytes()});
    c.push_back(
        {"Perms", [](PacketSlot& s) { s.Emplace<UdpPacketPerms>(1, 15); }, bytes({15, 0, 0, 0})});
    c.push_back({"Perms high bit", [](PacketSlot& s) { s.Emplace<UdpPacketPerms>(1, 0x80000001u); },
                 bytes({1, 0, 0, 0x80})});
    c.push_back({"Load", [](PacketSlot& s) { s.Emplace<UdpPacketLoad>()->fileId = 0x11223344; },
                 bytes({0x44, 0x33, 0x22, 0x11})});
    c.push_back({"FileHeader", [](PacketSlot& s) { s.Emplace<UdpPacketFileHeader>(7, 1, 300, 1); },
                 bytes({7, 0, 0, 0, 1, 0, 0, 0, 0x2C, 1, 0, 0})});
    c.push_back({"FileBody",
                 [](PacketSlot& s) {
                     static const std::uint8_t abc[] = {0x41, 0x42, 0x43};
                     NetChunk chunk;
                     chunk.SetBorrowed(abc, 3);
                     chunk.dstOffset = 460;
                     s.Emplace<UdpPacketFileBody>(9, &chunk, 1);
                 },
                 bytes({9, 0, 0, 0, 0xCC, 1, 0, 0, 3, 0, 0, 0, 0x41, 0x42, 0x43})});
    // Play is a 6-byte start time (unset, all 0xFF), then 10-byte doubles for timecode 12.5, delay
    // 0 and speed 1.0, one playing byte, then shownSub 3 and nextSub 4: 6 + 30 + 1 + 8 = 45 bytes.
    c.push_back({"Play",
                 [](PacketSlot& s) {
                     auto* p = s.Emplace<UdpPacketPlay>(1);
                     p->startTimecode = 12.5;
                     p->isPlaying = true;
                     p->shownSub = 3;
                     p->nextSub = 4;
                 },
                 repeat(0xFF, 6) + bytes({0, 4, 0, 0, 0, 0, 0, 0, 0, 0x19}) + repeat(0, 10) +
                     bytes({0, 1, 0, 0, 0, 0, 0, 0, 0, 0x10}) + bytes({1, 3, 0, 0, 0, 4, 0, 0, 0}),
                 false});
    // Speed -2.5 and shownSub -2 (FE FF FF FF) are set, nextSub keeps its default -1 as four FF
    // bytes, and timestamp 0x0A0B0C goes out low byte first.
    c.push_back({"Play with start",
                 [](PacketSlot& s) {
                     auto* p = s.Emplace<UdpPacketPlay>(1);
                     p->startTimestamp = ms_to_time(0x0A0B0C);
                     p->speed = -2.5;
                     p->shownSub = -2;
                 },
                 bytes({0x0C, 0x0B, 0x0A, 0, 0, 0}) + repeat(0, 20) +
                     bytes({1, 2, 0, 0, 0, 0, 0, 0, 0, 0x14}) +
                     bytes({0, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})});
    return c;
}

TEST(Body, GoldenBytesAndReadBack) {
    // Each case checks the declared length, the exact body, the type and name read back, IsEqual
    // both ways, and that re-serializing the read packet and a Copy of it gives the same datagram.
    for (const BodyCase& c : body_cases()) {
        SCOPED_TRACE(c.what);
        PacketSlot built;
        c.build(built);
        ASSERT_TRUE(built);
        EXPECT_EQ(static_cast<int>(c.body.size()), built->SerializedLength());
        const Bytes d = datagram_of(*built.get());
        ASSERT_EQ(20 + c.body.size(), d.size());
        EXPECT_EQ(c.body, Bytes(d.begin() + 20, d.end()));

        PacketSlot read;
        ASSERT_EQ(built->type, PacketReader::Read(d.data(), static_cast<int>(d.size()), read));
        EXPECT_EQ(built->name, read->name);
        // For Play the unset start time makes IsEqual false, yet the bytes still match.
        EXPECT_EQ(c.selfEqual, built->IsEqual(*read.get()));
        EXPECT_EQ(c.selfEqual, read->IsEqual(*built.get()));
        EXPECT_EQ(d, datagram_of(*read.get()));

        PacketSlot copied;
        ASSERT_TRUE(PacketReader::Copy(*read.get(), copied));
        EXPECT_EQ(c.selfEqual, copied->IsEqual(*read.get()));
        EXPECT_EQ(d, datagram_of(*copied.get()));
    }
}

TEST(Body, PlayDatagramIs65Bytes) {
    UdpPacketPlay play;
    // 45 = 6 for the start time + 3 × 10 for the doubles + 1 for the playing flag + 4 + 4 for the
    // two sub numbers.
    EXPECT_EQ(45, play.SerializedLength());
    EXPECT_EQ(65u, datagram_of(play).size());
    // A new Play carries the player's defaults.
    EXPECT_FALSE(is_valid_time(play.startTimestamp));
    EXPECT_EQ(1.0, play.speed);
    EXPECT_EQ(-1, play.shownSub);
    EXPECT_EQ(-1, play.nextSub);
    EXPECT_FALSE(play.isPlaying);
}

TEST(Body, PlaceholderIsTwentyBytes) {
    // The header alone: number 0xFFFFFFFF as four FF bytes, type 0 at byte 16 and 0xDD at byte 17,
    // the length and byte 17 that AllocPacket(nullptr) also gives.
    UdpPacketInvalid inv;
    const Bytes d = datagram_of(inv);
    ASSERT_EQ(20u, d.size());
    EXPECT_EQ(0xDD, d[17]);
    EXPECT_EQ(0, d[16]);
    EXPECT_EQ(repeat(0xFF, 4), Bytes(d.begin(), d.begin() + 4));
}

TEST(Body, ShowTextLimit) {
    // 20 header + 4 number + 487 text + 1 NUL = 512; one more text byte fails with -1 instead of
    // being cut, however long the text.
    UdpPacketShow fits(1, 1, std::string(487, 'x'));
    EXPECT_EQ(512u, datagram_of(fits).size());
    UdpPacketShow tooLong(1, 1, std::string(488, 'x'));
    std::uint8_t buf[UDP_MAX_DATAGRAM];
    EXPECT_EQ(-1, SerializePacket(buf, tooLong));
    UdpPacketShow huge(1, 1, std::string(5000, 'x'));
    EXPECT_EQ(-1, SerializePacket(buf, huge));
}

TEST(Body, HiSharesOneSpaceCutFromTheEnd) {
    // The three strings share a 492-byte body, filled in order: clientId with its NUL takes all
    // 492, so the other two are cut away and read back empty.
    UdpPacketHi hi(1, std::string(491, 'c'), "user", "secret");
    EXPECT_EQ(492, hi.SerializedLength());
    const Bytes d = datagram_of(hi);
    ASSERT_EQ(512u, d.size());
    PacketSlot read;
    ASSERT_EQ(PT_HI, PacketReader::Read(d.data(), static_cast<int>(d.size()), read));
    auto* r = static_cast<UdpPacketHi*>(read.get());
    EXPECT_EQ(std::string(491, 'c'), r->clientId);
    EXPECT_EQ("", r->loginName);
    EXPECT_EQ("", r->loginPwd);

    // "venue" and its NUL take 6, "user" and its NUL 5, leaving 481 of which the closing NUL takes
    // 1, so 480 'p' bytes survive and the last byte is 0.
    UdpPacketHi longPwd(1, "venue", "user", std::string(600, 'p'));
    const Bytes d2 = datagram_of(longPwd);
    ASSERT_EQ(512u, d2.size());
    EXPECT_EQ(0, d2.back());
    ASSERT_EQ(PT_HI, PacketReader::Read(d2.data(), static_cast<int>(d2.size()), read));
    EXPECT_EQ(std::string(492 - 6 - 5 - 1, 'p'), static_cast<UdpPacketHi*>(read.get())->loginPwd);
}

TEST(Body, CutStringsKeepWholeUtf8Characters) {
    // "é" is C3 A9, "😀" is F0 9F 98 80; each case would be split by a plain byte cut.
    struct Case {
        std::string text;
        std::string readBack;
    } cases[] = {
        {std::string(490, 'a') + "\xC3\xA9" + "tail", std::string(490, 'a')},
        {std::string(489, 'a') + "\xC3\xA9" + "tail", std::string(489, 'a') + "\xC3\xA9"},
        {std::string(488, 'a') + "\xF0\x9F\x98\x80" + "x", std::string(488, 'a')},
        {std::string(490, 'a') + "\xF0\x9F\x98\x80", std::string(490, 'a')},
        {std::string(487, 'a') + "\xF0\x9F\x98\x80" + "x",
         std::string(487, 'a') + "\xF0\x9F\x98\x80"},
    };
    // Chat text gets 491 bytes before its NUL: 490 'a' plus é needs 492, and a cut at 491 would
    // split C3 A9, so it falls back to 490; 489 'a' plus é fits exactly.
    for (const Case& c : cases) {
        UdpPacketChat chat(1);
        chat.text = c.text;
        const Bytes d = datagram_of(chat);
        ASSERT_FALSE(d.empty());
        // SerializedLength already accounts for the cut.
        EXPECT_EQ(static_cast<std::size_t>(chat.SerializedLength()), d.size() - 20);
        EXPECT_EQ(0, d.back());
        PacketSlot read;
        ASSERT_EQ(PT_CHAT, PacketReader::Read(d.data(), static_cast<int>(d.size()), read));
        EXPECT_EQ(c.readBack, static_cast<UdpPacketChat*>(read.get())->text);
    }
}

TEST(Codec, CStringSpaceRules) {
    std::uint8_t buf[8];
    std::uint8_t* p = buf;
    int space = 0;
    // With space 0 nothing is written and p stays put; with 3, "abcdef" becomes "ab" plus NUL, 3
    // bytes, and space drops to 0.
    EXPECT_EQ(0, WriteCString("abc", space, p));
    EXPECT_EQ(buf, p);
    space = 3;
    EXPECT_EQ(3, WriteCString("abcdef", space, p));
    EXPECT_EQ(0, space);
    EXPECT_EQ(bytes({'a', 'b', 0}), Bytes(buf, buf + 3));
    space = -1;
    // Space -1 stands for the whole datagram: "abc" plus NUL is 4, and 512 minus 4 leaves 508.
    EXPECT_EQ(4, CStringLength(space, "abc"));
    EXPECT_EQ(508, space);

    // A string without NUL ends with the space; one at the very end is empty.
    const std::uint8_t noNul[] = {'x', 'y'};
    const std::uint8_t* r = noNul;
    int left = 2;
    std::string out;
    ReadCString(r, left, out);
    EXPECT_EQ("xy", out);
    EXPECT_EQ(0, left);
    ReadCString(r, left, out);
    EXPECT_EQ("", out);
    EXPECT_EQ(noNul + 2, r);
}

TEST(Codec, U32SpaceRules) {
    std::uint8_t buf[4] = {1, 2, 3, 4};
    std::uint8_t* p = buf;
    int space = 3;
    // Too little space gives -1 yet still advances p by the 3 bytes there and sets space to 0.
    EXPECT_EQ(-1, WriteU32(7, p, space));
    EXPECT_EQ(buf + 3, p);
    EXPECT_EQ(0, space);
    const std::uint8_t* r = buf;
    space = 2;
    // A short read gives 0 but consumes the 2 bytes available.
    EXPECT_EQ(0u, ReadU32(r, space));
    EXPECT_EQ(buf + 2, r);
    r = buf;
    space = 4;
    EXPECT_EQ(0x04030201u, ReadU32(r, space));
}

// ---- The reader's size table.

TEST(Reader, SizeRules) {
    // Fixed-size types must match exactly: Perms 20 + 4 = 24, FileHeader 20 + 12 = 32, Play 20 +
    // 45 = 65; Hi needs three NULs (23) and FileBody its 12 bytes of fields (32); Show and Msg
    // below 24 lack their 4-byte number and fail without a log, while unknown types and
    // PT_TEST_AUTO are logged.
    struct Case {
        int type;
        int length;
        int result;
        const char* log;  // expected message, "" for none
    } cases[] = {
        {PT_PERMS, 24, PT_PERMS, ""},
        {PT_PERMS, 25, 0, "Bad packet size for type 7: 25 instead of 24.\n"},
        {PT_PERMS, 23, 0, "Bad packet size for type 7: 23 instead of 24.\n"},
        {PT_FILE_HEADER, 32, PT_FILE_HEADER, ""},
        {PT_FILE_HEADER, 33, 0, "Bad packet size for type 9: 33 instead of 32.\n"},
        {PT_PLAY, 65, PT_PLAY, ""},
        {PT_PLAY, 64, 0, "Bad packet size for type 11: 64 instead of 65.\n"},
        {PT_HI, 23, PT_HI, ""},
        {PT_HI, 22, 0, "Bad packet size for type 1: It's 22 but should be at least 23.\n"},
        {PT_FILE_BODY, 32, PT_FILE_BODY, ""},
        {PT_FILE_BODY, 31, 0, "Bad packet size for type 10: It's 31 but should be at least 32.\n"},
        {PT_BYE, 20, PT_BYE, ""},
        {PT_TOUCH, 20, PT_TOUCH, ""},
        {PT_CHAT, 20, PT_CHAT, ""},
        {PT_LOAD, 20, PT_LOAD, ""},
        {PT_SHOW, 20, 0, ""},  // no body to read a number from
        {PT_SHOW, 23, 0, ""},
        {PT_SHOW, 24, PT_SHOW, ""},
        {PT_MSG, 20, 0, ""},
        {PT_SHOW, 600, PT_SHOW, ""},  // oversized: read like any other
        {PT_INVALID, 20, 0, "CANNOT READ packet type = 0!\n"},
        {PT_TEST_AUTO, 30, 0, "CANNOT READ packet type = 12!\n"},
        {200, 20, 0, "CANNOT READ packet type = 200!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " length " << c.length);
        // Zero bodies give empty strings and zero numbers, so only the length decides the result.
        const Bytes d = raw_datagram(c.type, repeat(0, c.length - 20));
        PacketSlot slot;
        int result = -99;
        const std::string log = captured_log(
            [&] { result = PacketReader::Read(d.data(), static_cast<int>(d.size()), slot); });
        EXPECT_EQ(c.result, result);
        EXPECT_EQ(c.result != 0, static_cast<bool>(slot));
        if (*c.log) {
            // Every such message starts with the "N: " prefix.
            EXPECT_EQ(0u, log.find("N: ")) << log;
            EXPECT_NE(std::string::npos, log.find(std::string("(PacketReader::Read) ") + c.log))
                << log;
        } else {
            EXPECT_EQ("", log);
        }
    }
    PacketSlot slot;
    const Bytes shortOne = repeat(0, 19);
    // Fewer than 20 bytes, or no buffer at all, reads as 0.
    EXPECT_EQ(0, PacketReader::Read(shortOne.data(), 19, slot));
    EXPECT_EQ(0, PacketReader::Read(nullptr, 0, slot));
}

TEST(Reader, LoadFileIdAtOffset20) {
    const Bytes d = raw_datagram(PT_LOAD, bytes({0x78, 0x56, 0x34, 0x12}));
    PacketSlot slot;
    ASSERT_EQ(PT_LOAD, PacketReader::Read(d.data(), 24, slot));
    auto* load = dynamic_cast<UdpPacketLoad*>(slot.get());
    ASSERT_NE(nullptr, load);
    EXPECT_EQ(0x12345678u, load->fileId);
}

TEST(Reader, FileBodyLengthMustFitTheDatagram) {
    PacketSlot slot;
    // The length field says 100 but only 10 bytes follow, so the reader refuses it rather than
    // read past the datagram.
    const Bytes lying =
        raw_datagram(PT_FILE_BODY, bytes({9, 0, 0, 0, 0, 0, 0, 0, 100, 0, 0, 0}) + repeat('z', 10));
    EXPECT_EQ(0, PacketReader::Read(lying.data(), static_cast<int>(lying.size()), slot));
    EXPECT_FALSE(slot);

    // A zero length is accepted: there is no data pointer, but dstOffset 5 is kept.
    const Bytes empty = raw_datagram(PT_FILE_BODY, bytes({9, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0}));
    ASSERT_EQ(PT_FILE_BODY, PacketReader::Read(empty.data(), static_cast<int>(empty.size()), slot));
    auto* body = static_cast<UdpPacketFileBody*>(slot.get());
    EXPECT_EQ(0u, body->data.length);
    EXPECT_EQ(5u, body->data.dstOffset);
    EXPECT_EQ(nullptr, body->data.data);
}

TEST(Reader, StringsNeverReadPastTheDatagram) {
    // A Show text without NUL runs to the datagram's end.
    Bytes d = raw_datagram(PT_SHOW, bytes({1, 0, 0, 0, 'a', 'b'}));
    PacketSlot slot;
    ASSERT_EQ(PT_SHOW, PacketReader::Read(d.data(), static_cast<int>(d.size()), slot));
    EXPECT_EQ("ab", static_cast<UdpPacketShow*>(slot.get())->text);
    // Hi of three strings where only the first is there.
    d = raw_datagram(PT_HI, bytes({'v', 'e', 'n'}));
    ASSERT_EQ(PT_HI, PacketReader::Read(d.data(), static_cast<int>(d.size()), slot));
    auto* hi = static_cast<UdpPacketHi*>(slot.get());
    EXPECT_EQ("ven", hi->clientId);
    EXPECT_EQ("", hi->loginName);
    EXPECT_EQ("", hi->loginPwd);
}

TEST(Reader, CopyOfATypeWithoutAClassIsRefused) {
    UdpPacketInvalid inv;
    PacketSlot slot;
    slot.Emplace<UdpPacketBye>();
    bool ok = true;
    // The slot held a Bye; a refused Copy leaves it empty and logs.
    const std::string log = captured_log([&] { ok = PacketReader::Copy(inv, slot); });
    EXPECT_FALSE(ok);
    EXPECT_FALSE(slot);
    EXPECT_NE(std::string::npos, log.find("(PacketReader::Copy)"));
    EXPECT_NE(std::string::npos, log.find("0"));
}

// ---- Portable double

TEST(PortableDouble, GoldenEncodings) {
    // Byte 0 gives the class: 0 for the positive values here, 1 negative, 2 NaN, 3 minus infinity,
    // 4 plus infinity, and zero of either sign is all zeros; bytes 1 to 2 carry the exponent as
    // 16-bit little-endian: 1.0 = 0.5 × 2^1 gives 1, 2.5 = 0.625 × 2^2 gives 2, 0.25 = 0.5 × 2^-1
    // gives FF FF.
    EXPECT_EQ(bytes({0, 1, 0, 0, 0, 0, 0, 0, 0, 0x10}), pd(1.0));
    EXPECT_EQ(bytes({1, 2, 0, 0, 0, 0, 0, 0, 0, 0x14}), pd(-2.5));
    EXPECT_EQ(repeat(0, 10), pd(0.0));
    EXPECT_EQ(repeat(0, 10), pd(-0.0));
    EXPECT_EQ(bytes({2}) + repeat(0, 9), pd(std::nan("")));
    EXPECT_EQ(bytes({3}) + repeat(0, 9), pd(-INFINITY));
    EXPECT_EQ(bytes({4}) + repeat(0, 9), pd(INFINITY));
    // A negative exponent goes out as its 16-bit two's complement.
    EXPECT_EQ(bytes({0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0x10}), pd(0.25));
}

TEST(PortableDouble, RoundTrips) {
    const double values[] = {1.0,
                             -2.5,
                             0.1,
                             12.5,
                             -1e-300,
                             DBL_MAX,
                             -DBL_MAX,
                             DBL_MIN,
                             std::numeric_limits<double>::denorm_min(),
                             123456789.123456789};
    // Each value, down to the smallest denormal and up to DBL_MAX, must come back exactly and
    // consume all 10 bytes.
    for (double v : values) {
        const Bytes b = pd(v);
        int consumed = 0;
        EXPECT_EQ(v, ReadDouble(b.data(), 10, consumed)) << v;
        EXPECT_EQ(10, consumed);
    }
    int consumed = 0;
    Bytes b = pd(std::nan(""));
    EXPECT_TRUE(std::isnan(ReadDouble(b.data(), 10, consumed)));
    b = pd(INFINITY);
    EXPECT_EQ(INFINITY, ReadDouble(b.data(), 10, consumed));
    b = pd(-INFINITY);
    EXPECT_EQ(-INFINITY, ReadDouble(b.data(), 10, consumed));
    b = pd(-0.0);
    // -0.0 was written as plain zero, so it comes back without its sign.
    const double z = ReadDouble(b.data(), 10, consumed);
    EXPECT_EQ(0.0, z);
    EXPECT_FALSE(std::signbit(z));
}

TEST(PortableDouble, BadInputGivesNaNAndConsumesNothing) {
    Bytes b = pd(1.0);
    int consumed = -1;
    // Nine bytes is too few, and class byte 5 is unknown; both give NaN with nothing consumed.
    EXPECT_TRUE(std::isnan(ReadDouble(b.data(), 9, consumed)));
    EXPECT_EQ(0, consumed);
    b[0] = 5;
    consumed = -1;
    EXPECT_TRUE(std::isnan(ReadDouble(b.data(), 10, consumed)));
    EXPECT_EQ(0, consumed);
}

// ---- 48-bit times

TEST(Time48, WireForms) {
    std::uint8_t buf[6];
    NetTime back;

    WriteTime48(NetTime(pt::not_a_date_time), buf);
    // An unset time is written as six 0xFF bytes and reads back unset.
    EXPECT_EQ(repeat(0xFF, 6), Bytes(buf, buf + 6));
    ReadTime48(buf, back);
    EXPECT_FALSE(is_valid_time(back));

    const NetTime t = at_ms(0x010203040506);
    EXPECT_EQ(6, WriteTime48(t, buf));
    // The millisecond count goes out low byte first.
    EXPECT_EQ(bytes({6, 5, 4, 3, 2, 1}), Bytes(buf, buf + 6));
    EXPECT_EQ(6, ReadTime48(buf, back));
    EXPECT_TRUE(TimesEqual(t, back));

    // Before the epoch: the low 48 bits of the negative count. Read back zero-extended it lies
    // beyond the calendar, which the time helpers treat as unset.
    WriteTime48(at_ms(-1000), buf);
    // -1000 is ...FC18 in two's complement, so its low 48 bits are 18 FC FF FF FF FF.
    EXPECT_EQ(bytes({0x18, 0xFC, 0xFF, 0xFF, 0xFF, 0xFF}), Bytes(buf, buf + 6));
    ReadTime48(buf, back);
    EXPECT_FALSE(is_valid_time(back));

    EXPECT_FALSE(TimesEqual(NetTime(pt::not_a_date_time), NetTime(pt::not_a_date_time)));
}

// ---- Text forms

TEST(Text, HeaderAndBodies) {
    UdpPacketShow show(1, 5, "abc");
    // Header fields come first, joined by the given separator, and unset times print as -?-.
    EXPECT_EQ("#:1, t=3 (Show), f=0 (), sent: -?-, orig: -?-, sub #: 5, text: abc",
              PacketToString(show, ", "));

    UdpPacketShow hide(PACKET_NO_NUMBER, SHOW_HIDE, "");
    hide.flags = PACKET_FLAG_ACK;
    hide.sent = ms_to_time(14 * 3600000LL + 5 * 60000 + 9 * 1000 + 250);
    // PACKET_NO_NUMBER prints as -1, the ACK flag as "ACK " with its space, the sent time as
    // hours, minutes, seconds and milliseconds (14:05:09.250), and SHOW_HIDE as <hide>.
    EXPECT_EQ("#:-1,t=3 (Show),f=1 (ACK ),sent: 14:05:09.250,orig: -?-,sub #: <hide>,text: ",
              PacketToString(hide, ","));

    struct Case {
        std::function<void(PacketSlot&)> build;
        const char* body;
    } cases[] = {
        {[](PacketSlot& s) { s.Emplace<UdpPacketShow>(1, SHOW_FREE_TEXT, "t"); },
         "sub #: <numberless>|text: t"},
        {[](PacketSlot& s) { s.Emplace<UdpPacketHi>(1, "venue", "{2}desk", "s3cret"); },
         "clientId: venue|loginName: {2}desk|loginPwd: ...|"},
        {[](PacketSlot& s) { s.Emplace<UdpPacketChat>(1)->text = "hi"; }, "chat: hi|"},
        {[](PacketSlot& s) { s.Emplace<UdpPacketMsg>(1, 7); }, "msg code: 7"},
        {[](PacketSlot& s) { s.Emplace<UdpPacketBye>(1); }, ""},
        {[](PacketSlot& s) { s.Emplace<UdpPacketTouch>(1); }, ""},
        {[](PacketSlot& s) { s.Emplace<UdpPacketInvalid>(); }, "hahahaha"},
        {[](PacketSlot& s) { s.Emplace<UdpPacketPerms>(1, 15); }, "perms=15"},
        {[](PacketSlot& s) { s.Emplace<UdpPacketFileHeader>(7, 1, 300); },
         "id=7|role=1|length=300"},
        {[](PacketSlot& s) {
             auto* p = s.Emplace<UdpPacketPlay>(1);
             p->startTimecode = 12.5;
             p->isPlaying = true;
             p->shownSub = 3;
             p->nextSub = 4;
         },
         "startTimestamp=-?-|startTimecode=12.500000|delay=0.000000|speed=1.000000|"
         "isPlaying=true|shownSub=3|nextSub=4"},
    };
    // ToString gives the body alone; the password shows only as "...", and Hi and Chat end with
    // the separator while Show, Msg and Play do not.
    for (const Case& c : cases) {
        PacketSlot s;
        c.build(s);
        std::string out;
        s->ToString(out, "|");
        EXPECT_EQ(c.body, out);
    }
}

TEST(Text, PasswordNeverInTheText) {
    UdpPacketHi hi(1, "venue", "desk", "hunter2");
    EXPECT_EQ(std::string::npos, PacketToString(hi, ",").find("hunter2"));
}

TEST(Text, ReceivedFileBody) {
    const Bytes d =
        raw_datagram(PT_FILE_BODY, bytes({9, 0, 0, 0, 0xCC, 1, 0, 0, 3, 0, 0, 0, 'A', 'B', 'C'}));
    PacketSlot slot;
    ASSERT_EQ(PT_FILE_BODY, PacketReader::Read(d.data(), static_cast<int>(d.size()), slot));
    std::string out;
    slot->ToString(out, ", ");
    // A read body owns a copy of its bytes (own=true), and the bytes themselves are not printed.
    EXPECT_EQ("id=9, data=dstOffset=460,len=3,own=true", out);
}

TEST(Text, TimesBeyondTheCalendarNeverThrow) {
    // A time Boost can hold but cannot turn into a calendar date.
    const NetTime far = NetTime(boost::gregorian::date(9999, 12, 31)) + pt::hours(24 * 400);
    // Past the calendar HeaderTimeText gives "-~" instead of throwing, in the header and in Play's
    // start time alike.
    EXPECT_EQ("-~", HeaderTimeText(far));
    UdpPacketPlay play;
    play.startTimestamp = far;
    play.sent = far;
    std::string text;
    EXPECT_NO_THROW(text = PacketToString(play, ","));
    EXPECT_NE(std::string::npos, text.find("sent: -~,"));
    EXPECT_NE(std::string::npos, text.find("startTimestamp=-~,"));
    play.startTimestamp = ms_to_time(0);
    text.clear();
    play.ToString(text, ",");
    // The body prints a full calendar date, unlike the time of day printed in the header.
    EXPECT_EQ(0u, text.find("startTimestamp=2016-Jul-21 00:00:00,"));
}

TEST(Order, PacketNumberLess) {
    // PACKET_NO_NUMBER is the largest 32-bit value, since adding 1 gives 0, yet it sorts before
    // every number, 0 included; the rest compare as plain unsigned values with no wrap-around.
    struct Case {
        std::uint32_t a, b;
        bool less;
    } cases[] = {
        {3, 5, true},
        {5, 3, false},
        {5, 5, false},
        {PACKET_NO_NUMBER, 0, true},
        {0, PACKET_NO_NUMBER, false},
        {PACKET_NO_NUMBER, PACKET_NO_NUMBER, false},
        {0x7FFFFFFF, 0x80000000u, true},  // unsigned, not signed
        {0xFFFFFFFEu, 0, false},          // no wrap-around order
    };
    for (const Case& c : cases) {
        UdpPacketBye a(c.a), b(c.b);
        EXPECT_EQ(c.less, PacketNumberLess(a, b)) << c.a << " < " << c.b;
    }
}
