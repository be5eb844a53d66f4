// Arbitrary bytes as a received datagram. Whatever the reader accepts must serialise again
// (unless it is too long to send) and read back to the same packet, byte for byte.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "net/auto_packet.h"
#include "net/packet.h"
#include "net/packet_reader.h"

namespace {

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "packet_reader fuzz check failed: %s\n", what);
        std::abort();
    }
}

// Strings longer than a body are cut on writing, so such a packet cannot come back equal.
bool may_be_cut(const UdpPacket& p) {
    if (const auto* hi = dynamic_cast<const UdpPacketHi*>(&p))
        return hi->clientId.size() + hi->loginName.size() + hi->loginPwd.size() + 3 > UDP_MAX_BODY;
    if (const auto* chat = dynamic_cast<const UdpPacketChat*>(&p))
        return chat->text.size() + 1 > UDP_MAX_BODY;
    return false;
}

bool same_time(const NetTime& a, const NetTime& b) {
    return is_valid_time(a) ? TimesEqual(a, b) : !is_valid_time(b);
}

// Field by field: a NaN stays NaN, and -0.0 comes back as 0.0 (the wire keeps no sign of zero).
bool same_double(double a, double b) {
    return std::isnan(a) ? std::isnan(b) : a == b;
}

bool same_play(const UdpPacketPlay& a, const UdpPacketPlay& b) {
    return same_time(a.startTimestamp, b.startTimestamp) &&
           same_double(a.startTimecode, b.startTimecode) && same_double(a.delay, b.delay) &&
           same_double(a.speed, b.speed) && a.isPlaying == b.isPlaying &&
           a.shownSub == b.shownSub && a.nextSub == b.nextSub;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool registered = (RegisterAutoPackets(), true);
    (void)registered;
    if (size > 4096) return 0;  // the node's receive buffer

    // A copy of exactly the input size, so that any over-read is caught.
    std::uint8_t* input = static_cast<std::uint8_t*>(std::malloc(size ? size : 1));
    if (size) std::memcpy(input, data, size);

    PacketSlot first;
    const int type = PacketReader::Read(input, static_cast<int>(size), first);
    std::free(input);
    if (type == 0) {
        check(!first, "a refused datagram leaves the storage empty");
        return 0;
    }
    check(first && first->type == type, "the result names the packet's type");

    std::string text = PacketToString(*first.get(), ",");
    (void)text;

    std::uint8_t out[UDP_MAX_DATAGRAM];
    const int n = SerializePacket(out, *first.get());
    if (n < 0) {
        check(first->SerializedLength() > UDP_MAX_BODY,
              "only an over-long body fails to serialise");
        return 0;
    }
    check(n >= UDP_HEADER_SIZE && n <= UDP_MAX_DATAGRAM, "datagram length in range");
    check(n == UDP_HEADER_SIZE + first->SerializedLength() || may_be_cut(*first.get()),
          "the body is as long as announced");

    PacketSlot second;
    check(PacketReader::Read(out, n, second) == type, "a serialised packet reads back");
    check(second->number == first->number && second->flags == (first->flags & 0xFF),
          "header fields survive");
    check(same_time(first->sent, second->sent) && same_time(first->orig, second->orig),
          "header times survive");
    if (type == PT_PLAY) {
        check(same_play(static_cast<const UdpPacketPlay&>(*first.get()),
                        static_cast<const UdpPacketPlay&>(*second.get())),
              "same player state after the round trip");
    } else if (!may_be_cut(*first.get())) {
        check(PacketToString(*first.get(), ",") == PacketToString(*second.get(), ","),
              "same text after the round trip");
        check(second->IsEqual(*first.get()), "same packet after the round trip");
    }

    std::uint8_t again[UDP_MAX_DATAGRAM];
    const int m = SerializePacket(again, *second.get());
    check(m == n && std::memcmp(out, again, n) == 0, "serialisation is a fixed point");

    PacketSlot copy;
    check(PacketReader::Copy(*second.get(), copy), "every readable type can be copied");
    check(SerializePacket(again, *copy.get()) == n && std::memcmp(out, again, n) == 0,
          "a copy serialises the same");
    copy.Clear();  // a FileBody copy borrows the bytes of the packet it copies
    second.Clear();
    return 0;
}
