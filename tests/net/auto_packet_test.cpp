// Field-list packets: chunks borrowed and owned, overlap, the registry's life cycle.
#include <gtest/gtest.h>

#include <cstring>

#include "net/auto_packet.h"
#include "net/packet_reader.h"
#include "net_test_util.h"

namespace {

// Builds a file-body datagram by hand, as it arrives off the wire: the 20-byte header, then id,
// offset and data length as 4-byte little-endian values in that order, then the data itself; for
// three data bytes that makes 20 + 12 + 3 = 35 bytes.
Bytes file_body_datagram(std::uint32_t id, std::uint32_t offset, const Bytes& data) {
    UdpPacketHeader h(1, PT_FILE_BODY, "", 0);
    Bytes d(20);
    h.SerializeHeader(d.data());
    std::uint8_t* p;
    Bytes fields(12);
    p = fields.data();
    WriteLE(p, id, 4);
    WriteLE(p, offset, 4);
    WriteLE(p, data.size(), 4);
    return d + fields + data;
}

// The byte array is static, so the pointer the packet borrows stays valid after this function
// returns. Only offset and length matter to the overlap tests, and the length must stay within the
// array's 1024 bytes.
UdpPacketFileBody body_at(std::uint32_t offset, std::uint32_t length) {
    NetChunk c;
    static std::uint8_t bytes[1024];
    c.SetBorrowed(bytes, length);
    c.dstOffset = offset;
    return UdpPacketFileBody(1, &c);
}

}  // namespace

TEST(FileBody, ReceivedOwnsCopyBorrows) {
    const Bytes d = file_body_datagram(9, 460, bytes({'A', 'B', 'C'}));
    PacketSlot received;
    // Reading a datagram gives a packet that owns a copy of its body, so the packet does not
    // depend on the datagram buffer.
    ASSERT_EQ(PT_FILE_BODY, PacketReader::Read(d.data(), static_cast<int>(d.size()), received));
    auto* body = static_cast<UdpPacketFileBody*>(received.get());
    ASSERT_TRUE(body->data.owned);
    // The packet holds its own copy, not a pointer into the datagram.
    EXPECT_TRUE(body->data.data < d.data() || body->data.data >= d.data() + d.size());

    {
        PacketSlot copy;
        // Copy and assignment below both give packets that borrow the received bytes rather than
        // copy them. They must therefore be gone before the received packet is.
        ASSERT_TRUE(PacketReader::Copy(*body, copy));
        auto* c = static_cast<UdpPacketFileBody*>(copy.get());
        EXPECT_FALSE(c->data.owned);
        EXPECT_EQ(body->data.data, c->data.data);
        EXPECT_TRUE(c->IsEqual(*body));

        UdpPacketFileBody assigned;
        assigned = *body;
        EXPECT_FALSE(assigned.data.owned);
        EXPECT_EQ(body->data.data, assigned.data.data);
        EXPECT_EQ(9u, assigned.id);
    }
    // The copies are gone; the received bytes are intact (the sanitizer build checks the free).
    EXPECT_EQ(0, std::memcmp(body->data.data, "ABC", 3));
    // Clearing the slot comes last, after both borrowing packets have left scope.
    received.Clear();
}

// A packet built from a chunk borrows even when the chunk owns its bytes. Destroying the packet
// therefore leaves the owner's bytes in place, which the memcmp after the block checks.
TEST(FileBody, ConstructorBorrowsEvenAnOwnedChunk) {
    NetChunk owner;
    const std::uint8_t src[] = {1, 2, 3, 4};
    owner.CopyData(4, src);
    owner.dstOffset = 12;
    {
        UdpPacketFileBody p(3, &owner);
        EXPECT_FALSE(p.data.owned);
        EXPECT_EQ(owner.data, p.data.data);
        EXPECT_EQ(12u, p.data.dstOffset);
        EXPECT_EQ(4u, p.data.length);
    }
    EXPECT_EQ(0, std::memcmp(owner.data, src, 4));
    UdpPacketFileBody none(3);
    EXPECT_EQ(nullptr, none.data.data);
    EXPECT_EQ(0u, none.data.length);
}

