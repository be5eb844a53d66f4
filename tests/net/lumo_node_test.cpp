// The node: clock estimate, login names, connection ids, handling of datagrams (fed by hand
// on a stepped clock, and through real threads on the loopback), hostile datagrams, stopping.
#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <random>

#include "net/lumo_node.h"
#include "node_test_util.h"

namespace {

class TestNode : public LumoNode<ClientCon> {
public:
    explicit TestNode(boost::asio::io_context& io) : LumoNode<ClientCon>(io) {}
    ~TestNode() override { Stop(); }
    using LumoNode<ClientCon>::clock;
    using LumoNode<ClientCon>::conPool;
    using LumoNode<ClientCon>::userPool;

    void OnConAdded(const ConHandle& c) override {
        events.push_back("added " + std::to_string(c ? c->id : 0));
    }
    void OnConRemoved(const ConHandle& c, std::int32_t reason) override {
        events.push_back("removed " + std::to_string(c->id) + " reason " + std::to_string(reason));
    }
    void OnLogin(const ConHandle& c) override {
        events.push_back("login " + std::to_string(c->id));
    }
    Emitter& ReportListener() override { return listener; }

    RecordingEmitter listener;
    std::vector<std::string> events;
};

// Shifts every case onto a fixed base of 200000000 ms, so the negative offsets used below (down to
// -300) still give ordinary positive times; for example, at(-100) is ms_to_time(199999900).
NetTime at(std::int64_t ms) {
    return ms_to_time(200000000 + ms);
}

// Update takes the time our packet left (orig), the peer's stamp on its acknowledgement (ackSent)
// and the arrival time (now). It moves the offset only when the peer's stamp falls outside [orig,
// now]. The new offset is ackSent minus the midpoint of the round trip, with half the round trip
// truncated to whole milliseconds.
TEST(ClockSyncTest, OffsetMovesOnlyWhenThePeerIsOutsideTheRoundTrip) {
    struct Case {
        std::int64_t orig, ackSent, now;
        bool moved;
        std::int64_t offset;
    };
    const Case cases[] = {
        {-100, -50, 0, false, 0},   // inside [orig, now]
        {-100, -100, 0, false, 0},  // on the edges
        {-100, 0, 0, false, 0},
        {-100, 1000, 0, true, 1050},  // 1000 ms after now, orig 100 ms before: +1000 + 50
        {-100, -300, 0, true, -250},  // before orig: midpoint -50
        {-101, 1000, 0, true, 1051},  // rtt 101, half 50 (truncated), midpoint -51
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ackSent);
        ClockSync clock;
        // Update's return value says whether the offset moved; each case starts from a fresh
        // ClockSync whose offset is 0.
        EXPECT_EQ(clock.Update(at(c.orig), at(c.ackSent), at(c.now)), c.moved);
        EXPECT_EQ(clock.offset, c.offset);
    }
    ClockSync clock;
    // An empty orig is rejected outright, even though the peer's stamp lies after now and would
    // otherwise move the offset.
    EXPECT_FALSE(clock.Update(NetTime(), at(5), at(0)));
    EXPECT_EQ(clock.offset, 0);
    clock.offset = 1500;
    EXPECT_EQ(clock.ToNetTime(at(0)), at(1500));
    EXPECT_EQ(clock.FromNetTime(at(1500)), at(0));
    // An invalid time stays invalid in both directions instead of picking up the 1500 ms offset.
    EXPECT_FALSE(is_valid_time(clock.ToNetTime(NetTime())));
    EXPECT_FALSE(is_valid_time(clock.FromNetTime(NetTime())));
}

