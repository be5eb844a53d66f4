// The tunnel's local end: the client node sends its datagrams here as to a server; they wait
// in a ring for the next HTTP request, and the datagrams of each HTTP answer go back to it.
#pragma once

#include <boost/asio/ip/udp.hpp>
#include <cstddef>
#include <cstdint>
#include <string>

#include "model/debug_log.h"
#include "net/lock.h"
#include "tunnel/packet_ring.h"
#include "tunnel/udp_con.h"

constexpr std::size_t HOLE_RING_CAPACITY = 100000;

class HoleCon : public UdpCon, public Lockable {
public:
    // The socket is bound to 127.0.0.1:port (0: any free port); check IsOpen. peer is where
    // datagrams from the HTTP side go until the first local datagram names its sender.
    HoleCon(std::uint16_t port, boost::asio::io_context& ioService, const std::string& path,
            const boost::asio::ip::udp::endpoint& peer);
    ~HoleCon() override;

    // A datagram from the client node: queued for the next request (the oldest dropped when
    // the ring is full). Empty datagrams are ignored. The first local sender becomes the peer
    // for good: the tunnel serves one node, and another local program must not take its
    // answers over, so datagrams from any other sender are dropped with a log line.
    void receive(const boost::asio::ip::udp::endpoint& sender, const std::uint8_t* data,
                 std::size_t length) override;
    // The records of an HTTP answer body go to the node. A record running past the end of the
    // body ends the reading.
    void ReceiveHttp(std::size_t length, const void* data);
    // Queued records into buffer (RING_DRAIN_CAPACITY bytes), the next request's body; the
    // bytes used (0 when nothing is queued).
    std::size_t SendHttp(void* buffer);
    // Delivers what is still waiting for the node; called on every tunnel tick.
    void DoChores();
    // The port the system chose; 0 when it cannot be read.
    std::uint16_t GetLocalPort() const { return LocalPort(); }

    const std::string& Path() { return path; }
    void SetPath(const std::string& p);
    boost::asio::ip::udp::endpoint Peer();

    PacketRing incoming{HOLE_RING_CAPACITY};
    PacketRing outgoing{HOLE_RING_CAPACITY};
    // The first local sender becomes the peer (false: the peer given at construction stays).
    bool rememberPeer = true;

private:
    void deliver();

    bool peerKnown = false;
    // The last stranger logged, so that a stream of its datagrams is logged once; strangers
    // taking turns are logged a few times a second at most.
    boost::asio::ip::udp::endpoint lastStranger;
    LogLimiter strangerLog;

    std::string path;
    boost::asio::ip::udp::endpoint peer;
    std::uint8_t deliverBuffer[RING_MAX_DATAGRAM];
};
