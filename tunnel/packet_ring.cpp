/*
 * Keeps datagram records back to back in one block, appending at head_ and consuming at tail_. An
 * owned overwrite ring can wrap: when the space after head_ is too small, it stores the end of
 * valid data in wrapMark_ and goes on at offset 0, dropping its oldest records until the new one
 * fits. A plain ring over outside memory only appends; it is used to read a received body and,
 * through DrainTo and MoveAllFrom, to build one from the owned queue.
 */
#include "tunnel/packet_ring.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Little-endian: the bytes 05 00 00 00 give 5.
std::uint32_t read_u32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void write_u32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

// A record's place: head, data and the padding that keeps the next record at an even offset.
std::size_t place(std::size_t at, std::uint32_t length) {
    // A 5-byte record at offset 0, for example, ends at 13, so the next record starts at 14.
    std::size_t next = at + RING_RECORD_HEAD + length;
    return (next & 1) ? next + 1 : next;
}

}  // namespace

PacketRing::PacketRing(std::size_t capacity) : flags_(RING_OWNS_MEMORY | RING_OVERWRITE) {
    base_ = new (std::nothrow) std::uint8_t[capacity > 0 ? capacity : 1];
    // A failed allocation leaves capacity 0, so every later Alloc returns null.
    capacity_ = base_ ? capacity : 0;
}

// The first used bytes count as queued records, with tail_ at 0; used is cut to the capacity.
PacketRing::PacketRing(void* memory, std::size_t capacity, std::size_t used)
    : base_(static_cast<std::uint8_t*>(memory)),
      capacity_(memory ? capacity : 0),
      head_(std::min(used, capacity_)) {}

PacketRing::~PacketRing() {
    if (flags_ & RING_OWNS_MEMORY) delete[] base_;
}

void PacketRing::reset() {
    head_ = tail_ = 0;
    wrapped_ = false;
    wrapMark_ = 0;
}

std::size_t PacketRing::UsedBytes() const {
    if (wrapped_) return (wrapMark_ - tail_) + head_;
    return head_ > tail_ ? head_ - tail_ : 0;
}

bool PacketRing::Front(const std::uint8_t** data, std::uint32_t* length) {
    if (Empty()) return false;
    std::size_t end = wrapped_ ? wrapMark_ : head_;
    std::size_t left = end - tail_;
    std::uint32_t l = left >= RING_RECORD_HEAD ? read_u32(base_ + tail_) : 0;
    if (left < RING_RECORD_HEAD || l > left - RING_RECORD_HEAD) {
        reset();
        return false;
    }
    if (data) *data = base_ + tail_ + RING_RECORD_HEAD;
    if (length) *length = l;
    return true;
}

bool PacketRing::PopRaw(const std::uint8_t** data, std::uint32_t* length) {
    std::uint32_t l = 0;
    if (!Front(data, &l)) return false;
    if (length) *length = l;
    std::size_t next = place(tail_, l);
    if (wrapped_) {
        // Reaching the wrap mark sends the tail back to offset 0, where the newer records begin.
        if (next >= wrapMark_) {
            tail_ = 0;
            wrapped_ = false;
        } else {
            tail_ = next;
        }
    } else if (next == head_) {
        reset();  // an emptied ring starts again at its start
    } else {
        tail_ = next;
    }
    return true;
}

bool PacketRing::fits(std::size_t need) const {
    std::size_t room = wrapped_ ? tail_ - head_ : capacity_ - head_;
    return need <= capacity_ && room >= need;
}

std::uint8_t* PacketRing::Alloc(std::uint32_t length) {
    std::size_t need = static_cast<std::size_t>(length) + RING_RECORD_HEAD;
    if (need > capacity_) return nullptr;
    if (!(flags_ & RING_OVERWRITE)) {
        // A padded last record can leave tail_ one past head_ in an emptied plain ring; starting
        // again at 0 gives back the whole space.
        if (Empty() && head_ < tail_) reset();
        if (!fits(need)) return nullptr;
    } else {
        for (;;) {
            if (Empty()) {
                reset();
                break;
            }
            // Unwrapped, a record fits either after head_ or, by wrapping, before tail_. For
            // example, capacity 100, head 90, tail 40 and need 20 give room 40.
            std::size_t room = wrapped_ ? tail_ - head_ : std::max(capacity_ - head_, tail_);
            if (room >= need) break;
            PopRaw(nullptr, nullptr);  // the oldest record is lost
        }
        // Continuing that example, only 10 bytes remain after head_, so the ring wraps with mark
        // 90 and writes at 0.
        if (!wrapped_ && capacity_ - head_ < need) {
            wrapped_ = true;
            wrapMark_ = head_;
            head_ = 0;
        }
    }
    std::uint8_t* at = base_ + head_;
    write_u32(at, length);
    write_u32(at + 4, 0);
    // The cap is needed because the padding byte of a record that ends on the last byte would lie
    // past the capacity.
    head_ = std::min(place(head_, length), capacity_);
    return at + RING_RECORD_HEAD;
}

bool PacketRing::Push(std::uint32_t length, const void* data) {
    std::uint8_t* at = Alloc(length);
    if (!at) return false;
    if (length > 0) std::memcpy(at, data, length);
    return true;
}

int PacketRing::MoveAllFrom(PacketRing& source) {
    int count = 0;
    const std::uint8_t* data = nullptr;
    std::uint32_t length = 0;
    while (source.Front(&data, &length)) {
        std::size_t need = static_cast<std::size_t>(length) + RING_RECORD_HEAD;
        // Such a record is dropped from the source so that it cannot stop the loop.
        if (need > capacity_) {
            source.PopRaw(nullptr, nullptr);  // can never fit here
            continue;
        }
        // A full plain ring leaves the record queued for the next body.
        if (!(flags_ & RING_OVERWRITE) && !fits(need)) break;
        source.PopRaw(&data, &length);
        if (Push(length, data)) ++count;
    }
    return count;
}

int PacketRing::PopInto(void* buffer) {
    std::uint32_t length = 0;
    const std::uint8_t* data = nullptr;
    if (!buffer) return Front(nullptr, &length) ? static_cast<int>(length) : 0;
    if (!PopRaw(&data, &length)) return 0;
    if (length == 0) return 0;
    if (length > RING_MAX_DATAGRAM) return -1;
    std::memcpy(buffer, data, length);
    return static_cast<int>(length);
}

std::size_t PacketRing::DrainTo(PacketRing& ring, void* buffer) {
    // The body ring starts empty over the caller's buffer and never wraps, so its used bytes run
    // from offset 0 and include the last record's padding.
    PacketRing body(buffer, RING_DRAIN_CAPACITY, 0);
    body.MoveAllFrom(ring);
    return body.UsedBytes();
}
