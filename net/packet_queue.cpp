/*
 * Implements the queues that tell a connection variable whether a received packet is new, a
 * duplicate or an acknowledgement, and which sent packet is due to be sent again. PacketQueue's
 * methods only log and return neutral values. MTOPQueue keeps one last-sent and one last-received
 * packet in PacketSlots, shared by all its accepted types. OTMPQueue<UdpPacketFileBody> keeps
 * every piece of a file transfer in a PacketStore, a list of pieces indexed by number with a
 * remembered cursor. Resend timing reads the send time stored by JustSent, so a packet can only
 * become due after it has passed through JustSent.
 */
#include "net/packet_queue.h"

// ---- PacketQueue placeholders

std::int32_t PacketQueue::JustReceived(UdpPacket&) {
    debug_log("PacketQueue::JustReceived", DBG_ODD, "UNIMPLEMENTED!\n");
    return QUEUE_IGNORED;
}
void PacketQueue::JustSent(UdpPacket&) {
    debug_log("PacketQueue::JustSent", DBG_ODD, "UNIMPLEMENTED!\n");
}
UdpPacket* PacketQueue::GetPacketToResend(const NetTime&, std::int64_t) {
    debug_log("PacketQueue::GetPacketToResend", DBG_ODD, "UNIMPLEMENTED!\n");
    return nullptr;
}
std::uint32_t PacketQueue::GetLastNumSent() {
    debug_log("PacketQueue::GetLastNumSent", DBG_ODD, "UNIMPLEMENTED!\n");
    return PACKET_NO_NUMBER;
}

// ---- MTOPQueue

MTOPQueue::MTOPQueue() {
    // Both slots start with a numberless Bye, so they are never empty. Any numbered packet is
    // newer than it, and GetLastNumSent reports PACKET_NO_NUMBER until something is sent.
    lastSent.Emplace<UdpPacketBye>(PACKET_NO_NUMBER);
    lastReceived.Emplace<UdpPacketBye>(PACKET_NO_NUMBER);
}

// A null list clears the set, so Accepts is then false for every type; a non-null list only adds,
// keeping the types accepted before.
void MTOPQueue::SetAcceptedTypes(const int* types) {
    if (!types) {
        acceptedTypes.clear();
        return;
    }
    for (; *types; ++types) acceptedTypes.insert(*types);
}

std::int32_t MTOPQueue::JustReceived(UdpPacket& p) {
    if (!Accepts(p.type)) {
        debug_log("MTOPQueue::JustReceived", DBG_NET,
                  "Why are you sending me packets of a type I don't accept? %s\n",
                  PacketToString(p, ",").c_str());
        return QUEUE_IGNORED;
    }
    if (!p.IsAck()) {
        // One slot serves all accepted types, so only a number above the last one received of any
        // accepted type counts as new.
        if (lastReceived && !PacketNewer(p, *lastReceived.get())) return QUEUE_DUPLICATE;
        PacketReader::Copy(p, lastReceived);
        return QUEUE_NEW;
    }
    // Only the echo of the last sent packet (same type and number) acknowledges it. The result
    // is 0 either way: the Hi/Bye variable reads the acknowledgement from the packet itself.
    UdpPacket* sent = lastSent.get();
    if (sent && !sent->IsAck() && sent->number != PACKET_NO_NUMBER && sent->number == p.number &&
        sent->type == p.type)
        sent->flags |= PACKET_FLAG_ACK;
    return QUEUE_IGNORED;
}

void MTOPQueue::JustSent(UdpPacket& p) {
    if (!Accepts(p.type)) {
        debug_log("MTOPQueue::JustSent", DBG_NET,
                  "Why are you sending me packets of a type I don't accept? %s\n",
                  PacketToString(p, ",").c_str());
        return;
    }
    // Only a packet older than the held one is refused; a packet with the same number replaces the
    // held copy, its flags and send time included.
    if (p.IsAck() || (lastSent && PacketNewer(*lastSent.get(), p))) return;
    PacketReader::Copy(p, lastSent);
}

