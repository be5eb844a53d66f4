// A queue of datagram records in one block of memory. The record format is also the format of
// the tunnel's HTTP bodies: u32 length L (little-endian), u32 0, L bytes, and one padding byte
// when needed so that every record starts at an even offset.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int RING_OWNS_MEMORY = 1;
constexpr int RING_OVERWRITE = 2;
constexpr std::size_t RING_RECORD_HEAD = 8;
// Longest record PopInto hands out (the local endpoint's datagram buffer).
constexpr std::size_t RING_MAX_DATAGRAM = 2048;
// Size of one HTTP request body of queued records.
constexpr std::size_t RING_DRAIN_CAPACITY = 10000;

class PacketRing {
public:
    // An owned overwrite ring (flags 3); capacity 0 when the memory cannot be had.
    explicit PacketRing(std::size_t capacity);
    // A plain ring laid over someone else's memory, holding its first `used` bytes as records
    // (a received body) or empty (a body being built). It never wraps.
    PacketRing(void* memory, std::size_t capacity, std::size_t used);
    ~PacketRing();
    PacketRing(const PacketRing&) = delete;
    PacketRing& operator=(const PacketRing&) = delete;

    bool Empty() const { return !wrapped_ && head_ <= tail_; }
    std::size_t UsedBytes() const;
    std::size_t Capacity() const { return capacity_; }
    int Flags() const { return flags_; }
    // Offsets of head and tail from the start of the memory.
    std::size_t Head() const { return head_; }
    std::size_t Tail() const { return tail_; }
    bool Wrapped() const { return wrapped_; }

    // The oldest record without removing it. A record that runs past the end of the data
    // (only possible in memory that came from outside) empties the ring: it and everything
    // after it are dropped.
    bool Front(const std::uint8_t** data, std::uint32_t* length);
    // Removes the oldest record; its bytes stay valid until the next write.
    bool PopRaw(const std::uint8_t** data, std::uint32_t* length);
    // Room for a record of length L, its head written; null when it cannot be had. An
    // overwrite ring drops its oldest records to make room.
    std::uint8_t* Alloc(std::uint32_t length);
    bool Push(std::uint32_t length, const void* data);
    // Moves the source's records here, in order; returns how many were pushed. A record that
    // can never fit here is dropped; when a plain ring is full, the record stays in the source.
    int MoveAllFrom(PacketRing& source);
    // 0 when empty; with no buffer the oldest record's length (kept); otherwise the oldest
    // record is removed and copied: its length, 0 for an empty record, -1 (not copied) for
    // one longer than RING_MAX_DATAGRAM.
    int PopInto(void* buffer);
    // Queued records of ring, in order, into buffer (RING_DRAIN_CAPACITY bytes) while they
    // fit; the rest stay queued. Returns the bytes used.
    static std::size_t DrainTo(PacketRing& ring, void* buffer);

private:
    bool fits(std::size_t need) const;
    void reset();

    std::uint8_t* base_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t head_ = 0;
    std::size_t tail_ = 0;
    bool wrapped_ = false;
    std::size_t wrapMark_ = 0;
    int flags_ = 0;
};
