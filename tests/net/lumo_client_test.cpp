// The client on a stepped clock with a wire in place of its socket: the test plays the server,
// and decides which datagrams are lost, repeated or reordered.
#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>

#include "net/lumo_client.h"
#include "node_test_util.h"

namespace {

// Exposes the protected clock and conPool so the tests can reach them.
class TestClient : public LumoClient {
public:
    using LumoClient::clock;
    using LumoClient::conPool;
    using LumoClient::LumoClient;
};

struct ClientSim : ::testing::Test {
    boost::asio::io_context io;
    StepClock clock;
    CaptureWire wire;
    RecordingEmitter heard;
    std::unique_ptr<TestClient> client;
    const UdpEndpoint server = loopback(9876);
    std::uint32_t serverNumber = 0;

    // Runs before each test, and again for each case in ServerEndingTheConnection. It builds a new
    // client on the stepped clock and the capturing wire, with heard as listener. Starting without
    // threads leaves datagrams and ticks to the test, through HandleDatagram and HandleTick.
    void SetUp() override {
        client.reset(new TestClient(io, "Venue A"));
        client->SetLocalClock(clock.fn());
        client->SetWire(&wire);
        client->listener = &heard;
        client->StartWithoutThreads();
    }
    // A datagram of the server, stamped with the server's clock (the local one unless told).
    void deliver(UdpPacket& p, std::int64_t serverAhead = 0) {
        deliverFrom(server, p, serverAhead);
    }
    // Stamps the packet with the stepped clock plus ahead milliseconds, serializes it and hands it
    // to the client as if it came from from. The caller's packet keeps the new stamp.
    void deliverFrom(const UdpEndpoint& from, UdpPacket& p, std::int64_t ahead = 0) {
        NetTime t = clock.now;
        add_ms(t, ahead);
        p.sent = t;
        const Bytes d = datagram_of(p);
        client->HandleDatagram(d.data(), d.size(), from);
    }
    // The server's acknowledgement of a datagram the client sent.
    void ack(const Sent& s) {
        // The copy gets the ACK flag and carries the original's sent stamp as orig, as the server
        // would echo it. The recorded original stays unchanged.
        PacketSlot copy;
        ASSERT_TRUE(PacketReader::Copy(s.p(), copy));
        copy->flags |= PACKET_FLAG_ACK;
        copy->orig = s.p().sent;
        deliver(*copy.get());
    }
    // The clock advances first, so the client's tick sees the new time.
    void tick(std::int64_t ms) {
        clock.advance(ms);
        client->HandleTick();
    }
    // wire.take drains every recorded datagram, so this call drops datagrams of other types for
    // good.
    std::vector<Sent> sentOfType(int type) {
        std::vector<Sent> out;
        for (const Sent& s : wire.take())
            if (s.type() == type) out.push_back(s);
        return out;
    }
    // Sends the Hi, acknowledges it and expects states 1 then 2. Because the listener is drained
    // at the end, tests start from a connected client with an empty event list.
    void connect() {
        ASSERT_TRUE(client->connectToEndpoint(server, "{2}desk", "pw"));
        std::vector<Sent> hi = sentOfType(PT_HI);
        ASSERT_EQ(hi.size(), 1u);
        ack(hi[0]);
        ASSERT_EQ(heard.take(), (std::vector<std::string>{"state 1", "state 2"}));
    }
};

TEST_F(ClientSim, HiIsResentUntilAcknowledgedThenConnected) {
    ASSERT_TRUE(client->connectToEndpoint(server, "{2}desk", "pw"));
    EXPECT_EQ(heard.take(), std::vector<std::string>{"state 1"});
    std::vector<Sent> hi = sentOfType(PT_HI);
    ASSERT_EQ(hi.size(), 1u);
    auto& first = static_cast<UdpPacketHi&>(hi[0].p());
    EXPECT_EQ(first.number, 0u);
    EXPECT_EQ(first.clientId, "Venue A");
    EXPECT_EQ(first.loginName, "{2}desk");
    EXPECT_EQ(first.loginPwd, "pw");
    EXPECT_EQ(hi[0].to, server);
    // Lost: resent every 1000 ms with the same number.
    tick(750);
    EXPECT_TRUE(sentOfType(PT_HI).empty());
    // After 750 ms nothing is sent. Another 250 ms makes 1000, and the Hi goes again with number
    // 0.
    tick(250);
    std::vector<Sent> again = sentOfType(PT_HI);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].p().number, 0u);
    EXPECT_EQ(client->CurrentState(), CON_CONNECTING);
    // The acknowledgement of the first sending arrives late, then twice more.
    ack(hi[0]);
    ack(again[0]);
    ack(hi[0]);
    // Three echoes of the same number report connected just once.
    EXPECT_EQ(heard.take(), std::vector<std::string>{"state 2"});
    EXPECT_EQ(client->CurrentState(), CON_CONNECTED);
    // Two more intervals go by without any Hi.
    tick(1000);
    tick(1000);
    EXPECT_TRUE(sentOfType(PT_HI).empty()) << "an acknowledged Hi is not resent";
}

