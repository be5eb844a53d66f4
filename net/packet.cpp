/*
 * Encodes and decodes the protocol's datagrams. The field codecs advance a byte cursor and shrink
 * a remaining-space counter in step, so each packet body chains them over one buffer.
 * SerializePacket writes the 20-byte header, checks SerializedLength against 492 and then writes
 * the body through the virtual Serialize. UnserializePacket checks the header CRC before reading
 * the body. Each packet class pairs Serialize, Unserialize and SerializedLength for its fields,
 * and adds a log text and a body comparison.
 */
#include "net/packet.h"

#include <boost/crc.hpp>
#include <cmath>
#include <cstring>
#include <limits>

#include "model/string_helpers.h"

// ---- Field codecs

namespace {

// Cut position for a string of len bytes given n bytes (NUL included): backs off over at most
// three UTF-8 continuation bytes so that no character is split.
int cut_content_length(const std::string& s, int n) {
    // k is the number of content bytes that fit, which is also the index of the first byte left
    // out. Example: "aé" is 61 C3 A9. With n = 3, k = 2 points at A9, a continuation byte, so k
    // backs off to 1 and only "a" and a NUL are written.
    int k = n - 1;
    // The whole string and its NUL fit, so nothing is cut.
    if (k >= static_cast<int>(s.size())) return static_cast<int>(s.size());
    // Three steps are enough because a UTF-8 character has at most three continuation bytes; k > 0
    // stops the loop at the string's start.
    for (int back = 0; back < 3 && k > 0 && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80;
         ++back)
        --k;
    return k;
}

}  // namespace

int CStringLength(int& space, const std::string& s) {
    // This mirrors WriteCString's arithmetic step for step, so a SerializedLength built on it
    // predicts exactly what Serialize writes.
    if (space < 0) space = UDP_MAX_DATAGRAM;
    if (space == 0) return 0;
    const long whole = static_cast<long>(s.size()) + 1;
    // Example: a 10-byte string with 6 bytes of space gives whole = 11 and n = 6. If no character
    // is split there, 5 content bytes and the NUL are counted and space drops to 0.
    int n = whole < space ? static_cast<int>(whole) : space;
    n = cut_content_length(s, n) + 1;
    space -= n;
    return n;
}

int WriteCString(const std::string& s, int& space, std::uint8_t*& cursor) {
    if (space < 0) space = UDP_MAX_DATAGRAM;
    // With no space left, not even the NUL is written; a later ReadCString over zero space yields
    // an empty string.
    if (space == 0) return 0;
    const long whole = static_cast<long>(s.size()) + 1;
    int n = whole < space ? static_cast<int>(whole) : space;
    const int content = cut_content_length(s, n);
    // The NUL goes at cursor[content] whether or not any content fits, so an empty string writes
    // one byte.
    if (content > 0) std::memcpy(cursor, s.data(), content);
    cursor[content] = 0;
    n = content + 1;
    cursor += n;
    space -= n;
    return n;
}

void ReadCString(const std::uint8_t*& cursor, int& space, std::string& out) {
    if (space < 0) space = UDP_MAX_DATAGRAM;
    // memchr is bounded by space, so a missing terminator never reads past the body.
    const void* nul = space > 0 ? std::memchr(cursor, 0, space) : nullptr;
    if (nul) {
        const int len = static_cast<int>(static_cast<const std::uint8_t*>(nul) - cursor);
        out.assign(reinterpret_cast<const char*>(cursor), len);
        cursor += len + 1;
        space -= len + 1;
    } else {
        out.assign(reinterpret_cast<const char*>(cursor), space);
        cursor += space;
        space = 0;
    }
}

void WriteLE(std::uint8_t*& cursor, std::uint64_t value, int count) {
    // The least significant byte goes first whatever the host order: 0x0A0B0C0D with count 4
    // writes 0D 0C 0B 0A.
    for (int i = 0; i < count; ++i) {
        *cursor++ = static_cast<std::uint8_t>(value & 0xFF);
        value >>= 8;
    }
}

std::uint64_t ReadLE(int count, const std::uint8_t*& cursor) {
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i) value |= static_cast<std::uint64_t>(*cursor++) << (8 * i);
    return value;
}

int WriteU32(std::uint32_t value, std::uint8_t*& cursor, int& space) {
    // On short space the cursor still moves over the rest, so fields written after this one find
    // no room.
    if (space < 4) {
        if (space > 0) cursor += space;
        space = 0;
        return -1;
    }
    WriteLE(cursor, value, 4);
    space -= 4;
    return 4;
}