UdpPacket* MTOPQueue::GetPacketToResend(const NetTime& now, std::int64_t interval) {
    UdpPacket* sent = lastSent.get();
    // Nothing is due when the last packet was acknowledged, carries no number, or has no valid
    // send time.
    if (!sent || sent->IsAck() || sent->number == PACKET_NO_NUMBER || !is_valid_time(sent->sent))
        return nullptr;
    // Example: interval 1000, sent at 10.000 s, now 11.200 s; 1200 ms have passed, so the stored
    // copy itself is returned.
    return ms_between(now, sent->sent) >= interval ? sent : nullptr;
}

std::uint32_t MTOPQueue::GetLastNumSent() {
    return lastSent ? lastSent->number : PACKET_NO_NUMBER;
}

// ---- PacketStore

bool PacketStore::Add(const UdpPacketFileBody& piece) {
    // The element left behind by an Add refused for a duplicate number is reused before the list
    // grows, so repeated duplicates add no dead elements.
    List::iterator slot;
    if (hasFreeSlot_) {
        slot = freeSlot_;
        *slot = piece;
    } else {
        list_.push_back(piece);
        slot = std::prev(list_.end());
        freeSlot_ = slot;
        hasFreeSlot_ = true;
    }
    if (ownBytes_) slot->data.CopyData(piece.data.length, piece.data.data);
    slot->data.dstOffset = piece.data.dstOffset;

    auto inserted = index_.emplace(piece.number, slot);
    if (!inserted.second) return false;  // the element stays free for the next Add
    hasFreeSlot_ = false;
    return true;
}

UdpPacketFileBody* PacketStore::Find(std::uint32_t number) {
    auto it = index_.find(number);
    if (it == index_.end()) return nullptr;
    // Find moves the cursor, so a following Next or Prev for the same number skips the map lookup.
    cursor_ = it;
    hasCursor_ = true;
    return &*it->second;
}

UdpPacketFileBody* PacketStore::First() {
    if (index_.empty()) return nullptr;
    cursor_ = index_.begin();
    hasCursor_ = true;
    return &*cursor_->second;
}

bool PacketStore::position(std::uint32_t number) {
    // Fast path: the cursor already sits on number. Otherwise a lookup repositions it, and an
    // unknown number leaves the cursor where it was.
    if (hasCursor_ && cursor_ != index_.end() && cursor_->first == number) return true;
    auto it = index_.find(number);
    if (it == index_.end()) return false;
    cursor_ = it;
    hasCursor_ = true;
    return true;
}

UdpPacketFileBody* PacketStore::Next(std::uint32_t number) {
    if (!position(number)) return nullptr;
    // Next steps in number order, not insertion order: for pieces 3, 5 and 9, Next(5) returns 9,
    // and Next(9) returns null with the cursor left on 9.
    auto next = std::next(cursor_);
    if (next == index_.end()) return nullptr;
    cursor_ = next;
    return &*cursor_->second;
}

UdpPacketFileBody* PacketStore::Prev(std::uint32_t number) {
    if (!position(number) || cursor_ == index_.begin()) return nullptr;
    --cursor_;
    return &*cursor_->second;
}

void PacketStore::Clear() {
    // Both flags are cleared because the free slot and the cursor are iterators into containers
    // that are now empty.
    index_.clear();
    list_.clear();
    hasFreeSlot_ = false;
    hasCursor_ = false;
}

// ---- OTMPQueue<UdpPacketFileBody>

namespace {
const char* const OTMP_RECEIVED = "OTMPQueue<class UdpPacketFileBody>::JustReceived";
const char* const OTMP_SENT = "OTMPQueue<class UdpPacketFileBody>::JustSent";
}  // namespace

OTMPQueue<UdpPacketFileBody>::OTMPQueue(bool incoming_) : store(incoming_), incoming(incoming_) {
    Clear();
}