TEST_F(ClientSim, OnlyTheEchoOfOurHiConnects) {
    ASSERT_TRUE(client->connectToEndpoint(server, "desk", "pw"));
    heard.take();
    std::vector<Sent> hi = sentOfType(PT_HI);
    ASSERT_EQ(hi.size(), 1u);
    UdpPacketHi forged(5, "x", "y", "z");  // a number never sent
    forged.flags = PACKET_FLAG_ACK;
    deliver(forged);
    // An echo of a number never sent neither connects nor stops the resends.
    EXPECT_TRUE(heard.take().empty());
    EXPECT_EQ(client->CurrentState(), CON_CONNECTING);
    tick(1000);
    EXPECT_EQ(sentOfType(PT_HI).size(), 1u) << "resends go on";
}

TEST_F(ClientSim, ServerShowsArriveOnceInOrderWhateverTheNetworkDoes) {
    connect();
    struct Step {
        std::uint32_t number;
        int sub;
        const char* heard;
    };
    // Numbers as the server sent them, in the order the network delivers them.
    const Step steps[] = {
        {1, 11, "show 11 b"},               // 0 is late
        {0, 10, ""},                        // older than 1: acknowledged, not shown
        {2, 12, "show 12 c"}, {2, 12, ""},  // repeated
        {4, -2, "show -2 "},                // 3 lost for good
        {3, 13, ""},
    };
    const char* texts[] = {"a", "b", "c", "d", ""};
    // Only a number above the highest seen is shown: 0 after 1, and 3 after 4, are acknowledged
    // but not shown. texts[4] is empty, hence "show -2 " with its trailing space.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.number);
        UdpPacketShow show(s.number, s.sub, texts[s.number]);
        deliver(show);
        std::vector<std::string> got = heard.take();
        if (*s.heard)
            EXPECT_EQ(got, std::vector<std::string>{s.heard});
        else
            EXPECT_TRUE(got.empty());
        std::vector<Sent> acks = sentOfType(PT_SHOW);
        ASSERT_EQ(acks.size(), 1u) << "every Show is acknowledged, new or not";
        EXPECT_TRUE(acks[0].p().IsAck());
        EXPECT_EQ(acks[0].p().number, s.number);
    }
}

TEST_F(ClientSim, OwnShowsAreNumberedResentAndReplaced) {
    connect();
    UdpPacketPerms perms(0, 15);
    // The server's permission packet comes before the client's own Shows and is reported as "perms
    // 15".
    deliver(perms);
    EXPECT_EQ(heard.take(), std::vector<std::string>{"perms 15"});
    // Drops the acknowledgement of the permission packet.
    wire.take();
    ASSERT_TRUE(client->SendShow(0, "first"));
    std::vector<Sent> first = sentOfType(PT_SHOW);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].p().number, 0u);
    // Lost; resent after 1000 ms.
    tick(1000);
    std::vector<Sent> resent = sentOfType(PT_SHOW);
    ASSERT_EQ(resent.size(), 1u);
    EXPECT_EQ(static_cast<UdpPacketShow&>(resent[0].p()).text, "first");
    // A newer Show replaces it: only the newest is resent.
    ASSERT_TRUE(client->SendShow(-2, ""));
    std::vector<Sent> second = sentOfType(PT_SHOW);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].p().number, 1u);
    tick(1000);
    resent = sentOfType(PT_SHOW);
    ASSERT_EQ(resent.size(), 1u);
    EXPECT_EQ(resent[0].p().number, 1u);
    ack(first[0]);  // a stale acknowledgement changes nothing
    tick(1000);
    // The stale acknowledgement left number 1 queued, so it is resent again.
    EXPECT_EQ(sentOfType(PT_SHOW).size(), 1u);
    // The acknowledgement of number 1 stops resending for the next two intervals.
    ack(resent[0]);
    tick(1000);
    tick(1000);
    EXPECT_TRUE(sentOfType(PT_SHOW).empty());
    EXPECT_TRUE(heard.take().empty()) << "acknowledgements are reported to nobody";
}