// A name may carry a "{N}" prefix that picks the protocol version; only 1 and 2 are accepted. A
// "{" that isn't followed by digits and a closing brace leaves the whole name as the user name,
// with version 1.
TEST(LoginTest, ProtocolPrefixAndUsers) {
    boost::asio::io_context io;
    TestNode node(io);
    // The literal users "{x" and "{2desk" exist so that the cases where the prefix is not parsed
    // can succeed under their whole names.
    node.userPool.AddUser(NodeUser{"desk", "pw", 7});
    node.userPool.AddUser(NodeUser{"{x", "pw", 7});
    node.userPool.AddUser(NodeUser{"{2desk", "pw", 7});
    struct Case {
        const char* name;
        const char* password;
        bool ok;
        int version;
        const char* user;
        const char* log;
    };
    const Case cases[] = {
        {"desk", "pw", true, 1, "desk", ""},
        {"{2}desk", "pw", true, 2, "desk", ""},
        {"{1}desk", "pw", true, 1, "desk", ""},
        {"{3}desk", "pw", false, 0, "", "Unknown protocol version: 3!"},
        {"{}desk", "pw", false, 0, "", "Unknown protocol version: 0!"},
        {"{99999999999999999999}desk", "pw", false, 0, "", "Unknown protocol version"},
        {"{x", "pw", true, 1, "{x", ""},          // { and a letter: whole name, version 1
        {"{2desk", "pw", true, 1, "{2desk", ""},  // no closing brace
        {"desk", "PW", false, 0, "", "Bad password for user \"desk\"."},
        {"Desk", "pw", false, 0, "", "Cannot log in an unknown user: \"Desk\"."},
        {"{2}", "pw", false, 0, "", "Cannot log in an unknown user: \"\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new connection for each case, so the user and version set by an earlier successful
        // login cannot carry into the next case.
        auto con = std::make_shared<ClientCon>(loopback(1), &node, 1);
        bool ok = false;
        const std::string log = captured_log([&] { ok = node.Login(con, c.name, c.password); });
        EXPECT_EQ(ok, c.ok);
        if (c.ok) {
            ASSERT_NE(con->user, nullptr);
            EXPECT_EQ(con->user->name, c.user);
            EXPECT_EQ(con->protocolVersion, c.version);
        } else {
            EXPECT_EQ(con->user, nullptr);
            // A failed login leaves the default version 1 even when the prefix itself was read, as
            // with "{3}desk".
            EXPECT_EQ(con->protocolVersion, 1);
            EXPECT_NE(log.find(c.log), std::string::npos) << log;
            EXPECT_EQ(log.find("pw"), std::string::npos) << "no password in the log";
        }
    }
}

TEST(ConPoolTest, IdsCountOnAcrossClearsAndEndpointsAreUnique) {
    boost::asio::io_context io;
    TestNode node(io);
    auto a = node.conPool.AddCon(loopback(1));
    auto b = node.conPool.AddCon(loopback(2));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->id, 1u);
    EXPECT_EQ(b->id, 2u);
    // The pool refuses a second connection on an endpoint it already holds, returning an empty
    // handle and logging the one that exists.
    std::string log = captured_log([&] { EXPECT_FALSE(node.conPool.AddCon(loopback(1))); });
    EXPECT_NE(log.find("A Con(nection) with this endpoint already exists: Con: id=1"),
              std::string::npos);
    // The node's addCon hands back the existing one instead.
    log = captured_log([&] { EXPECT_EQ(node.addCon(loopback(2)), b); });
    EXPECT_NE(log.find("Cannot add two con(nection)s from the same endpoint (127.0.0.1:2)."),
              std::string::npos);
    node.conPool.Clear();
    EXPECT_EQ(node.ConCount(), 0u);
    // After Clear, the only handle left is the test's own, which shows the pool dropped its
    // reference.
    EXPECT_EQ(a.use_count(), 1) << "the pool let go of its handles";
    // Ids continue from 2 to 3 after Clear, so an id is never handed out twice within one pool.
    EXPECT_EQ(node.conPool.AddCon(loopback(1))->id, 3u);
    log = captured_log([&] { EXPECT_FALSE(node.conPool.RemCon(loopback(9))); });
    EXPECT_NE(
        log.find("Trying to delete a con(nection) that doesn't exist. Endpoint: 127.0.0.1:9."),
        std::string::npos);
    log = captured_log([&] { node.remCon(nullptr); });
    EXPECT_NE(
        log.find("(NodeConPool<class ClientCon>::RemCon) Trying to delete a NULL con(nection)."),
        std::string::npos)
        << log;
    // ForEach: 2 removes, 1 ends the walk.
    node.conPool.AddCon(loopback(4));
    node.conPool.AddCon(loopback(5));
    std::vector<std::uint32_t> seen;
    // Walk order here is 3, 4, 5. Connection 3 returns 0 and the walk goes on; connection 4
    // returns 3, which both removes it and ends the walk, so 5 is never visited. Connections 3 and
    // 5 remain, giving a count of 2.
    node.conPool.ForEach([&](const TestNode::ConHandle& c) {
        seen.push_back(c->id);
        return c->id == 4 ? 3 : 0;
    });
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{3, 4}));
    EXPECT_EQ(node.ConCount(), 2u);
    EXPECT_FALSE(node.conPool.FindById(4));
    EXPECT_FALSE(node.conPool.FindByEndpoint(loopback(4)));
    EXPECT_TRUE(node.conPool.FindById(5));
}

// A node driven by hand: datagrams in, ticks, a wire for what goes out.
struct HandNode : ::testing::Test {
    boost::asio::io_context io;
    StepClock clock;
    CaptureWire wire;
    std::unique_ptr<TestNode> node;

