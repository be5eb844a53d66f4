// The datagram: a 20-byte little-endian header and a body of at most 492 bytes, the field
// codecs, and the hand-written packet classes (types 0 to 6).
#pragma once

#include <cstdint>
#include <string>

#include "model/ms_time.h"

constexpr int UDP_HEADER_SIZE = 20;
constexpr int UDP_MAX_BODY = 492;
constexpr int UDP_MAX_DATAGRAM = UDP_HEADER_SIZE + UDP_MAX_BODY;  // 512

constexpr std::uint32_t PACKET_NO_NUMBER = 0xFFFFFFFFu;

// Header flag bits.
constexpr int PACKET_FLAG_ACK = 0x1;
constexpr int PACKET_FLAG_ABORT = 0x2;  // FileHeader only
constexpr int PACKET_FLAG_PLACEHOLDER = 0xDD;

// Packet types.
enum PacketType {
    PT_INVALID = 0,
    PT_HI = 1,
    PT_BYE = 2,
    PT_SHOW = 3,
    PT_TOUCH = 4,
    PT_CHAT = 5,
    PT_MSG = 6,
    PT_PERMS = 7,
    PT_LOAD = 8,
    PT_FILE_HEADER = 9,
    PT_FILE_BODY = 10,
    PT_PLAY = 11,
    PT_TEST_AUTO = 12,
};

// Show numbers with a meaning of their own.
constexpr int SHOW_FREE_TEXT = -1;
constexpr int SHOW_HIDE = -2;

// ---- Field codecs. A cursor is advanced past what was written or read; a space counter
// holds the bytes left and is reduced by them.

// Writes the string and a NUL, cut to the space (the last byte written is always NUL, a cut
// never splits a UTF-8 character). Nothing when no space is left. Returns the bytes written;
// a negative space is first taken as 512.
int WriteCString(const std::string& s, int& space, std::uint8_t*& cursor);
// The bytes WriteCString would write with this space; reduces the space by that much.
int CStringLength(int& space, const std::string& s);
// Reads up to the first NUL within the space (the NUL is consumed); without a NUL the string
// is all of the space.
void ReadCString(const std::uint8_t*& cursor, int& space, std::string& out);

void WriteLE(std::uint8_t*& cursor, std::uint64_t value, int count);
std::uint64_t ReadLE(int count, const std::uint8_t*& cursor);

// With fewer than 4 bytes of space: cursor moves over the rest, space 0, result -1 (write)
// or 0 (read).
int WriteU32(std::uint32_t value, std::uint8_t*& cursor, int& space);
std::uint32_t ReadU32(const std::uint8_t*& cursor, int& space);

// Low 48 bits of the millisecond count since NetTimeEpoch; six 0xFF bytes for an unset time.
int WriteTime48(const NetTime& t, std::uint8_t* buffer);
int ReadTime48(const std::uint8_t* buffer, NetTime& t);
// Both valid and equal.
bool TimesEqual(const NetTime& a, const NetTime& b);

// The 10-byte portable double: class, i16 exponent, 56-bit mantissa.
constexpr int PORTABLE_DOUBLE_SIZE = 10;
int WriteDouble(std::uint8_t* buffer, double value);
// NaN and consumed = 0 for fewer than 10 bytes or a class byte above 4.
double ReadDouble(const std::uint8_t* data, int length, int& consumed);

// "hh:mm:ss.mmm" of the UTC time of day, "-?-" when unset, "-~" when no text can be made.
std::string HeaderTimeText(const NetTime& t);

// CRC-16/ARC.
std::uint16_t Crc16(const std::uint8_t* data, int length);

// ---- Packets.

class UdpPacketHeader {
public:
    UdpPacketHeader(std::uint32_t number, int type, const char* name, int flags);
    virtual ~UdpPacketHeader() = default;

    bool IsAck() const { return (flags & PACKET_FLAG_ACK) != 0; }

    // Reads the 20 header bytes (the name is left alone): 20, -1 for fewer than 20 bytes,
    // -2 for a CRC mismatch.
    static int Unserialize(const std::uint8_t* data, int length, UdpPacketHeader& header);
    // Writes the 20 header bytes, the CRC included.
    void SerializeHeader(std::uint8_t* buffer) const;

    void ToString(std::string& out, const char* separator) const;