TEST_F(ClientSim, NothingIsSentWhileNotConnected) {
    struct Case {
        const char* what;
        std::function<bool()> send;
        const char* log;
    };
    PlayerState state;
    const Case cases[] = {
        {"show", [&] { return client->SendShow(1, "x"); },
         "Asked to send Show message but not connected."},
        {"play", [&] { return client->SendPlayerState(state); },
         "Asked to send Play message but not connected."},
        {"subs", [&] { return client->SendSubtitles("1\n"); },
         "Asked to send Subtitles but not connected."},
    };
    // Each send is tried while disconnected and then again while still connecting. Every one must
    // return false, log its message and leave the wire empty.
    for (int phase = 0; phase < 2; ++phase) {
        if (phase == 1) {  // connecting is not connected either
            ASSERT_TRUE(client->connectToEndpoint(server, "desk", "pw"));
            // Drops the Hi the connect sent.
            wire.take();
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            bool ok = true;
            const std::string log = captured_log([&] { ok = c.send(); });
            EXPECT_FALSE(ok);
            EXPECT_NE(log.find(c.log), std::string::npos) << log;
            EXPECT_TRUE(wire.take().empty());
        }
    }
}

TEST_F(ClientSim, PlayerStatesTravelInNetworkTime) {
    connect();
    // The clock's offset is changed only between the client's lock and unlock.
    client->lock();
    client->clock.offset = 5000;  // the network runs 5 s ahead of this machine
    client->unlock();
    wire.take();
    PlayerState mine(12.5, 0.5, 1.25);
    mine.stamp = clock.now;
    mine.playing = true;
    mine.shown = 3;
    mine.cursor = 4;
    ASSERT_TRUE(client->SendPlayerState(mine));
    std::vector<Sent> out = sentOfType(PT_PLAY);
    ASSERT_EQ(out.size(), 1u);
    auto& sent = static_cast<UdpPacketPlay&>(out[0].p());
    // Expected stamp: local now plus the 5000 ms offset.
    NetTime net = clock.now;
    add_ms(net, 5000);
    EXPECT_EQ(sent.startTimestamp, net);
    EXPECT_EQ(sent.startTimecode, 12.5);
    EXPECT_EQ(sent.delay, 0.5);
    EXPECT_EQ(sent.speed, 1.25);
    EXPECT_TRUE(sent.isPlaying);
    EXPECT_EQ(sent.shownSub, 3);
    EXPECT_EQ(sent.nextSub, 4);

    // Received: stamped start back into the local clock; an unset one stays unset.
    UdpPacketPlay theirs(0);
    theirs.startTimestamp = net;
    theirs.isPlaying = true;
    theirs.shownSub = 7;
    theirs.nextSub = 8;
    // theirs is stamped net, which is local time plus 5000 ms, so back in local time it equals
    // clock.now.
    deliver(theirs);
    UdpPacketPlay unset(1);
    deliver(unset);
    deliver(unset);  // repeated: not reported again
    EXPECT_EQ(heard.take(), (std::vector<std::string>{"play 7 8 playing", "play -1 -1 still"}));
    ASSERT_EQ(heard.states.size(), 2u);
    EXPECT_EQ(heard.states[0].stamp, clock.now);
    // An unset stamp stays invalid, and the speed the packet never set is reported as 1.0.
    EXPECT_FALSE(is_valid_time(heard.states[1].stamp));
    EXPECT_EQ(heard.states[1].speed, 1.0);
}

