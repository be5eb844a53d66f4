// An asynchronous UDP socket on the loopback address with a receive loop and a pool of sends
// in flight; the base of the tunnel's local endpoint.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "tunnel/async_pool.h"

class UdpPackPool;

// One send in flight: a copy of the datagram and where it goes.
class UdpPack {
public:
    UdpPack(UdpPackPool* pool, const boost::asio::ip::udp::endpoint& endpoint, const void* data,
            std::size_t length);
    void handleSendTo(const boost::system::error_code& error, std::size_t bytes);

    UdpPackPool* pool;
    boost::asio::ip::udp::endpoint endpoint;
    std::vector<std::uint8_t> data;
};

class UdpPackPool : public AsyncPool<UdpPack> {
public:
    UdpPackPool() : AsyncPool<UdpPack>("UdpPack") {}
    // A new pack holding copies of the three, added to the pool; null when it cannot be made.
    UdpPack* AddPack(const boost::asio::ip::udp::endpoint& endpoint, const void* data,
                     std::size_t length);
};

constexpr std::size_t UDP_RECEIVE_BUFFER = 2048;

class UdpCon {
public:
    // Opens an IPv4 socket bound to 127.0.0.1 and port (0: any free port). When that fails
    // the socket stays closed (IsOpen false); nothing throws.
    UdpCon(std::uint16_t port, boost::asio::io_context& ioService);
    virtual ~UdpCon();
    UdpCon(const UdpCon&) = delete;
    UdpCon& operator=(const UdpCon&) = delete;

    // One datagram arrived.
    virtual void receive(const boost::asio::ip::udp::endpoint& sender, const std::uint8_t* data,
                         std::size_t length);

    bool IsOpen() const { return socket.is_open(); }
    void StartReceive();
    void Send(const boost::asio::ip::udp::endpoint& endpoint, const void* data, std::size_t length);
    void Close();
    // The bound local port; 0 when it cannot be read.
    std::uint16_t LocalPort() const;

protected:
    void handleReceiveFrom(const boost::system::error_code& error, std::size_t bytes);

    // Completions that run after the endpoint was destroyed see this expire and do nothing.
    std::shared_ptr<char> alive_;
    boost::asio::io_context& ioService;
    boost::asio::ip::udp::socket socket;
    std::uint16_t port;
    boost::asio::ip::udp::endpoint sender;
    UdpPackPool packPool;
    std::uint8_t receiveBuffer[UDP_RECEIVE_BUFFER];
};
