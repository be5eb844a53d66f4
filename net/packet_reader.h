// Turning a received datagram into a packet object in caller storage, and copying packets.
#pragma once

#include <cstddef>
#include <cstdint>

#include "model/debug_log.h"
#include "net/auto_packet.h"
#include "net/packet.h"

// Memory for one packet object of any class. The packet built there is destroyed before the
// slot is reused and when the slot goes, so a slot never leaks or double-destroys.
class PacketSlot {
public:
    static constexpr std::size_t kSize = 256;

    PacketSlot() = default;
    ~PacketSlot() { Clear(); }
    PacketSlot(const PacketSlot&) = delete;
    PacketSlot& operator=(const PacketSlot&) = delete;

    UdpPacket* get() const { return packet_; }
    UdpPacket* operator->() const { return packet_; }
    explicit operator bool() const { return packet_ != nullptr; }
    // Destroys the packet held, if any.
    void Clear();

    // Builds a packet of class P in the slot (the previous one is destroyed first).
    template <class P, class... Args>
    P* Emplace(Args&&... args) {
        static_assert(sizeof(P) <= kSize, "PacketSlot too small for this packet class");
        static_assert(alignof(P) <= alignof(std::max_align_t), "packet class over-aligned");
        Clear();
        P* p = new (storage_) P(static_cast<Args&&>(args)...);
        packet_ = p;
        return p;
    }

private:
    alignas(std::max_align_t) unsigned char storage_[kSize];
    UdpPacket* packet_ = nullptr;
};

class PacketReader {
public:
    // Reads a datagram into a packet built in storage. Returns its type, or 0 when the
    // datagram is not used (storage is then empty). The lines of refused datagrams go through
    // limits when given (a node's, as anyone may send them).
    static int Read(const std::uint8_t* data, int length, PacketSlot& storage,
                    LogLimiter* limits = nullptr);
    // Builds in storage a copy of a packet of the same class; false (storage empty) for a
    // type without a class.
    static bool Copy(const UdpPacket& packet, PacketSlot& storage);
};