// Header 20 bytes, fields 12 and data 480 make the 512 returned. One more data byte makes
// serialisation return -1.
TEST(FileBody, TooMuchDataCannotBeSent) {
    std::uint8_t big[481] = {};
    NetChunk c;
    c.SetBorrowed(big, 480);
    UdpPacketFileBody fits(1, &c, 0);
    std::uint8_t buf[UDP_MAX_DATAGRAM];
    EXPECT_EQ(512, SerializePacket(buf, fits));
    c.SetBorrowed(big, 481);
    UdpPacketFileBody over(1, &c, 0);
    EXPECT_EQ(-1, SerializePacket(buf, over));
}

TEST(FileBody, PasteIntoTooLittleSpaceIsLoggedAndWritesNoData) {
    std::uint8_t data[16] = {};
    NetChunk c;
    c.SetBorrowed(data, 16);
    UdpPacketFileBody p(1, &c);
    std::uint8_t buf[32] = {};
    // The packet refuses a body that does not fit; the chunk field itself logs and writes
    // only its offset and length.
    EXPECT_EQ(-1, p.Serialize(buf, 20));
    // The chunk field (index 1) is called directly with 16 bytes of space. Offset and length take
    // 8 of them, and the remaining 8 cannot hold the 16 data bytes, so it logs and stops with the
    // cursor 8 bytes on.
    std::uint8_t* cursor = buf;
    int space = 16;
    int written = 0;
    const std::string log =
        captured_log([&] { written = FileBodyPacketDef.fields[1]->Serialize(p, cursor, space); });
    EXPECT_EQ(8, written);
    EXPECT_EQ(buf + 8, cursor);
    EXPECT_NE(
        std::string::npos,
        log.find(
            "(NetChunk::PasteData) Destination not big enough! dstLen = 8, source length = 16\n"));
}

TEST(FileBody, Overlap) {
    // For each row, the earlier piece overlaps the later when its end passes the later's offset,
    // and with equal offsets b counts as earlier. So {5,0,5,10} gives 5 + 10 = 15 > 5, an overlap,
    // while {5,10,5,0} gives 5 + 0 = 5, none. Touching pieces such as 0+460 and 460+460 never
    // overlap.
    struct Case {
        std::uint32_t aOff, aLen, bOff, bLen;
        bool overlap;
    } cases[] = {
        {0, 460, 460, 460, false}, {0, 461, 460, 10, true},
        {460, 10, 0, 461, true},   {460, 10, 0, 460, false},
        {5, 0, 5, 10, true},       {5, 10, 5, 0, false},  // equal offsets: b's comes first
        {100, 0, 100, 0, false},
    };
    for (const Case& c : cases) {
        UdpPacketFileBody a = body_at(c.aOff, c.aLen), b = body_at(c.bOff, c.bLen);
        EXPECT_EQ(c.overlap, FileBodiesOverlap(&a, &b))
            << c.aOff << "+" << c.aLen << " vs " << c.bOff << "+" << c.bLen;
    }
    UdpPacketFileBody a = body_at(0, 10);
    // A null packet on either side is never an overlap.
    EXPECT_FALSE(FileBodiesOverlap(nullptr, &a));
    EXPECT_FALSE(FileBodiesOverlap(&a, nullptr));
}