std::uint32_t ReadU32(const std::uint8_t*& cursor, int& space) {
    if (space < 4) {
        if (space > 0) cursor += space;
        space = 0;
        return 0;
    }
    space -= 4;
    return static_cast<std::uint32_t>(ReadLE(4, cursor));
}

namespace {
constexpr std::uint64_t TIME48_MASK = 0xFFFFFFFFFFFFull;
}

int WriteTime48(const NetTime& t, std::uint8_t* buffer) {
    // time_to_ms is only called for a valid time; every other time is sent as all 48 bits set.
    const std::uint64_t value =
        is_valid_time(t) ? static_cast<std::uint64_t>(time_to_ms(t)) & TIME48_MASK : TIME48_MASK;
    WriteLE(buffer, value, 6);
    return 6;
}

int ReadTime48(const std::uint8_t* buffer, NetTime& t) {
    const std::uint64_t value = ReadLE(6, buffer);
    // Beyond the calendar ms_to_time gives an unset time as well.
    t = value == TIME48_MASK ? NetTime(boost::posix_time::not_a_date_time)
                             : ms_to_time(static_cast<std::int64_t>(value));
    return 6;
}

bool TimesEqual(const NetTime& a, const NetTime& b) {
    // An unset time is never equal to anything here, not even another unset time.
    return is_valid_time(a) && is_valid_time(b) && a == b;
}

namespace {
enum DoubleClass {
    DC_POSITIVE = 0,
    DC_NEGATIVE = 1,
    DC_NAN = 2,
    DC_MINUS_INF = 3,
    DC_PLUS_INF = 4
};
}

int WriteDouble(std::uint8_t* buffer, double value) {
    // A finite value is sent as a sign class, a binary exponent and an integer mantissa, so the
    // bytes do not depend on the host's double layout.
    int cls;
    int exponent = 0;
    std::uint64_t mantissa = 0;
    if (std::isnan(value)) {
        cls = DC_NAN;
    } else if (std::isinf(value)) {
        cls = value > 0 ? DC_PLUS_INF : DC_MINUS_INF;
    } else {
        cls = value < 0 ? DC_NEGATIVE : DC_POSITIVE;
        // frexp gives a fraction in [0.5, 1); scaling it by 2^53 gives an integer below 2^53,
        // which fits the 7-byte field. Example: 3.0 gives 0.75 and exponent 2, so the mantissa is
        // 6755399441055744. Zero gives 0 and 0.
        const double fraction = std::frexp(std::fabs(value), &exponent);
        mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    }
    std::uint8_t* p = buffer;
    *p++ = static_cast<std::uint8_t>(cls);
    // The cast to 16 bits sends a negative exponent in two's complement: -3 goes out as FD FF.
    WriteLE(p, static_cast<std::uint16_t>(exponent), 2);
    WriteLE(p, mantissa, 7);
    return PORTABLE_DOUBLE_SIZE;
}

double ReadDouble(const std::uint8_t* data, int length, int& consumed) {
    consumed = 0;
    // A decoding failure consumes nothing, so the caller can tell it from an encoded NaN, which
    // consumes 10 bytes.
    if (length < PORTABLE_DOUBLE_SIZE || data[0] > DC_PLUS_INF)
        return std::numeric_limits<double>::quiet_NaN();
    consumed = PORTABLE_DOUBLE_SIZE;
    switch (data[0]) {
        case DC_NAN:
            return std::numeric_limits<double>::quiet_NaN();
        case DC_MINUS_INF:
            return -std::numeric_limits<double>::infinity();
        case DC_PLUS_INF:
            return std::numeric_limits<double>::infinity();
        default:
            break;
    }
    const std::uint8_t* p = data + 1;
    int exponent = static_cast<int>(ReadLE(2, p));
    // This sign-extends the 16-bit exponent: FD FF reads as 65533 and becomes -3.
    if (exponent > 0x8000) exponent -= 0x10000;
    const std::uint64_t mantissa = ReadLE(7, p);
    // Example: 6755399441055744 * 2^-53 = 0.75, and 0.75 * 2^2 = 3.0, the value WriteDouble was
    // given.
    const double value = std::ldexp(std::ldexp(static_cast<double>(mantissa), -53), exponent);
    return data[0] == DC_NEGATIVE ? -value : value;
}

std::string HeaderTimeText(const NetTime& t) {
    // Everything is caught, so a header with an unprintable time can still be logged.
    try {
        return time_to_text(t, TIME_TEXT_MS, '.', ':');
    } catch (...) {
        return "-~";
    }
}

