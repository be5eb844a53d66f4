// A small subtitle server for tests: it logs operators in, grants their permission bits,
// acknowledges what they send and relays the Show and Play packets of an operator who may
// drive the display to every other logged-in operator. Loopback only, on an ephemeral port,
// on a thread of its own that ends when the server goes.
#pragma once

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class UdpPacket;

class StandInServer {
public:
    struct Account {
        std::string name;
        std::string password;
        std::uint32_t perms;
    };

    explicit StandInServer(const std::vector<Account>& accounts);
    ~StandInServer();
    StandInServer(const StandInServer&) = delete;
    StandInServer& operator=(const StandInServer&) = delete;

    unsigned short port() const { return port_; }
    // Datagrams of a type received (acknowledgements included).
    int received(int type);
    // Operators logged in now.
    int loggedIn();
    // Sends a file of role 1 to every logged-in operator (pieces of 460 bytes, not resent).
    void sendFileToAll(const std::string& bytes);
    // Bytes of the last file an operator uploaded completely (empty until one has).
    std::string uploaded();

private:
    struct Client {
        const Account* account = nullptr;
        std::uint32_t nextNumber = 0;          // of what the server sends to it
        std::uint32_t lastShow = 0xFFFFFFFFu;  // newest number taken from it, per type
        std::uint32_t lastPlay = 0xFFFFFFFFu;
        std::uint32_t fileId = 0;
        std::uint32_t fileLength = 0;
        std::map<std::uint32_t, std::string> pieces;  // by destination offset
    };

    void loop();
    void handle(const std::uint8_t* data, std::size_t length,
                const boost::asio::ip::udp::endpoint& from);
    void send(UdpPacket& packet, const boost::asio::ip::udp::endpoint& to);
    void ack(UdpPacket& packet, const boost::asio::ip::udp::endpoint& to);

    std::vector<Account> accounts_;
    boost::asio::io_context io_;
    boost::asio::ip::udp::socket socket_;
    unsigned short port_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::map<boost::asio::ip::udp::endpoint, Client> clients_;
    std::map<int, int> received_;
    std::string uploaded_;
    std::thread thread_;
};