void OTMPQueue<UdpPacketFileBody>::Clear() {
    store.Clear();
    cursor = PACKET_NO_NUMBER;
    lastNumSent = PACKET_NO_NUMBER;
}

std::int32_t OTMPQueue<UdpPacketFileBody>::JustReceived(UdpPacketFileBody& p) {
    // An incoming queue receives only pieces and an outgoing one only acknowledgements, so equal
    // values mean the wrong direction.
    if (incoming == p.IsAck()) {
        debug_log(OTMP_RECEIVED, DBG_NET, "This is an %s queue. It should never receive %s\n",
                  incoming ? "incoming" : "outgoing", p.IsAck() ? "an ACK" : "a non-ACK");
        return QUEUE_IGNORED;
    }
    UdpPacketFileBody* stored = store.Find(p.number);
    if (incoming) {
        // A receiver stores each number once, so a piece sent again is reported as a duplicate.
        if (stored) return QUEUE_DUPLICATE;
        store.Add(p);
        return QUEUE_NEW;
    }
    if (!stored) {
        debug_log(OTMP_RECEIVED, DBG_NET,
                  "WEIRD! Received an ACK for a packet I've never sent: %s\n",
                  PacketToString(p, ",").c_str());
        return QUEUE_IGNORED;
    }
    // A second acknowledgement of the same piece is ignored, so the caller counts each piece once.
    if (stored->IsAck()) return QUEUE_IGNORED;
    stored->flags |= PACKET_FLAG_ACK;
    // The caller sees the piece as it was sent, its length included.
    p = *stored;
    return QUEUE_NEW;
}

void OTMPQueue<UdpPacketFileBody>::JustSent(UdpPacketFileBody& p) {
    // This mirrors JustReceived: an incoming queue sends only acknowledgements, an outgoing one
    // only pieces.
    if (incoming != p.IsAck()) {
        debug_log(OTMP_SENT, DBG_NET, "This is an %s queue. It should never send %s\n",
                  incoming ? "incoming" : "outgoing", p.IsAck() ? "an ACK" : "a non-ACK");
        return;
    }
    UdpPacketFileBody* stored = store.Find(p.number);
    if (stored) {
        if (stored != &p) {
            // Header and fields; the bytes stay those of the stored piece.
            stored->number = p.number;
            stored->type = p.type;
            stored->flags = p.flags;
            stored->sent = p.sent;
            stored->orig = p.orig;
            stored->id = p.id;
        }
        return;
    }
    // An acknowledgement can only go out for a piece that JustReceived has already stored.
    if (p.IsAck()) {
        debug_log(OTMP_SENT, DBG_NET,
                  "VERY BAD! I've just sent an ACK for a packet I've never received!: %s\n",
                  PacketToString(p, ",").c_str());
        return;
    }
    store.Add(p);
    // Only first sends reach this point; pieces sent again return earlier and leave lastNumSent
    // unchanged.
    lastNumSent = p.number;
}

UdpPacket* OTMPQueue<UdpPacketFileBody>::GetPacketToResend(const NetTime& now,
                                                           std::int64_t interval) {
    if (incoming) return nullptr;
    // The walk resumes after the piece returned last time, so successive calls spread resends over
    // the pieces instead of returning the first due one each time.
    UdpPacketFileBody* piece = cursor == PACKET_NO_NUMBER ? store.First() : store.Next(cursor);
    for (; piece; piece = store.Next(piece->number)) {
        if (!piece->IsAck() && ms_between(now, piece->sent) >= interval) {
            cursor = piece->number;
            return piece;
        }
    }
    // The walk stops at the highest number without wrapping, and resetting the cursor makes the
    // next call start from the lowest. Example: pieces 1, 2 and 3 with cursor 2; only 3 is
    // checked, and if it is not due, the next call checks 1 first.
    cursor = PACKET_NO_NUMBER;
    return nullptr;
}

std::uint32_t OTMPQueue<UdpPacketFileBody>::GetLastNumSent() {
    return lastNumSent;
}
