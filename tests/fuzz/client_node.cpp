// Arbitrary bytes as a sequence of datagrams reaching a connected client from its server's
// endpoint and from strangers, with timer ticks in between. The client must never crash,
// never send a datagram it could not read back, keep its file counters within the announced
// lengths, and let no stranger's datagram move its clock or hand it a document.
#include <boost/asio/io_context.hpp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "net/auto_packet.h"
#include "net/lumo_client.h"
#include "net/packet_reader.h"

namespace {

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "client_node fuzz check failed: %s\n", what);
        std::abort();
    }
}

class CheckingWire : public DatagramWire {
public:
    bool Transmit(const UdpEndpoint&, const std::uint8_t* data, int length) override {
        PacketSlot slot;
        check(length >= UDP_HEADER_SIZE && length <= UDP_MAX_DATAGRAM, "datagram length");
        check(PacketReader::Read(data, length, slot) != 0, "sent datagram reads back");
        return true;
    }
};

NetTime now_ms = ms_to_time(300000000);

// Set while a stranger's datagram is handled (its reports are made before the call returns).
bool from_stranger = false;

class CheckingListener : public Emitter {
public:
    void SetSubtitles(const std::string&) override {
        check(!from_stranger, "a stranger's file replaces the document");
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool registered = false;
    if (!registered) {
        RegisterAutoPackets();
        registered = true;
    }
    now_ms = ms_to_time(300000000);  // every input starts at the same moment
    boost::asio::io_context io;
    CheckingWire wire;
    CheckingListener listener;
    LumoClient client(io, "fuzz");
    client.listener = &listener;
    client.SetLocalClock([] { return now_ms; });
    client.SetWire(&wire);
    client.StartWithoutThreads();
    const UdpEndpoint server(boost::asio::ip::address_v4::loopback(), 9876);
    const UdpEndpoint stranger(boost::asio::ip::address_v4::loopback(), 4444);
    client.connectToEndpoint(server, "{2}fuzz", "pw");
    {
        // The server acknowledges the Hi so that the client is connected.
        UdpPacketHi ack(0, "fuzz", "{2}fuzz", "pw");
        ack.flags = PACKET_FLAG_ACK;
        ack.sent = now_ms;
        ack.orig = now_ms;
        std::uint8_t buf[UDP_MAX_DATAGRAM];
        const int n = SerializePacket(buf, ack);
        client.HandleDatagram(buf, n, server);
    }
    // Input: records of [control byte][length byte][length bytes].
    std::size_t at = 0;
    while (at + 2 <= size) {
        const std::uint8_t control = data[at];
        std::size_t length = data[at + 1] * 2u;
        at += 2;
        if (length > size - at) length = size - at;
        if (control & 0x80) {
            add_ms(now_ms, (control & 0x7F) * 40);
            client.HandleTick();
        }
        from_stranger = (control & 1) != 0;
        const std::int64_t offset = client.ClockOffset();
        client.HandleDatagram(data + at, length, from_stranger ? stranger : server);
        if (from_stranger) check(client.ClockOffset() == offset, "a stranger moves the clock");
        from_stranger = false;
        if (control == 0x42) client.SendShow(1, "x");
        // The datagram's bytes as a shown text: any length, any bytes (cut to fit one datagram).
        if (control == 0x46)
            client.SendShow(2, std::string(reinterpret_cast<const char*>(data + at), length) +
                                   std::string(length * 2, static_cast<char>(length)));
        at += length;
        if (control == 0x43) client.SendSubtitles("1\nfuzz\n");
        if (control == 0x44) client.Disconnect();
    }
    if (auto con = client.GetServerCon()) {
        check(con->fileInVar.current <= con->fileInVar.total, "received bytes within the file");
        check(con->fileOutVar.acked <= con->fileOutVar.total, "acknowledged bytes within the file");
    }
    client.Stop();
    return 0;
}
