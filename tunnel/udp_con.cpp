/*
 * Wraps a loopback UDP socket. Send copies each datagram into a UdpPack held by the pool until its
 * send completes, so callers may reuse their buffers at once. StartReceive re-arms itself after
 * every datagram and hands each one to the virtual receive. Every completion holds a weak
 * reference to alive_ and does nothing once the object is gone; the destructor closes the socket
 * before clearing the pool.
 */
#include "tunnel/udp_con.h"

#include <boost/asio/ip/address_v4.hpp>
#include <new>

#include "model/debug_log.h"

using boost::asio::ip::udp;

UdpPack::UdpPack(UdpPackPool* pool_, const udp::endpoint& endpoint_, const void* data_,
                 std::size_t length)
    : pool(pool_),
      endpoint(endpoint_),
      data(static_cast<const std::uint8_t*>(data_),
           static_cast<const std::uint8_t*>(data_) + length) {}

void UdpPack::handleSendTo(const boost::system::error_code&, std::size_t) {
    // Whatever the outcome, the pack is handed back to its pool through DeleteMe.
    pool->DeleteMe(this);  // a lost local datagram is the protocol's to resend
}

UdpPack* UdpPackPool::AddPack(const udp::endpoint& endpoint, const void* data, std::size_t length) {
    UdpPack* pack = nullptr;
    // Both the allocation and the copy of the bytes into data can throw bad_alloc; then no pack is
    // made.
    try {
        pack = new UdpPack(this, endpoint, data, length);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    AddCon(pack);
    return pack;
}

UdpCon::UdpCon(std::uint16_t port_, boost::asio::io_context& ioService_)
    : alive_(std::make_shared<char>(0)), ioService(ioService_), socket(ioService_), port(port_) {
    boost::system::error_code error;
    socket.open(udp::v4(), error);
    if (!error) socket.bind(udp::endpoint(boost::asio::ip::address_v4::loopback(), port), error);
    // A failed open or bind leaves the socket closed, so Send and StartReceive later do nothing.
    if (error) {
        boost::system::error_code ignored;
        socket.close(ignored);
    }
}

UdpCon::~UdpCon() {
    // Closing first cancels the pending sends. Clearing the pool then deletes their packs, whose
    // handlers skip them because alive_ has expired.
    Close();
    packPool.Clear();
}

// The base endpoint ignores datagrams; subclasses override this.
void UdpCon::receive(const udp::endpoint&, const std::uint8_t*, std::size_t) {}

void UdpCon::StartReceive() {
    if (!socket.is_open()) return;
    std::weak_ptr<char> alive = alive_;
    socket.async_receive_from(boost::asio::buffer(receiveBuffer), sender,
                              [this, alive](const boost::system::error_code& e, std::size_t n) {
                                  if (!alive.expired()) handleReceiveFrom(e, n);
                              });
}

void UdpCon::handleReceiveFrom(const boost::system::error_code& error, std::size_t bytes) {
    if (error) {
        debug_log("UdpCon::handleReceiveFrom", DBG_TUNNEL, "!!! error code %ld: \"%s\"\n",
                  static_cast<long>(error.value()), error.message().c_str());
        // operation_aborted ends the loop. Other errors are logged, and receiving goes on while
        // the socket is open.
        if (error == boost::asio::error::operation_aborted) return;
    } else {
        receive(sender, receiveBuffer, bytes);
    }
    // A closed socket would fail again at once, for ever.
    if (socket.is_open()) StartReceive();
}

void UdpCon::Send(const udp::endpoint& endpoint, const void* data, std::size_t length) {
    if (!socket.is_open()) {
        debug_log("UdpCon::Send", DBG_TUNNEL, "Socket not open!\n");
        return;
    }
    UdpPack* pack = packPool.AddPack(endpoint, data, length);
    if (!pack) {
        debug_log("UdpCon::Send", DBG_TUNNEL, "FAILED to add a new UdpPack to the pool!\n");
        return;
    }
    std::weak_ptr<char> alive = alive_;
    socket.async_send_to(boost::asio::buffer(pack->data), endpoint,
                         [pack, alive](const boost::system::error_code& e, std::size_t n) {
                             if (!alive.expired()) pack->handleSendTo(e, n);
                         });
}

void UdpCon::Close() {
    boost::system::error_code ignored;
    socket.shutdown(udp::socket::shutdown_both, ignored);
    socket.close(ignored);
}

std::uint16_t UdpCon::LocalPort() const {
    boost::system::error_code error;
    // With port 0 the system chooses the port, and this reads the one actually bound.
    udp::endpoint local = socket.local_endpoint(error);
    return error ? 0 : local.port();
}
