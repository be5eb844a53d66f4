// Handling one received datagram on a connected client (read, find the connection, dispatch,
// acknowledge through a wire that drops the bytes), and one timer tick over many connections.
// The allocs counter shows heap allocations per datagram or tick.
#include <benchmark/benchmark.h>

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <cstdlib>
#include <new>

#include "net/auto_packet.h"
#include "net/lumo_client.h"

#include "alloc_counter.h"

namespace {

class NullWire : public DatagramWire {
public:
    bool Transmit(const UdpEndpoint&, const std::uint8_t*, int) override { return true; }
};

const UdpEndpoint kServer(boost::asio::ip::address_v4::loopback(), 9876);

// A client connected to kServer through a wire.
struct Connected {
    boost::asio::io_context io;
    NullWire wire;
    LumoClient client{io, "Bench"};
    Connected() {
        RegisterAutoPackets();
        client.SetWire(&wire);
        client.StartWithoutThreads();
        client.connectToEndpoint(kServer, "bench", "pw");
        UdpPacketHi ack(0, "Bench", "bench", "pw");
        ack.flags = PACKET_FLAG_ACK;
        ack.sent = utc_now();
        ack.orig = ack.sent;
        std::uint8_t buf[UDP_MAX_DATAGRAM];
        const int n = SerializePacket(buf, ack);
        client.HandleDatagram(buf, n, kServer);
    }
};

// arg 0: the same Show again (acknowledged, not reported); 1: a new Show every time (reported).
void BM_ReceiveShow(benchmark::State& state) {
    Connected c;
    UdpPacketShow show(0, 12, "A subtitle line of ordinary length");
    show.sent = utc_now();
    std::uint8_t buf[UDP_MAX_DATAGRAM];
    const int n = SerializePacket(buf, show);
    std::uint32_t number = 0;
    const long before = g_allocs.load();
    for (auto _ : state) {
        if (state.range(0)) {
            show.number = ++number;
            show.SerializeHeader(buf);
        }
        benchmark::DoNotOptimize(c.client.HandleDatagram(buf, n, kServer));
    }
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(g_allocs.load() - before),
                                                  benchmark::Counter::kAvgIterations);
    state.SetLabel(state.range(0) ? "new" : "repeated");
}

// A datagram of a stranger whose header is damaged: dropped at once.
void BM_ReceiveDamaged(benchmark::State& state) {
    Connected c;
    UdpPacketShow show(0, 12, "x");
    std::uint8_t buf[UDP_MAX_DATAGRAM];
    const int n = SerializePacket(buf, show);
    buf[3] ^= 0x40;
    const UdpEndpoint stranger(boost::asio::ip::address_v4::loopback(), 4444);
    const long before = g_allocs.load();
    for (auto _ : state) benchmark::DoNotOptimize(c.client.HandleDatagram(buf, n, stranger));
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(g_allocs.load() - before),
                                                  benchmark::Counter::kAvgIterations);
}

// One tick with nothing due.
void BM_IdleTick(benchmark::State& state) {
    Connected c;
    const long before = g_allocs.load();
    for (auto _ : state) c.client.HandleTick();
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(g_allocs.load() - before),
                                                  benchmark::Counter::kAvgIterations);
}

}  // namespace

BENCHMARK(BM_ReceiveShow)->Arg(0)->Arg(1);
BENCHMARK(BM_ReceiveDamaged);
BENCHMARK(BM_IdleTick);
