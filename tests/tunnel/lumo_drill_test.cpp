// The network controller's web tunnel with the real tunnel owner and client nodes against the
// stand-in server's HTTP end on the loopback: the same login and show as over UDP, through a
// proxy and straight to port 80; a lost tunnel is reported; an inactive owner reports nothing.
#include <gtest/gtest.h>

#include <boost/asio/executor_work_guard.hpp>
#include <thread>

#include "net/auto_packet.h"
#include "net/net_fakes.h"
#include "net/node_con.h"
#include "stand_in_http.h"
#include "support/stand_in_server.h"
#include "tunnel/lumo_drill.h"

namespace {

// The client nodes and the stand-in server read and write field-list packets.
class FieldLists : public ::testing::Environment {
public:
    // Field-list packets are registered once before any test in the binary runs and are freed
    // after the last one.
    void SetUp() override { RegisterAutoPackets(); }
    void TearDown() override { FreeAutoPackets(); }
};
// gtest takes ownership of the environment; the pointer is kept only to make the registration
// happen at static initialization.
const auto* const fieldLists = ::testing::AddGlobalTestEnvironment(new FieldLists);

// show_through waits for the viewer's permissions to read 0, the last field of its account here.
const std::vector<StandInServer::Account> accounts = {{"driver", "d-pw", 0xF},
                                                      {"viewer", "v-pw", 0x0}};

// Each round pumps both rigs once with zero wait, then checks done. Between rounds it sleeps 2 ms,
// and it gives up with false after ms milliseconds, 8000 by default.
bool pump_both(NetRig& a, NetRig& b, const std::function<bool()>& done, int ms = 8000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        a.pump([] { return true; }, 0);
        b.pump([] { return true; }, 0);
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// The driver connects to the server's UDP end while the follower, built with LumoDrill's maker and
// protocol 2, goes through tunnelText. The caption must reach the follower exactly once, and more
// than one tunnel request must have been made.
void show_through(StandInServer& server, const std::string& tunnelText) {
    NetRig driver(NetRig::Live{});
    NetRig follower(NetRig::Live{}, LumoDrill::Maker());
    follower.host.protocol = 2;
    driver.net->Connect("127.0.0.1:" + std::to_string(server.port()), "driver", "d-pw", "Hall");
    follower.net->Connect(tunnelText, "viewer", "v-pw", "Foyer");
    EXPECT_TRUE(follower.net->UsesTunnel());
    ASSERT_TRUE(pump_both(driver, follower, [&] {
        return driver.net->GetState() == CON_CONNECTED &&
               follower.net->GetState() == CON_CONNECTED && follower.net->GetPerms() == 0;
    })) << tunnelText;
    EXPECT_GT(server.tunnelRequests(), 1);
    driver.net->SendSubtitle("Through the web", 5);
    EXPECT_TRUE(pump_both(driver, follower, [&] {
        return follower.log.count("show_at 5 Through the web") == 1;
    })) << tunnelText;

    // A graceful farewell through the tunnel, never followed by a reconnection.
    follower.net->Disconnect(false);
    EXPECT_TRUE(
        pump_both(driver, follower, [&] { return follower.net->GetState() == CON_DISCONNECTED; }));
    EXPECT_FALSE(follower.net->ReconnectPending());
}

TEST(LumoDrillShow, ThroughAProxyInFrontOfTheTunnelServer) {
    StandInServer server(accounts);
    ASSERT_TRUE(server.startHttp());
    // The host comes before the plus sign and the proxy after it; the server's own HTTP end plays
    // the proxy here.
    show_through(server, ":tunnel.example + 127.0.0.1:" + std::to_string(server.httpPort()));
}

TEST(LumoDrillShow, ThroughAForwardingProxyToTheTunnelServer) {
    StandInServer server(accounts);
    ASSERT_TRUE(server.startHttp());
    boost::asio::io_context io;
    StandInHttpProxy proxy(io);
    proxy.forwardPort = server.httpPort();
    std::thread proxyThread([&io] {
        // The work guard keeps io.run from returning while the proxy has nothing to do; io.stop
        // ends it before the join.
        auto work = boost::asio::make_work_guard(io);
        io.run();
    });
    show_through(server, ":127.0.0.1+" + proxy.address());
    io.stop();
    proxyThread.join();
    ASSERT_FALSE(proxy.forwarded.empty());
    // The proxy hands the tunnel server the origin form of the first request, PUT /open.
    EXPECT_EQ(proxy.forwarded[0], "PUT /open HTTP/1.1");
    EXPECT_EQ(proxy.refused, 0);
}

TEST(LumoDrillShow, StraightToTheTunnelServersPortEighty) {
    StandInServer server(accounts);
    // Binding port 80 may be forbidden, in which case the test is skipped rather than failed.
    if (!server.startHttp(80)) GTEST_SKIP() << "port 80 on 127.0.0.1 cannot be bound here";
    show_through(server, ":127.0.0.1");
}

// Reports arrive from the drill's own thread, so each access to lines holds the mutex. take hands
// each batch over once and leaves the list empty.
struct Heard : DrillListener {
    void ConnectDirect(const std::string& address, const std::string& user,
                       const std::string& password, const std::string& venue) override {
        std::lock_guard<std::mutex> hold(mutex);
        lines.push_back("direct " + address + " " + user + " " + password + " " + venue);
    }
    void ConnectionStateChanged(std::int32_t state) override {
        std::lock_guard<std::mutex> hold(mutex);
        lines.push_back("state " + std::to_string(state));
    }
    std::vector<std::string> take() {
        std::lock_guard<std::mutex> hold(mutex);
        std::vector<std::string> out;
        out.swap(lines);
        return out;
    }
    std::mutex mutex;
    std::vector<std::string> lines;
};

TEST(LumoDrillReports, OpenedAsksForTheLocalEndpointAndOnlyAnActiveOwnerSpeaks) {
    StandInServer server(accounts);
    ASSERT_TRUE(server.startHttp());
    const std::string proxy = "127.0.0.1:" + std::to_string(server.httpPort());
    Heard heard;
    {
        // The owner reports a direct connection to its local port with the login unchanged, polled
        // for up to 3 s. SetActive(false) before it goes out of scope must keep its teardown from
        // reporting anything.
        LumoDrill drill(&heard);
        drill.SetLogin("{2}viewer", "v-pw", "Foyer");
        ASSERT_TRUE(drill.Start("tunnel.example", proxy));
        std::vector<std::string> got;
        for (int i = 0; i < 300 && got.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            got = heard.take();
        }
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0], "direct localhost:" + std::to_string(drill.LocalPort()) +
                              " {2}viewer v-pw Foyer");
        drill.SetActive(false);
    }
    EXPECT_TRUE(heard.take().empty());  // its own teardown says nothing

    // An unreachable tunnel server: the owner reports the loss.
    LumoDrill lost(&heard);
    // With nothing listening on the proxy port, the owner must report state 0 within about 8 s.
    ASSERT_TRUE(lost.Start("tunnel.example", "127.0.0.1:" + std::to_string(closed_port())));
    std::vector<std::string> got;
    for (int i = 0; i < 800 && got.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        got = heard.take();
    }
    EXPECT_EQ(got, std::vector<std::string>{"state 0"});
}

}  // namespace
