/*
 * Tests HoleDrill, the engine that opens a tunnel with a PUT to "/open", takes the answer body as
 * the connection path and opens a HoleCon there. After that, on its chores, it trades the
 * HoleCon's queued records for the server's answer records through one HTTP client, and it reports
 * each state change to a HoleDrillEmitter. The engine reads time from fake_clock, which only
 * advance moves. Tunnel sets the real timer to an hour, so the tests call doChores themselves,
 * through tick, which lets the exchange finish, or through tickNoWait, which does not. The server
 * answers through its handler unless an answer was queued.
 */
#include <gtest/gtest.h>

#include <boost/asio/ip/udp.hpp>
#include <string>
#include <vector>

#include "stand_in_http.h"
#include "tunnel/hole_drill.h"
#include "tunnel_test_util.h"

using boost::asio::ip::udp;

namespace {

using tunnel_test::captured;
using tunnel_test::Node;
using tunnel_test::rec;
using tunnel_test::request_body;
using tunnel_test::request_line;

// Shared by every test and never reset, so each test measures its times from wherever the last one
// left it.
NetTime g_now = ms_to_time(1000000);
NetTime fake_clock() {
    return g_now;
}
void advance(int ms) {
    add_ms(g_now, ms);
}

// Keeps every reported state in the order the reports arrive.
struct Reports : HoleDrillEmitter {
    void DrillStateChanged(int state) override { states.push_back(state); }
    std::vector<int> states;
};

// A tunnel server: "open" answers a connection path, the path echoes the records it gets.
struct Tunnel {
    // Declared first, so it is destroyed after the server and drill that use it.
    boost::asio::io_context io;
    StandInHttpServer server{io};
    // Declared before drill, which holds a pointer to it, so it outlives the drill.
    Reports reports;
    // Given fake_clock, the engine reads g_now as its time.
    HoleDrill drill{io, &reports, &fake_clock};
    // Answered to "/open"; the packet requests then go to "/conn-7".
    std::string path = "conn-7";
    // Counts the packet requests the handler answered; a queued answer is given without the
    // handler, as ErrorStatusIsLoggedAndTheTunnelStaysOpen counts on.
    int packets = 0;

    Tunnel() {
        drill.timerPeriod = 3600 * 1000;  // the test drives the ticks itself
        server.handler = [this](const std::string& request) -> StandInAnswer {
            if (request_line(request).find("/open ") != std::string::npos)
                return http_ok(path + "\r\n", "text/plain");
            ++packets;
            return http_ok(request_body(request), "application/octet-stream");
        };
    }
    bool start() {
        if (!drill.Start("127.0.0.1:" + std::to_string(server.port()), "")) return false;
        // Succeeds once a reported state other than 1 has arrived; callers check State themselves,
        // since the control answer may have closed the tunnel.
        return run_until(io, [&] { return !reports.states.empty() && reports.states.back() != 1; });
    }
    // One tick, then the exchange it started (if any) runs to its end.
    void tick(int ms = 100) {
        advance(ms);
        drill.doChores();
        // Waits up to 1000 ms for the exchange that doChores may have started, then 2 ms more for
        // the answer records to reach the node.
        run_until(
            io, [&] { return !drill.Client().IsBusy(); }, 1000);
        run_for(io, 2);
    }
    // One tick without waiting for an exchange (the server may be holding it).
    void tickNoWait(int ms) {
        advance(ms);
        drill.doChores();
        // Only 1 ms of the io_context, so an exchange the server holds stays busy.
        run_for(io, 1);
    }
};

}  // namespace

