// Shared pieces of the tunnel tests: the datagram record form and the client node's side.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <cstdint>
#include <string>
#include <vector>

namespace tunnel_test {

using boost::asio::ip::udp;

// One datagram as a record of the tunnel's request and answer bodies.
inline std::string rec(const std::string& data) {
    std::string out(8, '\0');
    std::uint32_t l = static_cast<std::uint32_t>(data.size());
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>(l >> (8 * i));
    out += data;
    if (out.size() & 1) out += '\0';
    return out;
}

// The client node's side: a UDP socket on 127.0.0.1 that collects what arrives.
struct Node {
    explicit Node(boost::asio::io_context& io)
        : socket(io, udp::endpoint(boost::asio::ip::address_v4::loopback(), 0)) {
        receive();
    }
    void receive() {
        socket.async_receive_from(boost::asio::buffer(buffer), from,
                                  [this](const boost::system::error_code& e, std::size_t n) {
                                      if (e) return;
                                      got.emplace_back(buffer, n);
                                      receive();
                                  });
    }
    void send(std::uint16_t port, const std::string& data) {
        socket.send_to(boost::asio::buffer(data),
                       udp::endpoint(boost::asio::ip::address_v4::loopback(), port));
    }
    udp::socket socket;
    udp::endpoint from;
    char buffer[4096];
    std::vector<std::string> got;
};

}  // namespace tunnel_test
