/*
 * Builds packet objects inside caller-owned PacketSlots. Read checks a datagram's header and size
 * against a per-type rule, then places an object of the matching class and fills it. Copy places a
 * copy of an existing packet, chosen by its type and confirmed by a dynamic_cast. Both empty the
 * slot first, so every failure leaves it empty, and the slot destroys whatever it holds before
 * anything new is built in it.
 */
#include "net/packet_reader.h"

#include "model/debug_log.h"

// The object was built by placement new in the slot's own buffer, so only its destructor runs and
// no memory is freed. Resetting the pointer keeps a second Clear, or the slot's destructor, from
// destroying it again.
void PacketSlot::Clear() {
    if (packet_) {
        packet_->~UdpPacket();
        packet_ = nullptr;
    }
}

namespace {

const char* const READ_LABEL = "PacketReader::Read";

// Exact (> 0) or minimum (< 0) datagram size per type 0..11; 0 means no rule.
const int size_rules[12] = {0, -23, -20, -20, -20, -20, -20, 24, -20, 32, -32, 65};

}  // namespace

int PacketReader::Read(const std::uint8_t* data, int length, PacketSlot& storage,
                       LogLimiter* limits) {
    // The slot is emptied first, so every early return of 0 leaves no stale packet behind.
    storage.Clear();
    UdpPacketHeader scratch(PACKET_NO_NUMBER, PT_INVALID, "", 0);
    // The header is parsed into a scratch object only to learn the type; a short or malformed
    // header returns 0.
    if (UdpPacketHeader::Unserialize(data, length, scratch) != UDP_HEADER_SIZE) return 0;

    const int type = scratch.type;
    // Types outside the table skip the size check and are refused by the switch below unless they
    // have a class. A positive rule n demands exactly n bytes, a negative rule -n at least n
    // bytes, and 0 checks nothing.
    if (type >= 0 && type < 12) {
        const int rule = size_rules[type];
        if (rule > 0 && length != rule) {
            debug_log_limited(limits, READ_LABEL, DBG_NET,
                              "Bad packet size for type %i: %i instead of %i.\n", type, length,
                              rule);
            return 0;
        }
        if (rule < 0 && length < -rule) {
            debug_log_limited(limits, READ_LABEL, DBG_NET,
                              "Bad packet size for type %i: It's %i but should be at least %i.\n",
                              type, length, -rule);
            return 0;
        }
    }

    UdpPacket* packet = nullptr;
    switch (type) {
        case PT_HI:
            packet = storage.Emplace<UdpPacketHi>();
            break;
        case PT_BYE:
            packet = storage.Emplace<UdpPacketBye>();
            break;
        case PT_SHOW:
            packet = storage.Emplace<UdpPacketShow>();
            break;
        case PT_TOUCH:
            packet = storage.Emplace<UdpPacketTouch>();
            break;
        case PT_CHAT:
            packet = storage.Emplace<UdpPacketChat>();
            break;
        case PT_MSG:
            packet = storage.Emplace<UdpPacketMsg>();
            break;
        case PT_PERMS:
            packet = storage.Emplace<UdpPacketPerms>();
            break;
        case PT_LOAD:
            packet = storage.Emplace<UdpPacketLoad>();
            break;
        case PT_FILE_HEADER:
            packet = storage.Emplace<UdpPacketFileHeader>();
            break;
        case PT_FILE_BODY:
            packet = storage.Emplace<UdpPacketFileBody>();
            break;
        case PT_PLAY:
            packet = storage.Emplace<UdpPacketPlay>();
            break;
        default:
            debug_log_limited(limits, READ_LABEL, DBG_NET, "CANNOT READ packet type = %d!\n", type);
            return 0;
    }

    // A failed body parse destroys the half-filled object, so the slot is empty as the contract
    // says.
    if (UnserializePacket(data, length, *packet) < 0) {
        storage.Clear();
        return 0;
    }
    return type;
}

namespace {

template <class P>
bool copy_as(const UdpPacket& packet, PacketSlot& storage) {
    // The type byte alone is not trusted to name the class.
    const P* p = dynamic_cast<const P*>(&packet);
    // On a mismatch, storage stays empty because Copy cleared it before the switch.
    if (!p) return false;
    storage.Emplace<P>(*p);
    return true;
}

}  // namespace

bool PacketReader::Copy(const UdpPacket& packet, PacketSlot& storage) {
    // The source may live in the very slot it is copied into.
    if (storage.get() == &packet) return true;
    // Without the self-copy check above, this Clear would destroy the source before it is read.
    storage.Clear();
    bool done = false;
    switch (packet.type) {
        case PT_HI:
            done = copy_as<UdpPacketHi>(packet, storage);
            break;
        case PT_BYE:
            done = copy_as<UdpPacketBye>(packet, storage);
            break;
        case PT_SHOW:
            done = copy_as<UdpPacketShow>(packet, storage);
            break;
        case PT_TOUCH:
            done = copy_as<UdpPacketTouch>(packet, storage);
            break;
        case PT_CHAT:
            done = copy_as<UdpPacketChat>(packet, storage);
            break;
        case PT_MSG:
            done = copy_as<UdpPacketMsg>(packet, storage);
            break;
        case PT_PERMS:
            done = copy_as<UdpPacketPerms>(packet, storage);
            break;
        case PT_LOAD:
            done = copy_as<UdpPacketLoad>(packet, storage);
            break;
        case PT_FILE_HEADER:
            done = copy_as<UdpPacketFileHeader>(packet, storage);
            break;
        case PT_FILE_BODY:
            done = copy_as<UdpPacketFileBody>(packet, storage);
            break;
        case PT_PLAY:
            done = copy_as<UdpPacketPlay>(packet, storage);
            break;
        default:
            break;
    }
    // Unknown types and class mismatches both end here with storage empty.
    if (!done)
        debug_log("PacketReader::Copy", DBG_NET, "CANNOT COPY packet type = %d!\n", packet.type);
    return done;
}