std::uint16_t Crc16(const std::uint8_t* data, int length) {
    boost::crc_16_type crc;
    crc.process_bytes(data, length);
    return static_cast<std::uint16_t>(crc.checksum());
}

// ---- Header

UdpPacketHeader::UdpPacketHeader(std::uint32_t number_, int type_, const char* name_, int flags_)
    : number(number_), type(type_), flags(flags_), name(name_) {}

void UdpPacketHeader::SerializeHeader(std::uint8_t* buffer) const {
    std::uint8_t* p = buffer;
    // The layout is number at bytes 0-3, sent at 4-9, orig at 10-15, type at 16, flags at 17 and
    // the CRC at 18-19.
    WriteLE(p, number, 4);
    p += WriteTime48(sent, p);
    p += WriteTime48(orig, p);
    *p++ = static_cast<std::uint8_t>(type);
    *p++ = static_cast<std::uint8_t>(flags);
    // The CRC of the first 18 bytes goes out low byte first. A CRC-16/ARC over all 20 bytes then
    // gives 0, which is what Unserialize tests.
    WriteLE(p, Crc16(buffer, 18), 2);
}

int UdpPacketHeader::Unserialize(const std::uint8_t* data, int length, UdpPacketHeader& header) {
    if (!data || length < UDP_HEADER_SIZE) return -1;
    // -1 and -2 leave every header field untouched, since nothing has been read yet.
    if (Crc16(data, UDP_HEADER_SIZE) != 0) return -2;
    const std::uint8_t* p = data;
    header.number = static_cast<std::uint32_t>(ReadLE(4, p));
    p += ReadTime48(p, header.sent);
    p += ReadTime48(p, header.orig);
    // type and flags are single bytes, so they read back as 0 to 255.
    header.type = *p++;
    header.flags = *p++;
    return UDP_HEADER_SIZE;
}

void UdpPacketHeader::ToString(std::string& out, const char* sep) const {
    // number is printed as a signed int, so PACKET_NO_NUMBER shows as -1.
    string_appendf(out, "#:%d%st=%d (%s)%sf=%x (%s)%ssent: %s%sorig: %s%s",
                   static_cast<int>(number), sep, type, name.c_str(), sep,
                   static_cast<unsigned>(flags), IsAck() ? "ACK " : "", sep,
                   HeaderTimeText(sent).c_str(), sep, HeaderTimeText(orig).c_str(), sep);
}

// ---- Base packet

UdpPacket::UdpPacket(std::uint32_t number_, int type_, const char* name_, int flags_)
    : UdpPacketHeader(number_, type_, name_, flags_) {}

// The base body is empty: nothing is written, read or counted, so Bye and Touch datagrams are just
// the header.
int UdpPacket::Serialize(std::uint8_t*, int) {
    return 0;
}
int UdpPacket::Unserialize(const std::uint8_t*, int) {
    return 0;
}
int UdpPacket::SerializedLength() const {
    return 0;
}
void UdpPacket::ToString(std::string&, const char*) const {}
// The base compares unequal even to itself, so a class that does not override this never matches.
bool UdpPacket::IsEqual(const UdpPacket&) const {
    return false;
}

// ---- Invalid

UdpPacketInvalid::UdpPacketInvalid()
    : UdpPacket(PACKET_NO_NUMBER, PT_INVALID, "Invalid", PACKET_FLAG_PLACEHOLDER) {}

void UdpPacketInvalid::ToString(std::string& out, const char*) const {
    out += "hahahaha";
}

// ---- Hi

UdpPacketHi::UdpPacketHi(std::uint32_t number_) : UdpPacket(number_, PT_HI, "Hi", 0) {}

UdpPacketHi::UdpPacketHi(std::uint32_t number_, const std::string& clientId_,
                         const std::string& loginName_, const std::string& loginPwd_)
    : UdpPacket(number_, PT_HI, "Hi", 0),
      clientId(clientId_),
      loginName(loginName_),
      loginPwd(loginPwd_) {}

// Each field gets the space the earlier ones left, so long strings cut or drop the later fields
// first. Empty strings give a body of three NULs.
int UdpPacketHi::Serialize(std::uint8_t* buffer, int space) {
    if (space < 0) space = UDP_MAX_BODY;
    std::uint8_t* p = buffer;
    int written = WriteCString(clientId, space, p);
    written += WriteCString(loginName, space, p);
    written += WriteCString(loginPwd, space, p);
    return written;
}