TEST(HoleDrillOpen, ControlRequestOpensTheLocalEndpoint) {
    Tunnel t;
    EXPECT_EQ(t.drill.State(), DRILL_CLOSED);
    ASSERT_TRUE(t.drill.Start("127.0.0.1:" + std::to_string(t.server.port()), ""));
    EXPECT_EQ(t.drill.State(), DRILL_OPENING);
    EXPECT_TRUE(t.reports.states.empty());  // reports are posted, never made inside the engine
    ASSERT_TRUE(run_until(t.io, [&] { return t.reports.states.size() == 2; }));
    EXPECT_EQ(t.reports.states, (std::vector<int>{DRILL_OPENING, DRILL_OPEN}));
    ASSERT_NE(t.drill.LocalPort(), 0);
    ASSERT_EQ(t.server.requests.size(), 1u);
    std::string a = t.server.address();
    // The control request uses the absolute form even without a proxy, asks for the connection to
    // be closed, and carries an empty text body.
    EXPECT_EQ(t.server.requests[0], "PUT http://" + a +
                                        "/open HTTP/1.1\r\nConnection: close\r\n"
                                        "Content-Length: 0\r\nContent-Type: text/plain\r\nHost: " +
                                        a + "\r\n\r\n");
}

TEST(HoleDrillOpen, DatagramsTravelBothWays) {
    Tunnel t;
    ASSERT_TRUE(t.start());
    Node node(t.io);
    node.send(t.drill.LocalPort(), "ping one");
    node.send(t.drill.LocalPort(), "ping two");
    // Both datagrams must be queued before the tick takes them.
    ASSERT_TRUE(run_until(t.io, [&] { return t.drill.Con()->outgoing.UsedBytes() == 32; }));
    // 300 ms after opening is when the first packet request goes out, as
    // PollsEveryThreeHundredMilliseconds shows.
    t.tick(300);
    ASSERT_TRUE(run_until(t.io, [&] { return node.got.size() == 2; }));
    EXPECT_EQ(node.got, (std::vector<std::string>{"ping one", "ping two"}));
    const std::string& r = t.server.requests.back();
    EXPECT_EQ(request_line(r), "PUT http://" + t.server.address() + "/conn-7 HTTP/1.1");
    EXPECT_NE(r.find("\r\nContent-Type: application/octet-stream\r\n"), std::string::npos);
    // Both records go in one body, in the order the node sent them, and the echo brings them back
    // to the node.
    EXPECT_EQ(request_body(r), rec("ping one") + rec("ping two"));
}

