// Serialising every packet type into a datagram and reading it back into reused storage.
// The allocs counter shows heap allocations per round trip: the reader builds the packet in
// the caller's storage, so only a packet's own texts and a received FileBody's bytes allocate.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>

#include "net/auto_packet.h"
#include "net/packet.h"
#include "net/packet_reader.h"

#include "alloc_counter.h"

namespace {

// The payload for the FileBody case: 480 bytes, with the first three set to 1, 2 and 3 and the
// rest zero.
const std::uint8_t file_bytes[480] = {1, 2, 3};

// Puts one packet of the given type into the slot, using fixed constructor arguments per case,
// then stamps its send time; every benchmark below builds its packet here once, before timing.
void build(int type, PacketSlot& s) {
    switch (type) {
        case PT_HI:
            s.Emplace<UdpPacketHi>(0, "Theatre", "{2}desk", "password");
            break;
        case PT_BYE:
            s.Emplace<UdpPacketBye>(1);
            break;
        case PT_SHOW:
            s.Emplace<UdpPacketShow>(7, 42, "Short line");
            break;
        case PT_TOUCH:
            s.Emplace<UdpPacketTouch>(3);
            break;
        case PT_CHAT:
            s.Emplace<UdpPacketChat>(2)->text = "hello";
            break;
        case PT_MSG:
            s.Emplace<UdpPacketMsg>(4, 17);
            break;
        case PT_PERMS:
            s.Emplace<UdpPacketPerms>(5, 15);
            break;
        case PT_LOAD:
            s.Emplace<UdpPacketLoad>()->fileId = 9;
            break;
        case PT_FILE_HEADER:
            s.Emplace<UdpPacketFileHeader>(7, 1, 300, 0);
            break;
        // The chunk is a local that describes file_bytes, and the packet is built from its address
        // while the chunk still exists.
        case PT_FILE_BODY: {
            NetChunk c;
            c.SetBorrowed(file_bytes, sizeof file_bytes);
            s.Emplace<UdpPacketFileBody>(7, &c, 0);
            break;
        }
        // Play's timing fields are set through the pointer Emplace returns, after construction.
        case PT_PLAY: {
            auto* p = s.Emplace<UdpPacketPlay>(6);
            p->startTimestamp = utc_now();
            p->startTimecode = 12.5;
            p->isPlaying = true;
            break;
        }
    }
    // Each type gets the current time in sent after its case has built it.
    s->sent = utc_now();
}

// Each iteration serialises the same packet into buf and reads the n bytes back into received,
// which is reused across iterations; RegisterAutoPackets is called before any packet is built or
// read.
void BM_RoundTrip(benchmark::State& state) {
    RegisterAutoPackets();
    const int type = static_cast<int>(state.range(0));
    PacketSlot packet, received;
    build(type, packet);
    std::uint8_t buf[UDP_MAX_DATAGRAM];
    // Taken after setup, so the counter holds only the loop's allocations; kAvgIterations divides
    // by the iteration count, e.g. 300 allocations over 100 iterations reports 3.
    const long before = g_allocs.load();
    for (auto _ : state) {
        const int n = SerializePacket(buf, *packet.get());
        benchmark::DoNotOptimize(PacketReader::Read(buf, n, received));
    }
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(g_allocs.load() - before),
                                                  benchmark::Counter::kAvgIterations);
    state.SetLabel(packet->name);
}

// The same packet serialised without the read, so the difference from BM_RoundTrip is the reader's
// share.
void BM_Serialize(benchmark::State& state) {
    RegisterAutoPackets();
    const int type = static_cast<int>(state.range(0));
    PacketSlot packet;
    build(type, packet);
    std::uint8_t buf[UDP_MAX_DATAGRAM];
    const long before = g_allocs.load();
    for (auto _ : state) benchmark::DoNotOptimize(SerializePacket(buf, *packet.get()));
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(g_allocs.load() - before),
                                                  benchmark::Counter::kAvgIterations);
    state.SetLabel(packet->name);
}

}  // namespace

// DenseRange registers one run for every type value from PT_HI through PT_PLAY inclusive.
BENCHMARK(BM_RoundTrip)->DenseRange(PT_HI, PT_PLAY);
BENCHMARK(BM_Serialize)->DenseRange(PT_HI, PT_PLAY);