int UdpPacketHi::Unserialize(const std::uint8_t* data, int length) {
    if (length < 0) length = UDP_MAX_BODY;
    const std::uint8_t* p = data;
    int space = length;
    ReadCString(p, space, clientId);
    ReadCString(p, space, loginName);
    ReadCString(p, space, loginPwd);
    // The bytes consumed are the space used up. This never fails, because missing fields read as
    // empty.
    return length - space;
}

// The cutting matches Serialize, so the sum never exceeds 492 and SerializePacket never refuses a
// Hi.
int UdpPacketHi::SerializedLength() const {
    int space = UDP_MAX_BODY;
    return CStringLength(space, clientId) + CStringLength(space, loginName) +
           CStringLength(space, loginPwd);
}

void UdpPacketHi::ToString(std::string& out, const char* sep) const {
    // The password never reaches the log.
    string_appendf(out, "clientId: %s%sloginName: %s%sloginPwd: %s%s", clientId.c_str(), sep,
                   loginName.c_str(), sep, "...", sep);
}

bool UdpPacketHi::IsEqual(const UdpPacket& other) const {
    const auto* o = dynamic_cast<const UdpPacketHi*>(&other);
    // Only clientId is compared; the login name and password play no part.
    return o && o->clientId == clientId;
}

// ---- Bye, Touch

UdpPacketBye::UdpPacketBye(std::uint32_t number_) : UdpPacket(number_, PT_BYE, "Bye", 0) {}
bool UdpPacketBye::IsEqual(const UdpPacket& other) const {
    // Neither class has a body, so any two packets of the same class are equal.
    return dynamic_cast<const UdpPacketBye*>(&other) != nullptr;
}

UdpPacketTouch::UdpPacketTouch(std::uint32_t number_) : UdpPacket(number_, PT_TOUCH, "Touch", 0) {}
bool UdpPacketTouch::IsEqual(const UdpPacket& other) const {
    return dynamic_cast<const UdpPacketTouch*>(&other) != nullptr;
}

// ---- Show

UdpPacketShow::UdpPacketShow(std::uint32_t number_) : UdpPacket(number_, PT_SHOW, "Show", 0) {}

UdpPacketShow::UdpPacketShow(std::uint32_t number_, int subNumber_, const std::string& text_)
    : UdpPacket(number_, PT_SHOW, "Show", 0), subNumber(subNumber_), text(text_) {}

int UdpPacketShow::Serialize(std::uint8_t* buffer, int space) {
    if (space < 0) space = UDP_MAX_BODY;
    // The 4-byte subNumber must fit before the text, or the whole body fails.
    if (space < 4) return -1;
    std::uint8_t* p = buffer;
    // A negative subNumber goes out in two's complement: SHOW_HIDE (-2) is FE FF FF FF, and the
    // cast back restores -2.
    int written = WriteU32(static_cast<std::uint32_t>(subNumber), p, space);
    written += WriteCString(text, space, p);
    return written;
}

int UdpPacketShow::Unserialize(const std::uint8_t* data, int length) {
    if (length < 0) length = UDP_MAX_BODY;
    // The text may then be absent and reads as empty.
    if (length < 4) return -1;
    const std::uint8_t* p = data;
    int space = length;
    subNumber = static_cast<int>(ReadU32(p, space));
    ReadCString(p, space, text);
    return length - space;
}

int UdpPacketShow::SerializedLength() const {
    // Never cut: a text that does not fit makes the packet too long to send.
    const std::size_t whole = text.size() + 1;
    // Example: a 488-byte text counts 489 + 4 = 493, over 492, so SerializePacket returns -1. A
    // 487-byte text gives exactly 492 and is sent.
    return 4 + static_cast<int>(whole < UDP_MAX_BODY ? whole : UDP_MAX_BODY);
}

void UdpPacketShow::ToString(std::string& out, const char* sep) const {
    char num[16];
    const char* numText = num;
    // num is filled only in the last branch; 16 bytes hold any int in decimal.
    if (subNumber == SHOW_FREE_TEXT)
        numText = "<numberless>";
    else if (subNumber == SHOW_HIDE)
        numText = "<hide>";
    else
        std::snprintf(num, sizeof num, "%d", subNumber);
    string_appendf(out, "sub #: %s%stext: %s", numText, sep, text.c_str());
}

bool UdpPacketShow::IsEqual(const UdpPacket& other) const {
    const auto* o = dynamic_cast<const UdpPacketShow*>(&other);
    return o && o->subNumber == subNumber && o->text == text;
}

// ---- Chat

UdpPacketChat::UdpPacketChat(std::uint32_t number_) : UdpPacket(number_, PT_CHAT, "Chat", 0) {}