TEST_F(ClientSim, DisconnectWhileConnectingEndsAtOnceWithoutBye) {
    ASSERT_TRUE(client->connectToEndpoint(server, "desk", "pw"));
    wire.take();
    heard.take();
    // While only connecting, the connection is dropped at once: state 0, no Bye, and no connection
    // left.
    ASSERT_TRUE(client->Disconnect());
    EXPECT_EQ(heard.take(), std::vector<std::string>{"state 0"});
    EXPECT_TRUE(wire.take().empty());
    EXPECT_EQ(client->ConCount(), 0u);
    ASSERT_TRUE(client->Disconnect());  // already disconnected: nothing more
    EXPECT_TRUE(heard.take().empty());
}

TEST_F(ClientSim, GracefulDisconnectWaitsForTheByeAcknowledgement) {
    connect();
    wire.take();
    // A connected client goes to state 3 and sends Bye number 1. Only the acknowledgement of that
    // Bye brings state 0 and removes the connection.
    ASSERT_TRUE(client->Disconnect());
    EXPECT_EQ(heard.take(), std::vector<std::string>{"state 3"});
    std::vector<Sent> bye = sentOfType(PT_BYE);
    ASSERT_EQ(bye.size(), 1u);
    EXPECT_EQ(bye[0].p().number, 1u) << "after the Hi's 0";
    // The unacknowledged Bye is resent after 1000 ms.
    tick(1000);
    std::vector<Sent> again = sentOfType(PT_BYE);
    ASSERT_EQ(again.size(), 1u);
    ack(again[0]);
    EXPECT_EQ(heard.take(), std::vector<std::string>{"state 0"});
    EXPECT_EQ(client->ConCount(), 0u);
    EXPECT_EQ(client->CurrentState(), CON_DISCONNECTED);
}

