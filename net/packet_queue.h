// What a connection variable remembers of its traffic: is a received packet new, does an
// acknowledgement match what was sent, what is due to be sent again, and the last number sent.
// No lock and no I/O: queues run inside their variable, under the variable's lock.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>

#include "model/debug_log.h"
#include "net/auto_packet.h"
#include "net/packet.h"
#include "net/packet_reader.h"

// Results of JustReceived.
constexpr std::int32_t QUEUE_IGNORED = 0;
constexpr std::int32_t QUEUE_NEW = 1;  // or, for an acknowledgement, accepted
constexpr std::int32_t QUEUE_DUPLICATE = 2;

// Whether b is newer than a: b has a number and a has none or a smaller one.
inline bool PacketNewer(const UdpPacketHeader& b, const UdpPacketHeader& a) {
    return PacketNumberLess(a, b);
}

class PacketQueue {
public:
    virtual std::int32_t JustReceived(UdpPacket& packet);
    virtual void JustSent(UdpPacket& packet);
    virtual UdpPacket* GetPacketToResend(const NetTime& now, std::int64_t interval);
    virtual std::uint32_t GetLastNumSent();

protected:
    // Members of their variables; never destroyed through a base pointer.
    ~PacketQueue() = default;
};

// Class names as the diagnostic labels spell them.
template <class T>
struct PacketClassName;
template <>
struct PacketClassName<UdpPacketShow> {
    static constexpr const char* value = "UdpPacketShow";
};
template <>
struct PacketClassName<UdpPacketPlay> {
    static constexpr const char* value = "UdpPacketPlay";
};
template <>
struct PacketClassName<UdpPacketPerms> {
    static constexpr const char* value = "UdpPacketPerms";
};
template <>
struct PacketClassName<UdpPacketMsg> {
    static constexpr const char* value = "UdpPacketMsg";
};
template <>
struct PacketClassName<UdpPacketFileHeader> {
    static constexpr const char* value = "UdpPacketFileHeader";
};
template <>
struct PacketClassName<UdpPacketFileBody> {
    static constexpr const char* value = "UdpPacketFileBody";
};

// The last sent and the last received packet of one type.
template <class T>
class OTOPQueue : public PacketQueue {
public:
    std::int32_t JustReceived(UdpPacket& packet) override {
        T* p = dynamic_cast<T*>(&packet);
        if (!p) return QUEUE_IGNORED;
        if (!p->IsAck()) {
            if (!PacketNewer(*p, in)) return QUEUE_DUPLICATE;
            in = *p;
            return QUEUE_NEW;
        }
        // Only the echo of what was sent last counts: an acknowledgement of a number never
        // sent (none yet, or above the last) must not stop the resends.
        if (out.IsAck() || out.number == PACKET_NO_NUMBER || p->number != out.number)
            return QUEUE_IGNORED;
        out.flags |= PACKET_FLAG_ACK;
        return QUEUE_NEW;
    }

    void JustSent(UdpPacket& packet) override {
        T* p = dynamic_cast<T*>(&packet);
        if (!p || p->IsAck() || PacketNewer(out, *p)) return;
        if (p != &out) out = *p;
    }

    UdpPacket* GetPacketToResend(const NetTime& now, std::int64_t interval) override {
        if (out.IsAck() || out.number == PACKET_NO_NUMBER) return nullptr;
        return ms_between(now, out.sent) >= interval ? &out : nullptr;
    }

    std::uint32_t GetLastNumSent() override { return out.number; }

    const T& LastSent() const { return out; }
    const T& LastReceived() const { return in; }

private:
    T out;
    T in;
};

// One last sent and one last received packet for a set of accepted types (Hi and Bye).
class MTOPQueue : public PacketQueue {
public:
    MTOPQueue();

    std::int32_t JustReceived(UdpPacket& packet) override;
    void JustSent(UdpPacket& packet) override;
    UdpPacket* GetPacketToResend(const NetTime& now, std::int64_t interval) override;
    std::uint32_t GetLastNumSent() override;

    // Adds each type of a list ended by 0; no list empties the set.
    void SetAcceptedTypes(const int* types);
    bool Accepts(int type) const { return acceptedTypes.count(type) != 0; }

    // The last sent packet; its ACK flag tells whether the peer acknowledged it.
    const UdpPacket* LastSent() const { return lastSent.get(); }
    const UdpPacket* LastReceived() const { return lastReceived.get(); }

private:
    std::set<int> acceptedTypes;
    PacketSlot lastSent;
    PacketSlot lastReceived;
};

// The pieces of one file transfer.
class PacketStore {
public:
    explicit PacketStore(bool ownBytes) : ownBytes_(ownBytes) {}

    bool Add(const UdpPacketFileBody& piece);
    UdpPacketFileBody* Find(std::uint32_t number);
    UdpPacketFileBody* First();
    UdpPacketFileBody* Next(std::uint32_t number);
    UdpPacketFileBody* Prev(std::uint32_t number);
    void Clear();

    std::size_t size() const { return index_.size(); }

private:
    typedef std::list<UdpPacketFileBody> List;
    typedef std::map<std::uint32_t, List::iterator> Index;

    bool position(std::uint32_t number);

    bool ownBytes_;  // an incoming store keeps its own copy of every piece's bytes
    List list_;
    Index index_;
    bool hasFreeSlot_ = false;
    List::iterator freeSlot_;
    bool hasCursor_ = false;
    Index::iterator cursor_;
};

template <class T>
class OTMPQueue;

// Every FileBody of one transfer, by number; incoming (receiver) or outgoing (sender).
template <>
class OTMPQueue<UdpPacketFileBody> : public PacketQueue {
public:
    explicit OTMPQueue(bool incoming);

    using PacketQueue::JustReceived;
    using PacketQueue::JustSent;
    UdpPacket* GetPacketToResend(const NetTime& now, std::int64_t interval) override;
    std::uint32_t GetLastNumSent() override;
    virtual std::int32_t JustReceived(UdpPacketFileBody& packet);
    virtual void JustSent(UdpPacketFileBody& packet);

    void Clear();
    bool IsIncoming() const { return incoming; }
    PacketStore& Store() { return store; }

private:
    PacketStore store;
    bool incoming;
    std::uint32_t cursor = PACKET_NO_NUMBER;
    std::uint32_t lastNumSent = PACKET_NO_NUMBER;
};
