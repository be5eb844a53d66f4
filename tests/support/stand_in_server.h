// A small subtitle server for tests: it logs operators in, grants their permission bits,
// acknowledges what they send and relays the Show and Play packets and the subtitle files of
// an operator who may drive the display (files: who may open them) to every other logged-in
// operator, resending what it sends until it is acknowledged. Reached over UDP and, when
// asked, through an HTTP end that speaks the web tunnel. It can be stopped and started again
// on the same ports (a restarted server knows nobody), and it can lose datagrams on purpose.
//
// Threads: the UDP loop and the HTTP end each run on a thread of their own; the test's
// thread calls the public operations. One mutex guards every member that they share. Loops
// wake every 20 ms, so a stop ends within that; nothing outside 127.0.0.1 is used.
#pragma once

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/udp.hpp>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <random>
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
    // The UDP end goes silent (its socket closed) and comes back on the same port, forgetting
    // every operator; the HTTP end forgets its tunnels.
    void stop();
    bool start();
    bool running() const { return thread_.joinable(); }

    // Opens the HTTP end on 127.0.0.1:port (0: any free port); false when it cannot be bound
    // (port 80 needs the right to bind it). Requests may name any host: the end serves them
    // all, so it also stands in for a proxy in front of the tunnel server.
    bool startHttp(unsigned short port = 0);
    unsigned short httpPort() const { return httpPort_; }
    int tunnelRequests();

    // Each datagram, in and out, is lost with this chance (0 to 1), drawn from seed.
    void setLoss(double chance, unsigned seed = 1);

    // Datagrams of a type received (acknowledgements included).
    int received(int type);
    // Operators logged in now.
    int loggedIn();
    // Sends a file of role 1 to every logged-in operator (pieces of 460 bytes).
    void sendFileToAll(const std::string& bytes);
    // Bytes of the last file an operator uploaded completely (empty until one has).
    std::string uploaded();

private:
    // Where a peer is: a UDP endpoint, or a tunnel session (tunnel >= 0).
    struct Peer {
        boost::asio::ip::udp::endpoint udp;
        int tunnel = -1;
        bool operator<(const Peer& o) const {
            return tunnel != o.tunnel ? tunnel < o.tunnel : udp < o.udp;
        }
        bool operator==(const Peer& o) const { return tunnel == o.tunnel && udp == o.udp; }
    };
    struct Outstanding {
        std::vector<std::uint8_t> bytes;  // serialised, resent as it is
        std::int64_t nextMs = 0;
        int tries = 0;
    };
    struct Client {
        const Account* account = nullptr;
        std::uint32_t nextNumber = 0;          // of what the server sends to it
        std::uint32_t lastShow = 0xFFFFFFFFu;  // newest number taken from it, per type
        std::uint32_t lastPlay = 0xFFFFFFFFu;
        std::uint32_t fileId = 0;
        std::uint32_t fileLength = 0;
        bool fileDone = false;
        std::map<std::uint32_t, std::string> pieces;  // by destination offset
        // What the server sent and the peer has not acknowledged, by (type, number).
        std::map<std::pair<int, std::uint32_t>, Outstanding> unacked;
    };

    void loop();
    void httpLoop();
    void serveHttp(boost::asio::ip::tcp::socket& socket);
    std::string tunnelExchange(const std::string& path, const std::string& body);
    void resendDue();
    void handle(const std::uint8_t* data, std::size_t length, const Peer& from);
    // Sends to a peer; reliable: kept and resent until acknowledged.
    void send(UdpPacket& packet, const Peer& to, bool reliable);
    void transmit(const std::uint8_t* data, std::size_t length, const Peer& to);
    void ack(UdpPacket& packet, const Peer& to);
    bool lose();
    void relayFile(const Peer& from, const std::string& bytes);
    void sendFile(const Peer& to, Client& c, std::uint32_t id, const std::string& bytes);

    std::vector<Account> accounts_;
    boost::asio::io_context io_;
    std::unique_ptr<boost::asio::ip::udp::socket> socket_;
    unsigned short port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;

    std::unique_ptr<boost::asio::ip::tcp::acceptor> acceptor_;
    unsigned short httpPort_ = 0;
    std::atomic<bool> httpStop_{false};
    std::thread httpThread_;

    std::mutex mutex_;
    std::map<Peer, Client> clients_;
    std::map<int, int> received_;
    std::string uploaded_;
    std::map<int, std::string> tunnelOut_;  // records waiting for each tunnel session
    int nextTunnel_ = 0;
    int tunnelRequests_ = 0;
    std::uint32_t nextFileId_ = 101;
    double loss_ = 0;
    std::mt19937 random_;
};