TEST_F(ClientSim, ServerEndingTheConnection) {
    struct Case {
        const char* what;
        std::function<void(ClientSim&)> act;
        int byeAcks;
        const char* log;
    };
    // A Hi from the server gets no Bye acknowledgement, its Bye gets exactly one, and silence gets
    // none. Every case must end in state 0 with no connection left.
    const Case cases[] = {
        {"hi from server",
         [](ClientSim& s) {
             UdpPacketHi hi(0, "srv", "", "");
             s.deliver(hi);
         },
         0, "Received a Hi! from this con(nection): Con: id=1,name=\"server\""},
        {"bye from server",
         [](ClientSim& s) {
             UdpPacketBye bye(0);
             s.deliver(bye);
         },
         1, ""},
        {"silence",
         [](ClientSim& s) {
             // 60 ticks of 250 ms plus 1 ms come to 15001 ms without a datagram from the server,
             // which the test expects to end the connection.
             for (int i = 0; i < 60; ++i) s.tick(250);
             s.tick(1);
         },
         0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp replaces the client, so each case starts from a new one. The clock, wire and
        // listener carry over, which is why they are drained.
        SetUp();
        connect();
        wire.take();
        const std::string log = captured_log([&] { c.act(*this); });
        EXPECT_EQ(heard.take(), std::vector<std::string>{"state 0"});
        EXPECT_EQ(client->ConCount(), 0u);
        int byeAcks = 0;
        // Counts Bye acknowledgements among everything sent during the case.
        for (const Sent& s : wire.take()) byeAcks += s.type() == PT_BYE && s.p().IsAck();
        EXPECT_EQ(byeAcks, c.byeAcks);
        if (*c.log) {
            EXPECT_NE(log.find(c.log), std::string::npos) << log;
        }
    }
}

TEST_F(ClientSim, ByeAcknowledgementWhileConnectedIsIgnored) {
    connect();
    UdpPacketBye bye(1);
    bye.flags = PACKET_FLAG_ACK;
    // The client never sent a Bye, so this acknowledgement is logged and ignored, and the
    // connection stays up.
    const std::string log = captured_log([&] { deliver(bye); });
    EXPECT_NE(
        log.find(
            "A connection acknowledged my bye, even thou it isn't disconnecting! Ignoring it."),
        std::string::npos);
    EXPECT_TRUE(heard.take().empty());
    EXPECT_EQ(client->CurrentState(), CON_CONNECTED);
}

TEST_F(ClientSim, ReconnectingStartsAFreshConnection) {
    connect();
    // Two Shows raise the numbers on the first connection. Connecting again replaces that
    // connection, and the next Show goes out with number 0.
    ASSERT_TRUE(client->SendShow(1, "a"));
    ASSERT_TRUE(client->SendShow(2, "b"));
    wire.take();
    connect();  // a new connection to the same server
    // There is one connection, not two.
    EXPECT_EQ(client->ConCount(), 1u);
    ASSERT_TRUE(client->SendShow(3, "c"));
    std::vector<Sent> show = sentOfType(PT_SHOW);
    ASSERT_EQ(show.size(), 1u);
    EXPECT_EQ(show[0].p().number, 0u) << "numbers start again on every connection";
}

// Resolution runs on an I/O service; the test runs it itself, bounded.
struct Resolved {
    int calls = 0;
    bool ok = false;
    UdpEndpoint endpoint;
    // The callback handed to ResolveToUdp, with the Resolved as data. It counts calls and keeps
    // the last outcome.
    static void fn(const UdpEndpoint& e, bool ok, void* data) {
        auto* r = static_cast<Resolved*>(data);
        ++r->calls;
        r->ok = ok;
        r->endpoint = e;
    }
};

TEST(ResolverTest, ServerTexts) {
    struct Case {
        const char* text;
        bool starts;
        const char* endpoint;
        const char* log;
    };
    // A host without a port gets 9876, and a bracketed IPv6 address keeps its port. An empty text
    // is refused at once, with a log line and no callback.
    const Case cases[] = {
        {"127.0.0.1", true, "127.0.0.1:9876", ""},
        {"127.0.0.1:5000", true, "127.0.0.1:5000", ""},
        {"[::1]:5001", true, "[::1]:5001", ""},
        {"localhost:5002", true, "127.0.0.1:5002", ""},  // IPv4 first, for the IPv4 socket
        {"", false, "", "This doesn't look like a valid address: \"\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        boost::asio::io_context io;
        DNSResolver resolver(io);
        Resolved r;
        bool started = false;
        const std::string log =
            captured_log([&] { started = resolver.ResolveToUdp(c.text, &Resolved::fn, &r); });
        EXPECT_EQ(started, c.starts);
        if (*c.log) {
            EXPECT_NE(log.find(c.log), std::string::npos) << log;
        }
        // The test runs the I/O service itself, for at most five seconds, so the resolution can
        // complete.
        io.run_for(std::chrono::seconds(5));
        if (!c.starts) {
            EXPECT_EQ(r.calls, 0);
            continue;
        }
        ASSERT_EQ(r.calls, 1);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(endpoint_to_text(r.endpoint), c.endpoint);
    }
    boost::asio::io_context io;
    DNSResolver resolver(io);
    const std::string log =
        captured_log([&] { EXPECT_FALSE(resolver.ResolveToUdp("127.0.0.1", nullptr, nullptr)); });
    EXPECT_NE(log.find("_resolvedFn == NULL."), std::string::npos);
}

TEST(ResolverTest, ACompletionAfterTheResolverWentDoesNothing) {
    boost::asio::io_context io;
    Resolved r;
    {
        // The resolver goes out of scope before the service runs, so the completion must not call
        // back into r.
        DNSResolver resolver(io);
        ASSERT_TRUE(resolver.ResolveToUdp("127.0.0.1:1", &Resolved::fn, &r));
    }
    io.run_for(std::chrono::seconds(5));
    EXPECT_EQ(r.calls, 0);
}

TEST_F(ClientSim, AFailedResolutionReportsDisconnected) {
    // Called the way the resolver would call it, with the client as data. Failure reports state 0;
    // success reports state 1 and sends the Hi.
    LumoClient::OnServerResolved(UdpEndpoint(), false, client.get());
    EXPECT_EQ(heard.take(), std::vector<std::string>{"state 0"});
    LumoClient::OnServerResolved(server, true, client.get());
    EXPECT_EQ(heard.take(), std::vector<std::string>{"state 1"});
    EXPECT_EQ(sentOfType(PT_HI).size(), 1u);
}

// A whole file, header and pieces, from the server and from a stranger: only the server's
// replaces the document.
TEST_F(ClientSim, OnlyTheServerCanSendAFile) {
    connect();
    const UdpEndpoint stranger = loopback(4444);
    struct Case {
        const char* name;
        const UdpEndpoint* from;
        bool taken;
    } cases[] = {{"stranger", &stranger, false}, {"server", &server, true}};
    // Each case uses a new transfer id, 41 then 42, so the server's transfer does not meet the
    // stranger's.
    std::uint32_t id = 41;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wire.take();
        // Twelve characters plus the terminating nul make 13 bytes; the reported text is the first
        // 12.
        const std::string file("1\nnot yours\n", 13);
        UdpPacketFileHeader header(id, 1, static_cast<std::int32_t>(file.size()), 0);
        NetChunk chunk;
        // The chunk borrows file's bytes, so file must outlive piece, which it does within the
        // loop body.
        chunk.SetBorrowed(reinterpret_cast<const std::uint8_t*>(file.data()),
                          static_cast<std::uint32_t>(file.size()));
        UdpPacketFileBody piece(id, &chunk, 0);
        const std::string log = captured_log([&] {
            deliverFrom(*c.from, header);
            deliverFrom(*c.from, piece);
        });
        const std::vector<std::string> heard_now = heard.take();
        std::vector<Sent> answers;
        for (const Sent& s : wire.take())
            if (s.type() == PT_FILE_HEADER || s.type() == PT_FILE_BODY) answers.push_back(s);
        // From the server, the file is reported as subtitles and both header and piece are
        // acknowledged. From the stranger, nothing is reported or sent, and each refusal is
        // logged.
        if (c.taken) {
            EXPECT_EQ(heard_now, std::vector<std::string>{"subtitles " + file.substr(0, 12)});
            EXPECT_EQ(answers.size(), 2u) << "header and piece acknowledged";
        } else {
            EXPECT_TRUE(heard_now.empty());
            EXPECT_TRUE(answers.empty()) << "nothing goes back to a stranger";
            EXPECT_NE(log.find("(ClientCon::OnFileHeader) This packet cannot come from a "
                               "connection (Con: id="),
                      std::string::npos)
                << log;
            EXPECT_NE(log.find("(ClientCon::OnFileBody) This packet cannot come from"),
                      std::string::npos)
                << log;
        }
        ++id;
    }
}

// What a stranger sends at will is refused in a few log lines: for each kind, the first five
// of a second with their own text, then one line with the count of the rest once the second
// is over (on the node's clock, told by its timer).
TEST_F(ClientSim, AStrangersRefusalsAreLoggedAFewASecond) {
    const UdpEndpoint stranger = loopback(4444);
    UdpPacketFileHeader header(7, 1, 10, 0);
    UdpPacketPlay play;
    play.number = 1;
    UdpPacketBye bye(1);
    struct Case {
        const char* name;
        Bytes datagram;
        std::string label;
        std::string text;  // the beginning of each line's message
    } cases[] = {
        {"all zero", repeat(0, 20), "PacketReader::Read", "CANNOT READ packet type = 0!\n"},
        {"file header", datagram_of(header), "ClientCon::OnFileHeader",
         "This packet cannot come from a connection (Con: id=2,<no user>"},
        {"play", datagram_of(play), "GenConVar<class OTOPQueue<class UdpPacketPlay> >::Receive",
         "This packet cannot come from a connection (Con: id=2,<no user>"},
        {"bye", datagram_of(bye), "GenConVar<class MTOPQueue>::Receive",
         "This packet cannot come from a connection (Con: id=2,<no user>"},
    };
    // The datagrams are built before connect(); the expected log texts name the stranger's
    // connection as id=2.
    connect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string line = "(" + c.label + ") " + c.text;
        const std::string count = "(" + c.label + ") (45 more such lines left out)\n";
        // Each search starts one byte past the last find, so every line is counted once.
        auto lines_in = [](const std::string& log, const std::string& what) {
            int n = 0;
            for (std::size_t at = log.find(what); at != std::string::npos;
                 at = log.find(what, at + 1))
                ++n;
            return n;
        };
        std::string log = captured_log([&] {
            // 50 datagrams within one second: 5 are logged with their own text and the other 45
            // are counted, so the log holds exactly 5 lines.
            for (int i = 0; i < 50; ++i)
                client->HandleDatagram(c.datagram.data(), c.datagram.size(), stranger);
        });
        EXPECT_EQ(lines_in(log, line), 5) << log;
        EXPECT_EQ(lines_in(log, "\n"), 5) << log;
        // 999 ms do not finish the second. The 1 ms after them does, and the "45 more" line comes
        // out once.
        log = captured_log([&] { tick(999); });
        EXPECT_EQ(lines_in(log, "left out"), 0) << log;
        log = captured_log([&] { tick(1); });
        EXPECT_EQ(lines_in(log, count), 1) << log;
        // The next second starts afresh, and the count is not told twice.
        log = captured_log([&] {
            client->HandleDatagram(c.datagram.data(), c.datagram.size(), stranger);
            tick(1000);
        });
        EXPECT_EQ(lines_in(log, line), 1) << log;
        EXPECT_EQ(lines_in(log, "\n"), 1) << log;
        EXPECT_TRUE(heard.take().empty());
    }
    EXPECT_EQ(client->CurrentState(), CON_CONNECTED);
}