    // The node reads its time from the stepped clock and writes outgoing datagrams to the capture
    // wire. It starts without threads, so each test drives it only through HandleDatagram and
    // HandleTick on its own thread.
    void SetUp() override {
        node.reset(new TestNode(io));
        node->SetLocalClock(clock.fn());
        node->SetWire(&wire);
        node->StartWithoutThreads();
    }
    // Serialises the packet and hands it in as if it came from the loopback port; the default 9876
    // is the endpoint serverCon logs in.
    bool feed(UdpPacket& p, unsigned short port = 9876) {
        const Bytes d = datagram_of(p);
        return node->HandleDatagram(d.data(), d.size(), loopback(port));
    }
    // Logs in the connection on 9876 as "server" with an empty password and marks it connected by
    // hand, so datagrams fed from that port go to an established, logged-in connection.
    TestNode::ConHandle serverCon() {
        auto con = node->conPool.AddCon(loopback(9876));
        EXPECT_TRUE(node->Login(con, "server", ""));
        con->state = CON_CONNECTED;
        return con;
    }
};

TEST_F(HandNode, UnknownSenderGetsAConnectionWithoutUserAndNoSay) {
    node->userPool.AddUser(NodeUser{"server", "", 15});
    UdpPacketShow show(0, 4, "intruder");
    show.flags = PACKET_FLAG_ACK;
    show.orig = clock.now;
    // The peer's stamp is set far in the future, so any clock adjustment from this acknowledgement
    // would show up as a very large offset.
    show.sent = at(99999999);
    // The datagram counts as handled (true) even though nothing is reported and no acknowledgement
    // is sent, because the new connection has no user.
    const std::string log = captured_log([&] { EXPECT_TRUE(feed(show, 5555)); });
    ASSERT_EQ(node->ConCount(), 1u);
    auto con = node->conPool.FindByEndpoint(loopback(5555));
    ASSERT_TRUE(con);
    EXPECT_EQ(con->user, nullptr);
    EXPECT_EQ(node->events, std::vector<std::string>{"added 1"});
    EXPECT_EQ(node->ClockOffset(), 0)
        << "an ACK on the connection it created does not touch the clock";
    captured_log([&] { feed(show, 5555); });
    EXPECT_EQ(node->ClockOffset(), 0) << "nor one on its existing connection without a user";
    EXPECT_TRUE(node->listener.take().empty());
    EXPECT_TRUE(wire.take().empty());
    EXPECT_NE(log.find("without a user!"), std::string::npos);
    // It dies of silence after 15 s and is removed in that same tick.
    clock.advance(15001);
    node->HandleTick();
    EXPECT_EQ(node->ConCount(), 0u);
    EXPECT_EQ(node->events.back(), "removed 1 reason 3");
}

// Worked numbers: our Show leaves at t with offset 0, the peer stamps its acknowledgement t+1100,
// and it arrives at t+100. The round trip is 100 ms, so the midpoint is t+50 and the offset
// becomes 1100 - 50 = 1050.
TEST_F(HandNode, AcknowledgementsOnAKnownConnectionAdjustTheClock) {
    node->userPool.AddUser(NodeUser{"server", "", 15});
    auto con = serverCon();
    ASSERT_TRUE(con->showVar.SendShow(1, "x"));
    std::vector<Sent> out = wire.take();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].p().sent, clock.now) << "offset 0: network time is local time";
    UdpPacket& ack = out[0].p();
    ack.flags |= PACKET_FLAG_ACK;
    ack.orig = ack.sent;  // the server echoes our stamp
    NetTime peer = clock.now;
    add_ms(peer, 1100);  // the server's clock runs 1000 ms ahead, round trip 100 ms
    ack.sent = peer;
    clock.advance(100);
    feed(ack);
    EXPECT_EQ(node->ClockOffset(), 1050);
    // From now on stamps are in network time.
    con->showVar.SendShow(2, "y");
    out = wire.take();
    NetTime expect = clock.now;
    add_ms(expect, 1050);
    EXPECT_EQ(out[0].p().sent, expect);
}

