/*
 * Keeps each outgoing datagram's bytes alive while Boost.Asio sends them asynchronously.
 * SendPacket gets a buffer from AllocPacket, which serialises the packet into a new list element
 * and indexes it by address. OutPacket::Send then starts async_send_to. Its completion handler
 * goes through freeMe to FreePacket, which deletes the previously finished buffer and keeps the
 * current one as pending. A handler therefore never destroys the object it runs in. One lock
 * guards the list, the index and the pending pointer.
 */
#include "net/out_packet.h"

#include <boost/asio/buffer.hpp>
#include <new>

#include "model/debug_log.h"
#include "model/string_helpers.h"

std::string endpoint_to_text(const UdpEndpoint& endpoint) {
    std::string out;
    const std::string address = endpoint.address().to_string();
    // The brackets set an IPv6 address apart from the colon before the port, which would otherwise
    // read as one more address group.
    if (endpoint.address().is_v6())
        string_appendf(out, "[%s]:%d", address.c_str(), static_cast<int>(endpoint.port()));
    else
        string_appendf(out, "%s:%d", address.c_str(), static_cast<int>(endpoint.port()));
    return out;
}

// ---- OutPacket

OutPacket::OutPacket(OutPacketPool* pool_)
    : endpoint(boost::asio::ip::address_v4::any(), 0), pool(pool_) {}

void OutPacket::Serialize(UdpPacket* packet) {
    if (packet) {
        length = SerializePacket(data, *packet);
    } else {
        // With no packet, the placeholder is serialised instead, so the buffer holds a 20-byte
        // header carrying the placeholder flags and length is always set.
        UdpPacketInvalid placeholder;
        length = SerializePacket(data, placeholder);
    }
}

void OutPacket::Send(UdpSocket& socket, const UdpEndpoint& destination) {
    endpoint = destination;
    // The handler captures this, and the buffer refers to data without copying it, so this
    // OutPacket must outlive the send. The pool's deferred deletion provides that. A negative
    // length becomes an empty buffer.
    socket.async_send_to(boost::asio::buffer(data, length > 0 ? length : 0), endpoint,
                         [this](const boost::system::error_code& error, std::size_t bytes) {
                             handle_send_to(error, bytes);
                         });
}

void OutPacket::handle_send_to(const boost::system::error_code& error, std::size_t) {
    if (error) {
        debug_log("OutPacket::handle_send_to", DBG_NET, "Send() FAILED! errc=%ld: \"%s\"\n",
                  static_cast<long>(error.value()), error.message().c_str());
    }
    // This runs after the log line, because from here on the buffer is part of the pool's deferred
    // deletion.
    freeMe();
}

void OutPacket::freeMe() {
    if (pool) {
        pool->FreePacket(this);  // may delete the buffer finished before, never this one
    } else {
        debug_log("OutPacket::freeMe", DBG_NET,
                  "Cannot free packet, pool == NULL! packet recipient: %s\n",
                  endpoint_to_text(endpoint).c_str());
    }
}

// ---- OutPacketPool

OutPacketPool::~OutPacketPool() {
    // The node stops its I/O service first, so no completion can come after this.
    pending_ = nullptr;
    index_.clear();
    packets_.clear();
}

OutPacket* OutPacketPool::AllocPacket(UdpPacket* packet) {
    const char* const label = "OutPacketPool::AllocPacket";
    LockGuard guard(&lock_, label, "OutPacketPool", this);
    try {
        // The element is built in place with this pool as its owner, so it frees itself back here
        // after its send. A list element keeps its address, so both the returned pointer and the
        // index key stay valid while other buffers come and go.
        packets_.emplace_back(this);
        auto it = std::prev(packets_.end());
        it->Serialize(packet);
        // SerializePacket gives -1 when the body is longer than 492 bytes or the body's Serialize
        // fails.
        if (it->length < 0) {
            // Never recorded as sent: the caller learns of it from the null result.
            packets_.erase(it);
            return nullptr;
        }
        // The index maps the address handed out to its list position, so FreePacket can erase by
        // pointer without searching the list.
        index_.emplace(&*it, it);
        return &*it;
    } catch (const std::bad_alloc&) {
        // The buffer may be in the list without its index entry; remove it again.
        if (!packets_.empty() && index_.find(&packets_.back()) == index_.end()) packets_.pop_back();
        debug_log(label, DBG_NET, "FAILED to add an OutPacket to the list!\n");
        return nullptr;
    }
}

void OutPacketPool::FreePacket(OutPacket* packet) {
    LockGuard guard(&lock_, "OutPacketPool::FreePacket", "OutPacketPool", this);
    // Example: buffers A and then B finish. A's completion makes A pending; B's completion erases
    // A and makes B pending. Only the latest finished buffer remains, and freeing the pending
    // buffer again deletes nothing.
    if (pending_ && pending_ != packet) {
        auto found = index_.find(pending_);
        if (found != index_.end()) {
            packets_.erase(found->second);
            index_.erase(found);
        }
    }
    pending_ = packet;
}

bool OutPacketPool::SendPacket(UdpSocket& socket, const UdpEndpoint& destination, UdpPacket* packet,
                               const char* label) {
    // The send starts only after AllocPacket has released the lock, so the completion's FreePacket
    // can take that lock.
    OutPacket* out = AllocPacket(packet);
    if (!out) {
        debug_log(label, DBG_NET, "FAILED to allocate OutPacket!\n");
        return false;
    }
    out->Send(socket, destination);
    return true;
}

std::size_t OutPacketPool::size() {
    LockGuard guard(&lock_, "OutPacketPool::size", "OutPacketPool", this);
    return packets_.size();
}

const OutPacket* OutPacketPool::pending() {
    LockGuard guard(&lock_, "OutPacketPool::pending", "OutPacketPool", this);
    return pending_;
}