// Datagrams from ever new endpoints cost a connection each only up to the node's limit; past it
// they are refused in a few log lines, and the server's connection goes on.
TEST_F(ClientSim, EndpointsWithoutEndAreRefusedPastTheConnectionLimit) {
    connect();
    const std::string log = captured_log([&] {
        // 2000 new endpoints, ports 20000 to 21999, each send a Touch. The connection count must
        // stop at NODE_CON_LIMIT and the log must stay within 20 lines.
        for (int port = 20000; port < 22000; ++port) {
            UdpPacketTouch touch(1);
            deliverFrom(loopback(static_cast<unsigned short>(port)), touch);
        }
    });
    EXPECT_EQ(client->ConCount(), NODE_CON_LIMIT);
    const std::string line = "Too many con(nection)s: datagrams from new endpoints are refused.\n";
    EXPECT_NE(log.find(line), std::string::npos) << log.substr(0, 2000);
    std::size_t lines = 0;
    for (char c : log) lines += c == '\n';
    EXPECT_LE(lines, 20u) << log.substr(0, 2000);
    // The strangers' connections die of silence; then new endpoints are taken again.
    captured_log([&] {
        // Each second the server's Touch keeps its connection alive, while the silent strangers'
        // connections die once CON_SILENCE_DEATH_MS has passed.
        for (std::int64_t ms = 0; ms <= CON_SILENCE_DEATH_MS + 1000; ms += 1000) {
            tick(1000);
            UdpPacketTouch alive(2);
            deliver(alive);
        }
    });
    EXPECT_EQ(client->CurrentState(), CON_CONNECTED);
    EXPECT_LT(client->ConCount(), NODE_CON_LIMIT);
}