    std::uint32_t number;
    int type;
    int flags;
    NetTime sent;
    NetTime orig;
    std::string name;  // never on the wire

protected:
    UdpPacketHeader(const UdpPacketHeader&) = default;
    UdpPacketHeader& operator=(const UdpPacketHeader&) = default;
};

class UdpPacket : public UdpPacketHeader {
public:
    UdpPacket(std::uint32_t number, int type, const char* name, int flags);
    UdpPacket(const UdpPacket&) = default;
    UdpPacket& operator=(const UdpPacket&) = default;
    ~UdpPacket() override = default;

    // Writes the body using at most space bytes (negative: 492); bytes written or -1.
    virtual int Serialize(std::uint8_t* buffer, int space);
    // Reads the body; bytes consumed or -1.
    virtual int Unserialize(const std::uint8_t* data, int length);
    virtual int SerializedLength() const;
    // Appends the body's text.
    virtual void ToString(std::string& out, const char* separator) const;
    // Same body as another packet of the same class.
    virtual bool IsEqual(const UdpPacket& other) const;
};

class UdpPacketInvalid : public UdpPacket {
public:
    UdpPacketInvalid();
    void ToString(std::string& out, const char* separator) const override;
};

class UdpPacketHi : public UdpPacket {
public:
    explicit UdpPacketHi(std::uint32_t number = PACKET_NO_NUMBER);
    UdpPacketHi(std::uint32_t number, const std::string& clientId, const std::string& loginName,
                const std::string& loginPwd);
    int Serialize(std::uint8_t* buffer, int space) override;
    int Unserialize(const std::uint8_t* data, int length) override;
    int SerializedLength() const override;
    void ToString(std::string& out, const char* separator) const override;
    bool IsEqual(const UdpPacket& other) const override;

    std::string clientId;
    std::string loginName;
    std::string loginPwd;
};

class UdpPacketBye : public UdpPacket {
public:
    explicit UdpPacketBye(std::uint32_t number = PACKET_NO_NUMBER);
    bool IsEqual(const UdpPacket& other) const override;
};

class UdpPacketShow : public UdpPacket {
public:
    explicit UdpPacketShow(std::uint32_t number = PACKET_NO_NUMBER);
    UdpPacketShow(std::uint32_t number, int subNumber, const std::string& text);
    int Serialize(std::uint8_t* buffer, int space) override;
    int Unserialize(const std::uint8_t* data, int length) override;
    int SerializedLength() const override;
    void ToString(std::string& out, const char* separator) const override;
    bool IsEqual(const UdpPacket& other) const override;

    int subNumber = SHOW_FREE_TEXT;  // -1 free text, -2 hide, else a subtitle index
    std::string text;
};

class UdpPacketTouch : public UdpPacket {
public:
    explicit UdpPacketTouch(std::uint32_t number = PACKET_NO_NUMBER);
    bool IsEqual(const UdpPacket& other) const override;
};

class UdpPacketChat : public UdpPacket {
public:
    explicit UdpPacketChat(std::uint32_t number = PACKET_NO_NUMBER);
    int Serialize(std::uint8_t* buffer, int space) override;
    int Unserialize(const std::uint8_t* data, int length) override;
    int SerializedLength() const override;
    void ToString(std::string& out, const char* separator) const override;
    bool IsEqual(const UdpPacket& other) const override;

    std::string text;
};

class UdpPacketMsg : public UdpPacket {
public:
    explicit UdpPacketMsg(std::uint32_t number = PACKET_NO_NUMBER, int code = 0);
    int Serialize(std::uint8_t* buffer, int space) override;
    int Unserialize(const std::uint8_t* data, int length) override;
    int SerializedLength() const override;
    void ToString(std::string& out, const char* separator) const override;
    bool IsEqual(const UdpPacket& other) const override;

    int code = 0;
};

// The whole datagram into a 512-byte buffer: 20..512, or -1 when the body is longer than 492
// (the header is then written but the buffer must not be sent).
int SerializePacket(std::uint8_t* buffer, UdpPacket& packet);
// Header into the packet, then its body; bytes consumed or -1.
int UnserializePacket(const std::uint8_t* data, int length, UdpPacket& packet);

// Header text followed by the body text.
std::string PacketToString(const UdpPacket& packet, const char* separator);
void PacketToString(std::string& out, const UdpPacket& packet, const char* separator);

// Unnumbered before every numbered packet, then unsigned order.
bool PacketNumberLess(const UdpPacketHeader& a, const UdpPacketHeader& b);