TEST(NetChunk, Operations) {
    NetChunk c;
    const std::uint8_t src[] = {'a', 'b', 'c', 'd'};
    c.CopyData(4, src);
    EXPECT_TRUE(c.owned);
    EXPECT_EQ(4u, c.length);

    // An owned chunk is never trimmed.
    std::string log = captured_log([&] { c.TrimStart(2); });
    EXPECT_NE(std::string::npos, log.find("(NetChunk::TrimStart)"));
    EXPECT_EQ(4u, c.length);

    c.SetBorrowed(src, 4);  // frees the owned copy
    c.dstOffset = 100;
    EXPECT_FALSE(c.owned);
    // Trimming a borrowed chunk moves data and dstOffset forward together, so the remaining byte
    // keeps its file position: 100 + 3 = 103.
    c.TrimStart(3);
    EXPECT_EQ(src + 3, c.data);
    EXPECT_EQ(103u, c.dstOffset);
    EXPECT_EQ(1u, c.length);
    // Trimming past the end is clamped: only the 1 remaining byte is dropped, so dstOffset becomes
    // 104, not 113.
    c.TrimStart(10);
    EXPECT_EQ(0u, c.length);
    EXPECT_EQ(104u, c.dstOffset);

    std::string text;
    c.ToString(text, ",");
    EXPECT_EQ("dstOffset=104,len=0,own=false", text);

    // Copying zero bytes leaves the chunk with null data and not owned.
    c.CopyData(0, src);
    EXPECT_EQ(nullptr, c.data);
    EXPECT_FALSE(c.owned);
}

TEST(Registry, DefinitionsAndLifeCycle) {
    EXPECT_EQ(7u, PermsPacketDef.code);
    EXPECT_EQ("Perms", PermsPacketDef.name);
    ASSERT_EQ(7u, PlayPacketDef.fields.size());
    const char* playFields[] = {"startTimestamp", "startTimecode", "delay",  "speed",
                                "isPlaying",      "shownSub",      "nextSub"};
    const int playKinds[] = {12, 13, 13, 13, 14, 3, 3};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(playFields[i], PlayPacketDef.fields[i]->name);
        EXPECT_EQ(playKinds[i], PlayPacketDef.fields[i]->kind);
    }
    ASSERT_EQ(3u, TestAutoPacketDef.fields.size());
    EXPECT_EQ("id", TestAutoPacketDef.fields[0]->name);
    EXPECT_EQ(12u, TestAutoPacketDef.code);
    EXPECT_EQ(9, PermsPacketDef.fields[0]->kind);

    // A definition not yet registered gives the placeholder type and name.
    AutoPacketDef blank;
    AutoPacket unregistered(blank, 5);
    EXPECT_EQ(0, unregistered.type);
    EXPECT_EQ("Invalid", unregistered.name);

    // After freeing, the lists are empty and packets serialise with an empty body.
    FreeAutoPackets();
    EXPECT_TRUE(PermsPacketDef.fields.empty());
    EXPECT_EQ(7u, PermsPacketDef.code);
    // With the lists freed, codes stay but fields are gone, so Perms serialises to its 20-byte
    // header alone. After registering again, its one field adds 4 bytes for 24. The test must end
    // registered, because the definitions are global and later tests need their fields.
    UdpPacketPerms p(1, 15);
    std::uint8_t buf[UDP_MAX_DATAGRAM];
    EXPECT_EQ(20, SerializePacket(buf, p));
    RegisterAutoPackets();
    RegisterAutoPackets();  // a second call changes nothing
    EXPECT_EQ(1u, PermsPacketDef.fields.size());
    EXPECT_EQ(24, SerializePacket(buf, p));
}

TEST(AutoPacket, AssignmentCopiesEveryField) {
    UdpPacketPlay a(4);
    a.startTimestamp = ms_to_time(123456);
    a.startTimecode = 1.5;
    a.delay = 2.0;
    a.speed = 0.5;
    a.isPlaying = true;
    a.shownSub = 10;
    a.nextSub = 11;
    a.flags = PACKET_FLAG_ACK;
    UdpPacketPlay b;
    // A default Play differs from a filled one, so equality after the assignment shows that every
    // field was copied.
    EXPECT_FALSE(b.IsEqual(a));
    b = a;
    EXPECT_TRUE(b.IsEqual(a));
    EXPECT_EQ(4u, b.number);
    EXPECT_EQ(PACKET_FLAG_ACK, b.flags);
    // A NaN equals nothing, so a Play holding one is never equal.
    b.delay = std::nan("");
    UdpPacketPlay c = b;
    EXPECT_FALSE(c.IsEqual(b));
    // Packets of other classes are never equal.
    UdpPacketPerms perms;
    EXPECT_FALSE(perms.IsEqual(a));
}
