/*
 * Tests HoleCon, the UDP end of a tunnel on 127.0.0.1. Datagrams that a local node sends to its
 * port are queued as records in outgoing and handed out by SendHttp as the next request body.
 * ReceiveHttp splits an answer body into records and sends each to the peer, the first local
 * sender. Hole pairs a HoleCon on any free port with path "/path" and its receive loop started
 * with a Node on the same io_context, and run_until and run_for drive that io_context on the test
 * thread.
 */
#include <gtest/gtest.h>

#include <boost/asio/ip/udp.hpp>
#include <string>
#include <vector>

#include "stand_in_http.h"
#include "tunnel/hole_con.h"
#include "tunnel_test_util.h"

using boost::asio::ip::udp;

namespace {

using tunnel_test::captured;
using tunnel_test::Node;
using tunnel_test::rec;

struct Hole {
    // Declared first so it is destroyed last, after the HoleCon and Node whose sockets use it.
    boost::asio::io_context io;
    HoleCon hole{0, io, "/path", udp::endpoint()};
    Node node{io};
    // Without StartReceive no datagram from the node would be queued.
    Hole() { hole.StartReceive(); }
};

std::string drained(HoleCon& hole) {
    // RING_DRAIN_CAPACITY bytes is the room SendHttp is given; n is how much it wrote. Each call
    // takes out what was queued, so a second call right after gives an empty body.
    std::vector<char> body(RING_DRAIN_CAPACITY);
    std::size_t n = hole.SendHttp(body.data());
    return std::string(body.data(), n);
}

}  // namespace

TEST(HoleConLocal, NodeDatagramsBecomeTheNextBody) {
    Hole h;
    ASSERT_TRUE(h.hole.IsOpen());
    std::uint16_t port = h.hole.GetLocalPort();
    ASSERT_NE(port, 0);
    EXPECT_EQ(h.hole.Path(), "/path");
    EXPECT_EQ(drained(h.hole), "");  // nothing queued: an empty body (a poll)

    h.node.send(port, "one");
    h.node.send(port, "");  // empty datagrams are ignored
    h.node.send(port, "four");
    // Waiting for this exact count shows that both non-empty datagrams were queued and the empty
    // one added nothing.
    ASSERT_TRUE(run_until(h.io, [&] { return h.hole.outgoing.UsedBytes() == 24; }));
    EXPECT_EQ(drained(h.hole), rec("one") + rec("four"));
    EXPECT_EQ(drained(h.hole), "");
    // The node's port became the peer because the node sent first.
    EXPECT_EQ(h.hole.Peer().port(), h.node.socket.local_endpoint().port());
}

TEST(HoleConLocal, FirstLocalSenderStaysThePeer) {
    Hole h;
    Node stranger(h.io);
    const std::uint16_t port = h.hole.GetLocalPort();
    h.node.send(port, "mine");
    ASSERT_TRUE(run_until(h.io, [&] { return !h.hole.outgoing.Empty(); }));
    std::string log = captured([&] {
        for (int i = 0; i < 3; ++i) stranger.send(port, "theirs");
        h.node.send(port, "mine too");
        // 12 + 16 is what "mine" and "mine too" alone take in these tests, so the strangers'
        // datagrams added nothing.
        ASSERT_TRUE(run_until(h.io, [&] { return h.hole.outgoing.UsedBytes() == 12 + 16; }));
        // More time, so any stranger datagram still in flight is handled before the log is read.
        run_for(h.io, 10);
    });
    EXPECT_EQ(drained(h.hole), rec("mine") + rec("mine too"));
    const std::string strangerText =
        "127.0.0.1:" + std::to_string(stranger.socket.local_endpoint().port());
    const std::string nodeText =
        "127.0.0.1:" + std::to_string(h.node.socket.local_endpoint().port());
    const std::string line = "(HoleCon::receive) Ignoring datagrams from " + strangerText +
                             ": this tunnel serves " + nodeText + ".\n";
    EXPECT_NE(log.find(line), std::string::npos) << log;
    // The first and last matches fall at the same place: three ignored datagrams gave one line.
    EXPECT_EQ(log.find(line), log.rfind(line)) << "logged once for a stream: " << log;
    EXPECT_EQ(h.hole.Peer().port(), h.node.socket.local_endpoint().port());

    // The answers go to the first sender only.
    std::string body = rec("answer");
    h.hole.ReceiveHttp(body.size(), body.data());
    ASSERT_TRUE(run_until(h.io, [&] { return h.node.got.size() == 1; }));
    // Time in which a misdirected answer would have reached the stranger.
    run_for(h.io, 10);
    EXPECT_TRUE(stranger.got.empty());
}