TEST(HoleDrillOpen, ControlAnswersThatCloseOrOpen) {
    // logHas is a log line for a closed result and the expected packet path for an open one. An
    // answer of only "\r\n" gives the root path, which the request line shows as nothing after the
    // address, and " \t/p/q \r\n" is trimmed to "/p/q". A refusal, an empty body, no answer at all
    // (status 0), a body cut short and a path with a blank inside all close the tunnel.
    struct Case {
        const char* name;
        StandInAnswer answer;
        int state;
        const char* logHas;  // when closed; for an open tunnel, the packets request's path
    } cases[] = {
        {"refused", "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n", DRILL_CLOSED,
         "(HoleDrill::receiveHttp) HTTP ctrl status code = 403\n"},
        {"no body", http_ok("", "text/plain"), DRILL_CLOSED,
         "(HoleDrill::receiveHttp) HTTP ctrl contains no data.\n"},
        {"closed without an answer", "", DRILL_CLOSED, "HTTP ctrl status code = 0\n"},
        {"answer cut short", "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\nconn", DRILL_CLOSED,
         "HTTP ctrl contains no data.\n"},
        {"path with a blank inside", http_ok("a b\r\n", "text/plain"), DRILL_CLOSED,
         "HTTP ctrl gives a path that cannot be used.\n"},
        {"only a line end: the root path", http_ok("\r\n", "text/plain"), DRILL_OPEN, ""},
        {"blanks around the path", http_ok(" \t/p/q \r\n", "text/plain"), DRILL_OPEN, "/p/q"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tunnel t;
        t.server.Queue(c.answer);
        bool started = false;
        // The log written while starting is kept for the checks below.
        std::string log = captured([&] { started = t.start(); });
        ASSERT_TRUE(started);
        EXPECT_EQ(t.drill.State(), c.state);
        EXPECT_EQ(t.reports.states.back(), c.state);
        if (c.state == DRILL_CLOSED) {
            EXPECT_NE(log.find(c.logHas), std::string::npos) << log;
            EXPECT_EQ(t.drill.Con(), nullptr);
            EXPECT_EQ(t.drill.LocalPort(), 0);
            // A closed tunnel sends nothing more, even after 1000 ms.
            t.tick(1000);  // a closed tunnel sends nothing more
            EXPECT_EQ(t.server.requests.size(), 1u);
        } else {
            // 300 ms brings the first packet request after an open.
            t.tick(300);
            ASSERT_EQ(t.server.requests.size(), 2u);
            EXPECT_EQ(request_line(t.server.requests[1]),
                      "PUT http://" + t.server.address() + c.logHas + " HTTP/1.1");
        }
    }
}

TEST(HoleDrillOpen, UnansweredControlRequestIsGivenUpAfterFiveSeconds) {
    Tunnel t;
    StandInAnswer hang;
    hang.hang = true;
    t.server.Queue(hang);
    ASSERT_TRUE(t.drill.Start(t.server.address(), ""));
    ASSERT_TRUE(run_until(t.io, [&] { return t.server.requests.size() == 1; }));
    for (int i = 0; i < 50; ++i) t.tickNoWait(100);  // exactly 5000 ms: still waiting
    EXPECT_EQ(t.drill.State(), DRILL_OPENING);
    EXPECT_TRUE(t.drill.Client().IsBusy());
    std::string log = captured([&] {
        // One more millisecond passes the 5000 ms limit: the request is given up and logged with
        // status 0, and the tunnel closes.
        t.tickNoWait(1);
        run_until(t.io, [&] { return t.reports.states.size() == 2 && !t.drill.Client().IsBusy(); });
    });
    EXPECT_EQ(t.drill.State(), DRILL_CLOSED);
    EXPECT_EQ(t.reports.states, (std::vector<int>{DRILL_OPENING, DRILL_CLOSED}));
    EXPECT_FALSE(t.drill.Client().IsBusy());
    EXPECT_EQ(t.drill.Con(), nullptr);
    EXPECT_NE(log.find("(HoleDrill::doChores) HTTP ctrl request given up after 5000 ms.\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("HTTP ctrl status code = 0\n"), std::string::npos) << log;
}

TEST(HoleDrillPackets, PollsEveryThreeHundredMilliseconds) {
    Tunnel t;
    ASSERT_TRUE(t.start());
    std::vector<int> at;
    int before = 0;
    // Ticks every 100 ms for 2000 ms and notes the ticks that sent a packet request; they come one
    // every 300 ms.
    for (int ms = 100; ms <= 2000; ms += 100) {
        t.tick(100);
        if (t.packets != before) at.push_back(ms);
        before = t.packets;
    }
    EXPECT_EQ(at, (std::vector<int>{300, 600, 900, 1200, 1500, 1800}));
    for (std::size_t i = 1; i < t.server.requests.size(); ++i)
        EXPECT_EQ(request_body(t.server.requests[i]), "");  // nothing queued: a poll
}

TEST(HoleDrillPackets, SlowAnswerHoldsTheNextRequestBack) {
    Tunnel t;
    ASSERT_TRUE(t.start());
    StandInAnswer hang;
    hang.hang = true;
    t.server.Queue(hang);
    // This tick sends the packet request that the server will hold.
    t.tickNoWait(300);
    ASSERT_TRUE(run_until(t.io, [&] { return t.server.requests.size() == 2; }));
    // 2000 ms of ticks while that request is held.
    for (int i = 0; i < 20; ++i) t.tickNoWait(100);
    EXPECT_EQ(t.server.requests.size(), 2u);  // never two in flight
    // The server still has one connection open, the held one.
    EXPECT_EQ(t.server.open(), 1);
    std::string log = captured([&] {
        // Dropping the connection ends the exchange with status 0, and the tunnel stays open.
        t.server.DropAll();
        ASSERT_TRUE(run_until(t.io, [&] { return !t.drill.Client().IsBusy(); }));
    });
    EXPECT_NE(log.find("HTTP pkts status code = 0\n"), std::string::npos) << log;
    EXPECT_EQ(t.drill.State(), DRILL_OPEN);
    // With the exchange over and more than 300 ms gone, the next tick sends at once.
    t.tick(100);
    EXPECT_EQ(t.server.requests.size(), 3u);
}

// An exchange that does not end by itself is given up after its time limit; one that fails
// on its own logs its status line. Either way the tunnel stays open and the next exchange
// carries the datagrams.
TEST(HoleDrillPackets, StuckOrFailedExchangeEndsAndTheTunnelGoesOn) {
    // Four cases never end by themselves: an answer that comes only after a minute, one that never
    // ends, one shorter than its Content-Length on a connection kept open, and a lone status line.
    // The last case is just as short but closed, so it ends without a time limit. Status is 0
    // where no status line arrived, and 200 otherwise.
    struct Case {
        const char* name;
        StandInAnswer answer;
        bool endsByItself;
        int status;
    } cases[] = {
        {"answers only after a minute", slow_answer(http_ok("late"), 60000), false, 0},
        {"answer never ends", never_ending_answer(rec("partial")), false, 200},
        {"less than its Content-Length, kept open", short_answer(rec("x"), 500), false, 200},
        {"status line, then nothing", slow_answer("HTTP/1.1 200 OK\r\n", 0), false, 200},
        {"less than its Content-Length, closed",
         "HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n" + rec("x"), true, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tunnel t;
        ASSERT_TRUE(t.start());
        t.server.Queue(c.answer);
        std::string log = captured([&] {
            t.tickNoWait(300);
            ASSERT_TRUE(run_until(t.io, [&] { return t.server.requests.size() == 2; }));
            run_for(t.io, 20);  // whatever the server sends arrives
            if (!c.endsByItself) {
                // After 4000 ms the exchange is still busy; one more millisecond passes the packet
                // limit.
                for (int i = 0; i < 40; ++i) t.tickNoWait(100);  // 4000 ms: still waiting
                EXPECT_TRUE(t.drill.Client().IsBusy());
                t.tickNoWait(1);
            }
            EXPECT_TRUE(run_until(t.io, [&] { return !t.drill.Client().IsBusy(); }));
        });
        EXPECT_EQ(log.find("given up") != std::string::npos, !c.endsByItself) << log;
        if (!c.endsByItself) {
            EXPECT_NE(log.find("(HoleDrill::doChores) HTTP pkts request given up after 4000 ms.\n"),
                      std::string::npos)
                << log;
        }
        // Every case, whether it ended or was given up, logs a read error from the HTTP client.
        EXPECT_NE(log.find("(HttpClient::handleReadContent) Error: "), std::string::npos) << log;
        EXPECT_NE(log.find("(HoleDrill::receiveHttp) HTTP pkts status code = " +
                           std::to_string(c.status) + "\n"),
                  std::string::npos)
            << log;
        EXPECT_EQ(t.drill.State(), DRILL_OPEN);
        // No other request went out while the exchange was busy.
        EXPECT_EQ(t.server.requests.size(), 2u);

        // A new datagram shows that the next exchange still carries traffic.
        Node node(t.io);
        node.send(t.drill.LocalPort(), "after");
        ASSERT_TRUE(run_until(t.io, [&] { return !t.drill.Con()->outgoing.Empty(); }));
        t.tick(300);
        ASSERT_TRUE(run_until(t.io, [&] { return node.got.size() == 1; }));
        EXPECT_EQ(node.got[0], "after");
    }
}

TEST(HoleDrillPackets, ErrorStatusIsLoggedAndTheTunnelStaysOpen) {
    Tunnel t;
    ASSERT_TRUE(t.start());
    // The queued 500 answer takes the handler's place for the first packet request.
    t.server.Queue(StandInAnswer("HTTP/1.1 500 Oops\r\nContent-Length: 2\r\n\r\nno"));
    std::string log = captured([&] { t.tick(300); });
    EXPECT_NE(log.find("O: "), std::string::npos);
    EXPECT_NE(log.find("(HoleDrill::receiveHttp) HTTP pkts status code = 500\n"), std::string::npos)
        << log;
    EXPECT_EQ(t.drill.State(), DRILL_OPEN);
    t.tick(300);
    EXPECT_EQ(t.packets, 1);  // the next poll went out and was answered
}

TEST(HoleDrillPackets, IdleTestOnlyWhenSwitchedOn) {
    {
        Tunnel t;
        ASSERT_TRUE(t.start());
        t.server.handler = [](const std::string&) {
            StandInAnswer a;
            a.hang = true;
            return a;
        };
        // With idleTimeout left as it is, 100 minutes without an answer do not close the tunnel.
        for (int i = 0; i < 100; ++i) t.tickNoWait(60 * 1000);  // silent for 100 minutes
        EXPECT_EQ(t.drill.State(), DRILL_OPEN);
    }
    {
        Tunnel t;
        // The tunnel closes once this many milliseconds pass since the last answer.
        t.drill.idleTimeout = 1000;
        ASSERT_TRUE(t.start());
        t.tick(300);
        t.tick(300);
        EXPECT_EQ(t.drill.State(), DRILL_OPEN);  // answers keep coming
        t.server.handler = [](const std::string&) {
            StandInAnswer a;
            a.hang = true;
            return a;
        };
        t.tickNoWait(300);  // a request that is never answered
        t.tickNoWait(600);  // 900 ms since the last answer
        EXPECT_EQ(t.drill.State(), DRILL_OPEN);
        t.tickNoWait(100);  // 1000 ms
        // The tunnel is closed at exactly 1000 ms.
        EXPECT_EQ(t.drill.State(), DRILL_CLOSED);
    }
}

TEST(HoleDrillOpen, ThroughAForwardingProxy) {
    Tunnel t;
    StandInHttpProxy proxy(t.io);
    proxy.forwardPort = t.server.port();
    ASSERT_TRUE(t.drill.Start("127.0.0.1:80", proxy.address()));
    ASSERT_TRUE(run_until(t.io, [&] { return t.drill.State() == DRILL_OPEN; }));
    Node node(t.io);
    node.send(t.drill.LocalPort(), "through");
    ASSERT_TRUE(run_until(t.io, [&] { return !t.drill.Con()->outgoing.Empty(); }));
    t.tick(300);
    ASSERT_TRUE(run_until(t.io, [&] { return node.got.size() == 1; }));
    EXPECT_EQ(node.got[0], "through");
    ASSERT_EQ(proxy.forwarded.size(), 2u);
    // The proxy passes requests on in origin form, though it received them in absolute form.
    EXPECT_EQ(proxy.forwarded[0], "PUT /open HTTP/1.1");
    EXPECT_EQ(proxy.forwarded[1], "PUT /conn-7 HTTP/1.1");
    EXPECT_EQ(request_line(proxy.requests[1]), "PUT http://127.0.0.1:80/conn-7 HTTP/1.1");
}

TEST(HoleDrillLifetime, DestroyedEngineReportsNothingMore) {
    boost::asio::io_context io;
    StandInHttpServer server(io);
    Reports reports;
    {
        // Built with the real clock and a 5 ms timer, then destroyed while its control request is
        // in flight.
        HoleDrill drill(io, &reports);
        drill.timerPeriod = 5;
        ASSERT_TRUE(drill.Start(server.address(), ""));
        run_until(io, [&] { return server.requests.size() == 1; });
    }
    run_for(io, 30);  // the queued report, the timer and the exchange find the engine gone
    // At most the opening report arrives; nothing is reported after the engine is gone.
    EXPECT_TRUE(reports.states.empty() || reports.states == std::vector<int>{DRILL_OPENING});
}

TEST(HoleDrillLifetime, RealTimerDrivesTheTunnel) {
    boost::asio::io_context io;
    StandInHttpServer server(io);
    server.handler = [](const std::string& request) -> StandInAnswer {
        if (request_line(request).find("/open ") != std::string::npos)
            return http_ok("c\r\n", "text/plain");
        return http_ok(request_body(request), "application/octet-stream");
    };
    Reports reports;
    HoleDrill drill(io, &reports);
    // Short intervals let the real 5 ms timer drive the polling without ticks from the test.
    drill.pollInterval = 20;
    drill.minPacketsInterval = 10;
    drill.timerPeriod = 5;
    ASSERT_TRUE(drill.Start(server.address(), ""));
    ASSERT_TRUE(run_until(io, [&] { return drill.State() == DRILL_OPEN; }));
    Node node(io);
    node.send(drill.LocalPort(), "round trip");
    ASSERT_TRUE(run_until(io, [&] { return node.got.size() == 1; }));
    EXPECT_EQ(node.got[0], "round trip");
}
