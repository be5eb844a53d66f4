/*
 * Carries datagrams between the local client node and the HTTP side. receive queues the node's
 * datagrams in outgoing, and SendHttp drains them into the next request body. ReceiveHttp moves an
 * answer's records into incoming, and deliver sends them from there to the peer. Each public
 * method here takes the object's own lock, so the socket's receive handler and the engine's calls
 * never touch the rings or the peer at the same time.
 */
#include "tunnel/hole_con.h"

#include "model/debug_log.h"
#include "net/out_packet.h"

#include <chrono>

using boost::asio::ip::udp;

HoleCon::HoleCon(std::uint16_t port_, boost::asio::io_context& ioService_, const std::string& path_,
                 const udp::endpoint& peer_)
    : UdpCon(port_, ioService_),
      strangerLog([] {
          // The limiter reads the steady clock in milliseconds, so changes to the wall clock do
          // not shift its spacing.
          return std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::steady_clock::now().time_since_epoch())
              .count();
      }),
      path(path_),
      peer(peer_) {}

HoleCon::~HoleCon() = default;

void HoleCon::SetPath(const std::string& p) {
    LockGuard guard(this, "HoleCon::SetPath", "HoleCon", this);
    path = p;
}

udp::endpoint HoleCon::Peer() {
    LockGuard guard(this, "HoleCon::Peer", "HoleCon", this);
    return peer;
}

void HoleCon::receive(const udp::endpoint& from, const std::uint8_t* data, std::size_t length) {
    LockGuard guard(this, "HoleCon::receive", "HoleCon", this);
    if (length == 0) return;
    if (rememberPeer) {
        if (!peerKnown) {
            // From here on deliver sends the HTTP side's datagrams to this sender instead of the
            // peer given at construction.
            peer = from;
            peerKnown = true;
        } else if (from != peer) {
            if (from != lastStranger) {
                lastStranger = from;
                debug_log_limited(&strangerLog, "HoleCon::receive", DBG_TUNNEL,
                                  "Ignoring datagrams from %s: this tunnel serves %s.\n",
                                  endpoint_to_text(from).c_str(), endpoint_to_text(peer).c_str());
            }
            return;
        }
    }
    outgoing.Push(static_cast<std::uint32_t>(length), data);
}

void HoleCon::ReceiveHttp(std::size_t length, const void* data) {
    LockGuard guard(this, "HoleCon::ReceiveHttp", "HoleCon", this);
    PacketRing body(const_cast<void*>(data), length, length);
    incoming.MoveAllFrom(body);
    deliver();
}

std::size_t HoleCon::SendHttp(void* buffer) {
    LockGuard guard(this, "HoleCon::SendHttp", "HoleCon", this);
    // With nothing queued the buffer is left untouched and the engine still sends the request with
    // an empty body, so the server can still answer with datagrams for the node.
    if (outgoing.Empty()) return 0;
    return PacketRing::DrainTo(outgoing, buffer);
}

void HoleCon::DoChores() {
    LockGuard guard(this, "HoleCon::DoChores", "HoleCon", this);
    strangerLog.WriteLeftOut();
    deliver();
}

// One round: stops at an empty record (the rest go on the next tick); an over-long record
// is dropped and the round goes on.
void HoleCon::deliver() {
    while (!incoming.Empty()) {
        int n = incoming.PopInto(deliverBuffer);
        if (n == 0) break;
        if (n < 0) continue;
        Send(peer, deliverBuffer, static_cast<std::size_t>(n));
    }
}