// The network clock follows the server; a stranger's acknowledgements, however stamped,
// never move it (its second datagram finds its connection existing).
TEST_F(ClientSim, OnlyTheServersAcknowledgementsMoveTheClock) {
    connect();
    const std::int64_t before = client->ClockOffset();
    const UdpEndpoint stranger = loopback(4444);
    // Three acknowledgements come from the stranger, stamped 60000 ms ahead. From the second on
    // they find its connection already there, and still none moves the offset.
    for (int i = 0; i < 3; ++i) {
        UdpPacketTouch touch(7 + i);
        touch.flags = PACKET_FLAG_ACK;
        touch.orig = clock.now;
        captured_log([&] { deliverFrom(stranger, touch, 60000); });
    }
    EXPECT_EQ(client->ClockOffset(), before);
    UdpPacketTouch touch(1);
    touch.flags = PACKET_FLAG_ACK;
    touch.orig = clock.now;
    // The same acknowledgement from the server moves the offset by the full 60000 ms.
    deliver(touch, 60000);
    EXPECT_EQ(client->ClockOffset(), before + 60000);
}

// A Show text too long for one datagram goes out cut at a character boundary, logged once;
// its resends carry the same cut text and stop at the acknowledgement.
TEST_F(ClientSim, OverlongShowIsCutToFitOneDatagram) {
    connect();
    // As in OwnShowsAreNumberedResentAndReplaced, the permission packet comes first.
    UdpPacketPerms perms(0, 15);
    deliver(perms);
    heard.take();
    std::string e2, e3 = "ab";
    // e2 is 300 two-byte characters, 600 bytes. e3 is "ab" plus 200 three-byte characters, 602
    // bytes.
    for (int i = 0; i < 300; ++i) e2 += "\xC3\xA9";      // two-byte characters
    for (int i = 0; i < 200; ++i) e3 += "\xE2\x82\xAC";  // three-byte, after two bytes
    // 487 bytes fit, so 488 is cut to 487. e2 is cut to 486 (243 characters), because 487 would
    // split a character. e3 is cut to 2 + 3 × 161 = 485, because the next character would end at
    // 488.
    struct Case {
        const char* name;
        std::string text;
        std::size_t sent;
    } cases[] = {
        {"fits exactly", std::string(487, 'a'), 487},
        {"one byte too many", std::string(488, 'a'), 487},
        {"two-byte characters", e2, 486},
        {"three-byte characters", e3, 485},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wire.take();
        bool handed = false;
        std::string log = captured_log([&] { handed = client->SendShow(5, c.text); });
        EXPECT_TRUE(handed);
        std::vector<Sent> shows = sentOfType(PT_SHOW);
        ASSERT_EQ(shows.size(), 1u);
        // Besides the text each Show datagram takes 20 + 4 + 1 bytes, so 487 text bytes give 512.
        EXPECT_EQ(shows[0].bytes.size(), 20u + 4 + c.sent + 1);
        EXPECT_EQ(static_cast<UdpPacketShow&>(shows[0].p()).text, c.text.substr(0, c.sent));
        const std::string line = "(ClientVarShow::SendShow) Show text of " +
                                 std::to_string(c.text.size()) + " bytes cut to " +
                                 std::to_string(c.sent) + " bytes to fit one datagram.\n";
        // The cut is logged only when text was lost.
        EXPECT_EQ(log.find(line) != std::string::npos, c.sent < c.text.size()) << log;
        log = captured_log([&] { tick(1000); });
        std::vector<Sent> resent = sentOfType(PT_SHOW);
        ASSERT_EQ(resent.size(), 1u);
        EXPECT_EQ(resent[0].bytes.size(), shows[0].bytes.size());
        EXPECT_EQ(log.find("cut to"), std::string::npos) << "logged once: " << log;
        // Acknowledging the resend ends the resends.
        ack(resent[0]);
        tick(1000);
        EXPECT_TRUE(sentOfType(PT_SHOW).empty());
    }
}

TEST_F(ClientSim, SubtitlesGoOutWithTheirTerminatingNul) {
    connect();
    wire.take();
    // "1\nabc\n" has 6 characters; with its nul the header says 7.
    ASSERT_TRUE(client->SendSubtitles("1\nabc\n"));
    std::vector<Sent> header = sentOfType(PT_FILE_HEADER);
    ASSERT_EQ(header.size(), 1u);
    EXPECT_EQ(static_cast<UdpPacketFileHeader&>(header[0].p()).length, 7);
    // The header check drained the wire, so the piece found here went out only after the header's
    // acknowledgement.
    ack(header[0]);
    std::vector<Sent> pieces = sentOfType(PT_FILE_BODY);
    ASSERT_EQ(pieces.size(), 1u);
    const auto& piece = static_cast<UdpPacketFileBody&>(pieces[0].p());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(piece.data.data), piece.data.length),
              std::string("1\nabc\n", 7));
    // 500000 bytes plus the nul make the 500001 in the failure message.
    const std::string log =
        captured_log([&] { EXPECT_FALSE(client->SendSubtitles(std::string(500000, 'x'))); });
    EXPECT_NE(log.find("FAILED to send 500001 bytes"), std::string::npos);
}

}  // namespace
