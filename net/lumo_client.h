// The client node: one connection to the subtitle server, the login and farewell, and the
// Show, Play and file traffic between the server and the node's listener.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <memory>
#include <mutex>
#include <string>

#include "net/emitter.h"
#include "net/lumo_node.h"
#include "net/player_state.h"

// The protocol's default port.
constexpr const char* DEFAULT_SERVER_PORT = "9876";

// Asynchronous resolution of a server text into a UDP endpoint.
class DNSResolver {
public:
    typedef void (*ResolvedFn)(const UdpEndpoint& endpoint, bool success, void* userData);

    explicit DNSResolver(boost::asio::io_context& ioService);
    // A pending completion of a resolver that is gone does nothing.
    ~DNSResolver();
    DNSResolver(const DNSResolver&) = delete;
    DNSResolver& operator=(const DNSResolver&) = delete;

    // "host", "host:port", "[v6]:port"; an empty port is 9876. False (logged) when the text is
    // no address or there is no function; otherwise the function hears the result later, on
    // the thread that runs the I/O service.
    bool ResolveToUdp(const std::string& text, ResolvedFn fn, void* userData);

    ResolvedFn _resolvedFn = nullptr;
    void* userData = nullptr;

private:
    // What a completion needs; cleared when the resolver goes.
    struct Target {
        std::mutex mutex;
        DNSResolver* resolver = nullptr;
    };
    void handleUdpResolve(const boost::system::error_code& error,
                          const boost::asio::ip::udp::resolver::results_type& results);

    boost::asio::ip::udp::resolver resolver;
    std::shared_ptr<Target> target;
};

class LumoClient : public LumoNode<ClientCon> {
public:
    LumoClient(boost::asio::io_context& ioService, const std::string& identity);
    ~LumoClient() override;

    // Clears the pool, logs the server in on a new connection to the endpoint (state 1) and
    // sends Hi. Runs on the I/O thread after a resolution, or wherever a caller wants.
    bool connectToEndpoint(const UdpEndpoint& endpoint, const std::string& user,
                           const std::string& password);
    // Connected: Bye (state 3, 0 when acknowledged); otherwise state 0 and the pool cleared.
    bool Disconnect();
    // Handed to the server connection; false (logged) when not connected or when nothing
    // could be sent (an upload whose copy could not be made). A Show text too long for one
    // datagram is cut to fit.
    bool SendShow(int number, const std::string& text);
    bool SendPlayerState(const PlayerState& state);
    bool SendSubtitles(const std::string& text);

    // The server connection's state (0 without one); callers hold the node lock.
    std::int32_t GetState();
    void SetState(std::int32_t state);
    // The pool's first connection when the server is logged in on it.
    ConHandle GetServerCon();
    // The state, taking the node lock (for callers outside the node).
    std::int32_t CurrentState();

    static void OnServerResolved(const UdpEndpoint& endpoint, bool success, void* client);

    std::string identity;
    Emitter* listener;
    Emitter defaultListener;
    DNSResolver resolver;
    boost::asio::io_context& ioService;
    std::string loginUser;
    std::string loginPassword;

protected:
    Emitter& ReportListener() override { return listener ? *listener : defaultListener; }
    // The network clock is the server's: only its connection adjusts it.
    bool TrustsClockOf(const ConHandle& connection) override {
        return connection && connection == GetServerCon();
    }
};
