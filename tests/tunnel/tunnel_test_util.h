// Shared pieces of the tunnel tests: the datagram record form, the client node's side, the
// parts of a request the stand-in server saw, the captured log and a bounded wait.
#pragma once

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace tunnel_test {

using boost::asio::ip::udp;

// The request line of a request as the stand-in server received it, and its body.
inline std::string request_line(const std::string& request) {
    return request.substr(0, request.find("\r\n"));
}
inline std::string request_body(const std::string& request) {
    return request.substr(request.find("\r\n\r\n") + 4);
}

// Everything the code under test writes to the diagnostic log while f runs.
inline std::string captured(const std::function<void()>& f) {
    ::testing::internal::CaptureStderr();
    f();
    return ::testing::internal::GetCapturedStderr();
}

// Polls done() every 2 ms for at most ms milliseconds (for work on another thread); true
// when it held.
inline bool wait_for(const std::function<bool()>& done, int ms = 3000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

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