TEST_F(HandNode, RejectedDatagramsChangeNothingAndHostileOnesNeverCrash) {
    node->userPool.AddUser(NodeUser{"server", "", 15});
    auto con = serverCon();
    UdpPacketShow good(3, 1, "ok");
    const Bytes base = datagram_of(good);
    // Header damaged: dropped before any connection is looked up or made.
    Bytes bad = base;
    // A single flipped bit in the header is enough for the datagram to be dropped without creating
    // a connection for endpoint 7000, yet HandleDatagram still reports it as handled.
    bad[2] ^= 0x10;
    EXPECT_TRUE(node->HandleDatagram(bad.data(), bad.size(), loopback(7000)));
    EXPECT_EQ(node->ConCount(), 1u);
    EXPECT_TRUE(node->HandleDatagram(nullptr, 0, loopback(7000)));
    EXPECT_EQ(node->ConCount(), 1u);

    // Random and mutated datagrams from the server's own endpoint and from others.
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> byte(0, 255);
    captured_log([&] {
        for (int i = 0; i < 20000; ++i) {
            Bytes d;
            // On odd rounds the datagram gets a freshly serialised, well-formed header followed by
            // random bytes, so it reaches the body parsing. On even rounds it is random bytes of
            // any length from 0 to 599.
            if (i % 2) {
                d = base;
                d.resize(20 + rng() % 480, 0);
                for (std::size_t k = 20; k < d.size(); ++k)
                    d[k] = static_cast<std::uint8_t>(byte(rng));
                d[16] = static_cast<std::uint8_t>(rng() % 14);
                d[17] = static_cast<std::uint8_t>(rng() % 4);
                UdpPacketHeader h(static_cast<std::uint32_t>(rng()), d[16], "x", d[17]);
                h.SerializeHeader(d.data());
            } else {
                d.resize(rng() % 600);
                for (auto& b : d) b = static_cast<std::uint8_t>(byte(rng));
            }
            // Two rounds in three come from the logged-in server's endpoint, and the rest from an
            // unknown one.
            node->HandleDatagram(d.data(), d.size(), loopback(i % 3 ? 9876 : 7001));
            // Every 500 datagrams the clock moves 250 ms and a tick runs, so timeouts and removals
            // interleave with the hostile traffic.
            if (i % 500 == 0) {
                clock.advance(250);
                node->HandleTick();
            }
        }
    });
    // The test passes as long as no datagram crashed the node.
    SUCCEED();
}

TEST_F(HandNode, AfterStopNothingIsHandledOrReported) {
    node->userPool.AddUser(NodeUser{"server", "", 15});
    serverCon();
    node->Stop();
    UdpPacketShow show(0, 1, "late");
    // Once stopped, the node refuses the datagram (false) rather than reporting it handled.
    EXPECT_FALSE(feed(show));
    EXPECT_TRUE(node->listener.take().empty());
    EXPECT_TRUE(wire.take().empty());
}

TEST(NodeThreads, StopOfANeverStartedNodeReturnsAtOnce) {
    boost::asio::io_context io;
    TestNode node(io);
    const auto start = std::chrono::steady_clock::now();
    node.Stop();
    node.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    // A Stop on a node that was never started leaves the port nonzero, whereas after a started
    // node's Stop it reads 0 (below).
    EXPECT_NE(node.LocalPort(), 0);
}

// Real threads on the loopback: a datagram sent to the node's port is handled by its
// receive thread, the timer ticks, Stop joins both, and a second Start works on a new socket.
TEST(NodeThreads, ReceiveThreadTimerAndRestart) {
    boost::asio::io_context io;
    TestNode node(io);
    node.userPool.AddUser(NodeUser{"server", "", 15});
    boost::asio::io_context peerIo;
    // Port 0 lets the system choose the peer's port; the chosen endpoint is then read back so the
    // node can log it in.
    UdpSocket peer(peerIo, UdpEndpoint(boost::asio::ip::address_v4::loopback(), 0));
    const UdpEndpoint peerEnd = peer.local_endpoint();

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        node.Start();
        ASSERT_TRUE(node.IsRunning());
        // The port is read again in each round because a second Start binds a new socket.
        const unsigned short port = node.LocalPort();
        ASSERT_NE(port, 0);
        {
            // Log the peer in as the server so that its Show is taken.
            auto con = node.conPool.AddCon(peerEnd);
            ASSERT_TRUE(node.Login(con, "server", ""));
            con->state = CON_CONNECTED;
        }
        UdpPacketShow show(0, 5, "hello");
        const Bytes d = datagram_of(show);
        peer.send_to(boost::asio::buffer(d), loopback(port));
        // wait_for blocks until the receive thread has reported the Show through the listener.
        ASSERT_TRUE(node.listener.wait_for("show 5 hello"));
        // The acknowledgement comes back to the peer.
        std::uint8_t buf[600];
        UdpEndpoint from;
        const std::size_t n = receive_within(peer, buf, sizeof buf, 3000, from);
        PacketSlot slot;
        ASSERT_EQ(PacketReader::Read(buf, static_cast<int>(n), slot), PT_SHOW);
        EXPECT_TRUE(slot->IsAck());
        // The timer runs: a connection that is already dead goes at the next tick.
        node.lock();
        node.conPool.FindByEndpoint(peerEnd)->alive = false;
        node.unlock();
        // Polls for at most 100 × 20 ms, or 2 s, for the timer to remove the connection.
        for (int i = 0; i < 100 && node.ConCount() != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(node.ConCount(), 0u) << "the timer removed the dead connection";
        const auto start = std::chrono::steady_clock::now();
        node.Stop();
        EXPECT_FALSE(node.IsRunning());
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(node.LocalPort(), 0) << "the socket is closed";
        // Clears what the listener recorded so that round 2's wait_for cannot match round 1's
        // Show.
        node.listener.take();
    }
}

}  // namespace