int UdpPacketChat::Serialize(std::uint8_t* buffer, int space) {
    if (space < 0) space = UDP_MAX_BODY;
    std::uint8_t* p = buffer;
    // WriteCString may cut a long text to 491 bytes and a NUL, so a long chat is shortened rather
    // than refused.
    return WriteCString(text, space, p);
}

int UdpPacketChat::Unserialize(const std::uint8_t* data, int length) {
    if (length < 0) length = UDP_MAX_BODY;
    const std::uint8_t* p = data;
    int space = length;
    ReadCString(p, space, text);
    return length - space;
}

int UdpPacketChat::SerializedLength() const {
    int space = UDP_MAX_BODY;
    // The count matches Serialize's cut, so it never exceeds 492.
    return CStringLength(space, text);
}

void UdpPacketChat::ToString(std::string& out, const char* sep) const {
    string_appendf(out, "chat: %s%s", text.c_str(), sep);
}

bool UdpPacketChat::IsEqual(const UdpPacket& other) const {
    const auto* o = dynamic_cast<const UdpPacketChat*>(&other);
    return o && o->text == text;
}

// ---- Msg

UdpPacketMsg::UdpPacketMsg(std::uint32_t number_, int code_)
    : UdpPacket(number_, PT_MSG, "Msg", 0), code(code_) {}

int UdpPacketMsg::Serialize(std::uint8_t* buffer, int space) {
    if (space < 0) space = UDP_MAX_BODY;
    if (space < 4) return -1;
    std::uint8_t* p = buffer;
    return WriteU32(static_cast<std::uint32_t>(code), p, space);
}

int UdpPacketMsg::Unserialize(const std::uint8_t* data, int length) {
    if (length < 0) length = UDP_MAX_BODY;
    if (length < 4) return -1;
    const std::uint8_t* p = data;
    int space = length;
    code = static_cast<int>(ReadU32(p, space));
    // The result is always 4 because the body is only the code; any extra bytes are left unread.
    return 4;
}

int UdpPacketMsg::SerializedLength() const {
    return 4;
}

void UdpPacketMsg::ToString(std::string& out, const char*) const {
    string_appendf(out, "msg code: %d", code);
}

bool UdpPacketMsg::IsEqual(const UdpPacket& other) const {
    const auto* o = dynamic_cast<const UdpPacketMsg*>(&other);
    return o && o->code == code;
}

// ---- Datagrams

int SerializePacket(std::uint8_t* buffer, UdpPacket& packet) {
    // The body is handed all 492 bytes after the header, so the buffer must hold UDP_MAX_DATAGRAM
    // bytes.
    packet.SerializeHeader(buffer);
    const int bodyLength = packet.SerializedLength();
    // The length is checked before Serialize runs, so a body that would not fit is never written.
    if (bodyLength > UDP_MAX_BODY || bodyLength < 0) return -1;
    const int written = packet.Serialize(buffer + UDP_HEADER_SIZE, UDP_MAX_BODY);
    if (written < 0) return -1;
    return UDP_HEADER_SIZE + written;
}

int UnserializePacket(const std::uint8_t* data, int length, UdpPacket& packet) {
    // A short datagram and a CRC mismatch both become -1, and the body is read only after the
    // header checks out.
    if (UdpPacketHeader::Unserialize(data, length, packet) != UDP_HEADER_SIZE) return -1;
    // A 20-byte datagram passes length 0 here. The classes built only from strings, and those with
    // no body, accept it; Show and Msg reject it.
    const int body = packet.Unserialize(data + UDP_HEADER_SIZE, length - UDP_HEADER_SIZE);
    if (body < 0) return -1;
    return UDP_HEADER_SIZE + body;
}

void PacketToString(std::string& out, const UdpPacket& packet, const char* separator) {
    // The qualified call reaches the header's text, because the body's ToString has the same
    // signature and hides it.
    packet.UdpPacketHeader::ToString(out, separator);
    packet.ToString(out, separator);
}

std::string PacketToString(const UdpPacket& packet, const char* separator) {
    std::string out;
    PacketToString(out, packet, separator);
    return out;
}

bool PacketNumberLess(const UdpPacketHeader& a, const UdpPacketHeader& b) {
    // b is tested first, so two unnumbered packets compare neither less. Examples: (NO_NUMBER, 5)
    // is true, (5, NO_NUMBER) is false, and (3, 5) is true.
    if (b.number == PACKET_NO_NUMBER) return false;
    if (a.number == PACKET_NO_NUMBER) return true;
    return a.number < b.number;
}