// Two strangers alternating for 200 datagrams may write at most 20 log lines between them, and the
// first of them must be named.
TEST(HoleConLocal, StrangersTakingTurnsAreLoggedAFewTimes) {
    Hole h;
    Node first(h.io), second(h.io);
    const std::uint16_t port = h.hole.GetLocalPort();
    h.node.send(port, "mine");
    ASSERT_TRUE(run_until(h.io, [&] { return !h.hole.outgoing.Empty(); }));
    const std::string firstText =
        "127.0.0.1:" + std::to_string(first.socket.local_endpoint().port());
    std::string log = captured([&] {
        for (int i = 0; i < 100; ++i) {
            first.send(port, "a");
            second.send(port, "b");
        }
        h.node.send(port, "end");
        // 12 + 12 is "mine" and "end" only; none of the 200 strangers' datagrams was queued.
        ASSERT_TRUE(run_until(h.io, [&] { return h.hole.outgoing.UsedBytes() == 12 + 12; }));
        run_for(h.io, 10);
    });
    size_t lines = 0;
    for (char c : log) lines += c == '\n';
    EXPECT_LE(lines, 20u) << log;
    EXPECT_NE(log.find("(HoleCon::receive) Ignoring datagrams from " + firstText),
              std::string::npos)
        << log;
    EXPECT_EQ(drained(h.hole), rec("mine") + rec("end"));
}

TEST(HoleConLocal, AnswerRecordsGoToTheNode) {
    Hole h;
    // Before the node has sent anything the peer is 0.0.0.0:0: what comes is lost, quietly.
    std::string early = rec("lost");
    h.hole.ReceiveHttp(early.size(), early.data());
    // Time in which the lost record would have reached the node if it had been sent anywhere.
    run_for(h.io, 20);
    EXPECT_TRUE(h.node.got.empty());

    // Sending makes the node the peer, so the cases below are delivered to it.
    h.node.send(h.hole.GetLocalPort(), "hi");
    ASSERT_TRUE(run_until(h.io, [&] { return !h.hole.outgoing.Empty(); }));

    // now is what ReceiveHttp sends at once, later what the following DoChores sends. A record of
    // 2049 bytes is dropped while one of 2048 goes. An empty record stops the round and leaves the
    // rest for DoChores. A broken tail is dropped after the good records before it.
    struct Case {
        const char* name;
        std::string body;
        std::vector<std::string> now;    // delivered by ReceiveHttp
        std::vector<std::string> later;  // delivered by the next DoChores
    } cases[] = {
        {"in order", rec("a") + rec("bb") + rec("ccc"), {"a", "bb", "ccc"}, {}},
        {"over-long record dropped, the rest go on",
         rec("x") + rec(std::string(2049, 'L')) + rec("y"),
         {"x", "y"},
         {}},
        {"2048 bytes still go", rec(std::string(2048, 'M')), {std::string(2048, 'M')}, {}},
        {"an empty record ends the round", rec("p") + rec("") + rec("q"), {"p"}, {"q"}},
        {"broken tail dropped", rec("r") + std::string("\x40\0\0\0\0\0\0\0zz", 10), {"r"}, {}},
        {"empty body", "", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.node.got.clear();
        h.hole.ReceiveHttp(c.body.size(), c.body.data());
        // Its result is not asserted, since a case may expect nothing; the 5 ms after it catches
        // any delivery beyond what was expected.
        run_until(
            h.io, [&] { return h.node.got.size() >= c.now.size(); }, 1000);
        run_for(h.io, 5);
        EXPECT_EQ(h.node.got, c.now);
        h.node.got.clear();
        // Delivers what the round left, such as the "q" after an empty record.
        h.hole.DoChores();
        run_until(
            h.io, [&] { return h.node.got.size() >= c.later.size(); }, 1000);
        run_for(h.io, 5);
        EXPECT_EQ(h.node.got, c.later);
    }
}

TEST(HoleConLocal, BusyPortLeavesTheSocketClosed) {
    boost::asio::io_context io;
    HoleCon first(0, io, "", udp::endpoint());
    ASSERT_TRUE(first.IsOpen());
    // Binding the first HoleCon's port fails, so the second stays closed and reports port 0.
    HoleCon second(first.GetLocalPort(), io, "", udp::endpoint());
    EXPECT_FALSE(second.IsOpen());
    EXPECT_EQ(second.GetLocalPort(), 0);
    ::testing::internal::CaptureStderr();
    // On the closed socket, Send only logs.
    second.Send(udp::endpoint(boost::asio::ip::address_v4::loopback(), 9), "x", 1);
    second.StartReceive();  // no receive loop on a closed socket
    run_for(io, 10);
    std::string log = ::testing::internal::GetCapturedStderr();
    // Lines in the log carry the "O: " prefix.
    EXPECT_NE(log.find("O: "), std::string::npos);
    EXPECT_NE(log.find("(UdpCon::Send) Socket not open!\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("handleReceiveFrom"), std::string::npos) << log;
}

TEST(HoleConLocal, DestroyedWithSendsAndReceiveInFlight) {
    boost::asio::io_context io;
    Node node(io);
    {
        // Leaves its scope with three answer sends queued and its receive still pending.
        HoleCon hole(0, io, "", udp::endpoint());
        hole.StartReceive();
        node.send(hole.GetLocalPort(), "hello");
        run_until(io, [&] { return !hole.outgoing.Empty(); });
        std::string body = rec("1") + rec("2") + rec("3");
        hole.ReceiveHttp(body.size(), body.data());  // sends queued, not yet completed
    }
    run_for(io, 20);  // their completions find the endpoint gone
    SUCCEED();
}
