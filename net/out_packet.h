// Outgoing datagram buffers that live until their asynchronous send completes, and the text
// form of a UDP endpoint.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/system/error_code.hpp>
#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>

#include "net/lock.h"
#include "net/packet.h"

typedef boost::asio::ip::udp::endpoint UdpEndpoint;
typedef boost::asio::ip::udp::socket UdpSocket;

// "127.0.0.1:9876" or "[::1]:9876".
std::string endpoint_to_text(const UdpEndpoint& endpoint);

class OutPacketPool;

// One outgoing datagram.
class OutPacket {
public:
    explicit OutPacket(OutPacketPool* pool = nullptr);

    // length := the datagram of the packet (a placeholder Invalid packet when none); -1 when
    // the packet cannot be serialised.
    void Serialize(UdpPacket* packet);
    // Starts the asynchronous send of the datagram; returns at once. The buffer must stay
    // alive until handle_send_to has run.
    void Send(UdpSocket& socket, const UdpEndpoint& destination);
    // The send's completion: logs a failure, then gives the buffer back.
    void handle_send_to(const boost::system::error_code& error, std::size_t bytes);

    UdpEndpoint endpoint;
    OutPacketPool* pool;
    int length = 0;
    std::uint8_t data[UDP_MAX_DATAGRAM];

private:
    void freeMe();
};

// The node's buffers of datagrams in flight. A finished buffer is deleted only when the next
// send completes, so the buffer whose completion handler runs is never the one deleted.
class OutPacketPool {
public:
    OutPacketPool() = default;
    OutPacketPool(const OutPacketPool&) = delete;
    OutPacketPool& operator=(const OutPacketPool&) = delete;
    ~OutPacketPool();

    // A new buffer holding the packet's datagram, or null when the packet cannot be serialised
    // (too long for a datagram) or memory runs out.
    OutPacket* AllocPacket(UdpPacket* packet);
    // The buffer's send has completed: deletes the one finished before, keeps this one pending.
    void FreePacket(OutPacket* packet);

    // The node's send of one packet: a buffer, then the asynchronous send. False, with
    // "FAILED to allocate OutPacket!" logged under label, when no buffer could be had.
    bool SendPacket(UdpSocket& socket, const UdpEndpoint& destination, UdpPacket* packet,
                    const char* label);

    // Buffers held (in flight or pending) and the pending one, for diagnostics and tests.
    std::size_t size();
    const OutPacket* pending();

private:
    Lockable lock_;
    std::unordered_map<const OutPacket*, std::list<OutPacket>::iterator> index_;
    std::list<OutPacket> packets_;
    OutPacket* pending_ = nullptr;
};
