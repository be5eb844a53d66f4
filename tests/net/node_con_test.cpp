// Connections and users: liveness and keep-alive on a stepped clock, the Touch echo, the
// dispatch by type, state changes, the texts, and what the client's connection passes on.
#include <gtest/gtest.h>

#include <memory>

#include "net/node_con.h"
#include "net/node_user_pool.h"
#include "node_test_util.h"

namespace {

// Counts DoChores calls before running the base version, so a test can tell whether a Tick reached
// the chores.
class CountingCon : public ClientCon {
public:
    using ClientCon::ClientCon;
    void DoChores(const NetTime& now) override {
        ++chores;
        ClientCon::DoChores(now);
    }
    int chores = 0;
};

// The link supplies the stepped clock, the wire that records sent datagrams, and the listener that
// records reports. connect() skips the handshake by setting the user and state directly.
struct ConFixture : ::testing::Test {
    FakeLink link;
    NodeUser server{"server", "", 15};
    std::unique_ptr<CountingCon> con;

    // Calling SetUp again inside a test replaces the connection but keeps the same link, so the
    // clock is not rewound.
    void SetUp() override { con.reset(new CountingCon(loopback(9876), &link, 1)); }
    void connect() {
        con->user = &server;
        con->state = CON_CONNECTED;
    }
    void receive(UdpPacket& packet) { receive_on(*con, packet); }
};

// Names must match exactly: case and trailing spaces count. A duplicate is refused with null and
// logged using the existing entry (perms 3, not 9), with the password always shown as "...". Perms
// print in hex, so 0xF is "f".
TEST(NodeUserPoolTest, NamesAreUniqueAndExactAndPasswordsNeverShown) {
    NodeUserPool pool;
    ASSERT_NE(pool.AddUser(NodeUser{"desk", "Secret1", 3}), nullptr);
    std::string log = captured_log([&] {
        EXPECT_EQ(pool.AddUser(NodeUser{"desk", "other", 9}), nullptr);
    });
    EXPECT_NE(log.find("User already exists: NodeUser: name: desk,perms: 3,pwd: \"...\""),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("Secret1"), std::string::npos);
    EXPECT_EQ(pool.size(), 1u);
    EXPECT_EQ(pool.FindUser("desk")->perms, 3u);
    EXPECT_EQ(pool.FindUser("Desk"), nullptr);
    EXPECT_EQ(pool.FindUser("desk "), nullptr);
    for (const char* pwd : {"", "x", "long password with \"quotes\""}) {
        std::string out;
        NodeUser{"u", pwd, 0xF}.ToString(out, "; ");
        EXPECT_EQ(out, "NodeUser: name: u; perms: f; pwd: \"...\"");
    }
}

// Silence (ms since the last datagram) against what one tick does.
TEST_F(ConFixture, KeepAliveAndDeathBySilence) {
    // Silence in ms, whether one Touch must go out, and whether the connection must be dead. More
    // than 5000 ms of silence sends a Touch; more than 15000 ms kills without one.
    struct Case {
        std::int64_t silent;
        bool touch;
        bool dead;
    };
    const Case cases[] = {{4999, false, false},
                          {5000, false, false},
                          {5001, true, false},
                          {15000, true, false},
                          {15001, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.silent);
        // A new connection per case, so each silence is counted afresh and never adds to the last
        // case's.
        SetUp();
        connect();
        link.wire.take();
        link.clock.advance(c.silent);
        con->Tick(link.clock.now);
        std::vector<Sent> sent = link.wire.take();
        int touches = 0;
        for (const Sent& s : sent) touches += s.type() == PT_TOUCH;
        EXPECT_EQ(touches, c.touch ? 1 : 0);
        EXPECT_EQ(con->alive, !c.dead);
        // Death by silence stops the tick before any chores and reports state 0 to the listener.
        if (c.dead) {
            EXPECT_EQ(con->deathReason, DEATH_SILENCE);
            EXPECT_EQ(con->chores, 0) << "a dead connection does no chores";
            EXPECT_EQ(link.listener.take(), std::vector<std::string>{"state 0"});
        }
    }
}

// Touches are not acknowledgements and are numbered from 1. A new one needs more than 2000 ms
// since the last: with ticks 250 ms apart, they go out at 5001, 7251 (2250 later; 7001 would be
// only 2000) and 9501. The last tick, at 10751, is too soon for a fourth.
TEST_F(ConFixture, TouchesAreNumberedAndSpacedByMoreThanTwoSeconds) {
    connect();
    link.clock.advance(5001);
    std::vector<std::uint32_t> numbers;
    for (int tick = 0; tick < 24; ++tick) {  // 6 s of ticks, 250 ms apart
        con->Tick(link.clock.now);
        for (const Sent& s : link.wire.take())
            if (s.type() == PT_TOUCH) {
                numbers.push_back(s.p().number);
                EXPECT_FALSE(s.p().IsAck());
            }
        link.clock.advance(250);
    }
    // At 5001, then 2250 ms later (more than 2000), and again.
    EXPECT_EQ(numbers, (std::vector<std::uint32_t>{1, 2, 3}));
}

// Each Tick follows 6000 ms of silence, past the 5000 ms mark. Still no Touch goes out, whether
// there is no user or the state is only connecting.
TEST_F(ConFixture, NoTouchWithoutUserOrWhenNotConnected) {
    con->state = CON_CONNECTED;  // no user
    link.clock.advance(6000);
    con->Tick(link.clock.now);
    SetUp();
    con->user = &server;
    con->state = CON_CONNECTING;
    link.clock.advance(6000);
    con->Tick(link.clock.now);
    for (const Sent& s : link.wire.take()) EXPECT_NE(s.type(), PT_TOUCH);
}

// Only while connected is a Touch answered. The answer has the ACK flag, the same number, the
// peer's sent stamp in orig, and the local now in sent.
TEST_F(ConFixture, TouchEchoOnlyWhileConnected) {
    UdpPacketTouch touch(41);
    touch.sent = ms_to_time(5000);
    for (int state : {CON_CONNECTING, CON_CONNECTED, CON_DISCONNECTING}) {
        SCOPED_TRACE(state);
        con->user = &server;
        con->state = state;
        receive(touch);
        std::vector<Sent> sent = link.wire.take();
        if (state != CON_CONNECTED) {
            EXPECT_TRUE(sent.empty());
            continue;
        }
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].type(), PT_TOUCH);
        EXPECT_TRUE(sent[0].p().IsAck());
        EXPECT_EQ(sent[0].p().number, 41u);
        EXPECT_EQ(sent[0].p().orig, ms_to_time(5000)) << "the peer's stamp moves to orig";
        EXPECT_EQ(sent[0].p().sent, link.clock.now);
    }
    // An acknowledged Touch (the answer to ours) is not echoed.
    UdpPacketTouch answer(3);
    answer.flags = PACKET_FLAG_ACK;
    receive(answer);
    EXPECT_TRUE(link.wire.take().empty());
}

TEST_F(ConFixture, EveryKnownTypeRefreshesLiveness) {
    connect();
    // The Load is built from a Perms datagram. Its type byte is overwritten, and the header is
    // then written again with PT_LOAD before PacketReader parses it.
    PacketSlot load;
    UdpPacketPerms perms(0, 15);
    const Bytes permsBytes = datagram_of(perms);
    Bytes loadBytes = permsBytes;
    loadBytes[16] = PT_LOAD;  // same layout: one u32
    {
        UdpPacketHeader h(0, PT_LOAD, "Load", 0);
        h.SerializeHeader(loadBytes.data());
    }
    ASSERT_EQ(PacketReader::Read(loadBytes.data(), static_cast<int>(loadBytes.size()), load),
              PT_LOAD);
    // 14000 + 14000 ms would be past the 15000 ms limit. The connection stays alive only because
    // the dispatched Load counted as a received datagram.
    link.clock.advance(14000);
    con->Dispatch(*load.get());
    link.clock.advance(14000);
    con->Tick(link.clock.now);
    EXPECT_TRUE(con->alive) << "the Load refreshed lastReceived and is otherwise ignored";
    EXPECT_TRUE(link.listener.take().empty());
}

// A change to the same state reports nothing. A real change reports the new state once. MarkDead
// reports 0, clears alive, sets the state to disconnected and keeps the reason given.
TEST_F(ConFixture, StateChangesReportOnceAndZeroKills) {
    con->state = CON_CONNECTING;
    con->StateChanged(CON_CONNECTING, CON_CONNECTING);
    EXPECT_TRUE(link.listener.take().empty());
    EXPECT_TRUE(con->alive);
    con->state = CON_CONNECTED;
    con->StateChanged(CON_CONNECTING, CON_CONNECTED);
    EXPECT_EQ(link.listener.take(), std::vector<std::string>{"state 2"});
    con->MarkDead(7);
    EXPECT_EQ(link.listener.take(), std::vector<std::string>{"state 0"});
    EXPECT_FALSE(con->alive);
    EXPECT_EQ(con->deathReason, 7) << "the outermost reason stays";
    EXPECT_EQ(con->state, CON_DISCONNECTED);
}

// NodeCon's short text has the id, "<no user>" and the address. ClientCon's adds its file transfer
// states. The long text with a user quotes the name, prints rights in hex and the venue, and never
// prints the password.
TEST_F(ConFixture, Texts) {
    std::string out;
    con->NodeCon::ToString(out, ",", true);
    EXPECT_EQ(out, "Con: id=1,<no user>,addr=127.0.0.1:9876");
    out.clear();
    con->ToString(out, ",", true);
    EXPECT_EQ(out,
              "Con: id=1,<no user>,addr=127.0.0.1:9876,Subtitles Out: "
              "FileOut:,id=0,role=1,total=0,acked=0,,"
              "Subtitles In: FileIn:,id=0,role=1,total=0,current=0,");
    NodeUser secret{"server", "pw", 15};
    con->user = &secret;
    con->protocolVersion = 2;
    out.clear();
    con->NodeCon::ToString(out, ", ", false);
    EXPECT_EQ(out,
              "Con: id=1, name=\"server\", rights=0xf, addr=127.0.0.1:9876, venue=\"\", "
              "alive=TRUE,ver=2");
}

// Every Show is acknowledged with its own number, even a duplicate or older one. Only a number
// newer than any seen before is reported. -2 with empty text and -1 with free text are passed on
// as they are.
TEST_F(ConFixture, ShowsAndPermsReachTheListenerOncePerNumber) {
    connect();
    struct Step {
        std::uint32_t number;
        int sub;
        const char* text;
        const char* heard;  // "" when nothing is reported
    };
    const Step steps[] = {
        {7, 3, "three", "show 3 three"},
        {7, 3, "three", ""},  // duplicate: acknowledged again, not reported
        {6, 2, "old", ""},    // older: acknowledged, not reported
        {8, -2, "", "show -2 "},
        {9, -1, "free", "show -1 free"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.number);
        UdpPacketShow show(s.number, s.sub, s.text);
        receive(show);
        std::vector<std::string> heard = link.listener.take();
        if (*s.heard)
            EXPECT_EQ(heard, std::vector<std::string>{s.heard});
        else
            EXPECT_TRUE(heard.empty());
        std::vector<Sent> sent = link.wire.take();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_TRUE(sent[0].p().IsAck());
        EXPECT_EQ(sent[0].p().number, s.number);
    }
    // Both Perms packets carry number 0, so the second is a duplicate and is not reported.
    UdpPacketPerms perms(0, 9);
    receive(perms);
    receive(perms);
    EXPECT_EQ(link.listener.take(), std::vector<std::string>{"perms 9"});
}

// Without a user no packet type is reported or acknowledged; each is only logged.
TEST_F(ConFixture, NothingFromAConnectionWithoutUser) {
    con->state = CON_CONNECTED;
    UdpPacketShow show(0, 1, "x");
    UdpPacketPerms perms(0, 1);
    UdpPacketPlay play(0);
    UdpPacketFileHeader header(3, 1, 5, 0);
    std::string log = captured_log([&] {
        receive(show);
        receive(perms);
        receive(play);
        receive(header);
    });
    EXPECT_TRUE(link.listener.take().empty());
    EXPECT_TRUE(link.wire.take().empty()) << "not even acknowledged";
    EXPECT_NE(log.find("without a user!"), std::string::npos);
}

// While connecting, a Tick runs only the Hi/Bye chores: Hi is sent again after 1000 ms while the
// queued Show waits. Once connected, both go out, Hi first.
TEST_F(ConFixture, ChoresOnlyForHiByeUntilConnected) {
    con->user = &server;
    con->state = CON_CONNECTING;
    ASSERT_TRUE(con->hiByeVar.SendHi("venue", "me", "pw"));
    ASSERT_TRUE(con->showVar.SendShow(1, "a"));
    link.wire.take();
    link.clock.advance(1000);
    con->Tick(link.clock.now);
    std::vector<Sent> sent = link.wire.take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type(), PT_HI) << "Hi is resent while connecting, Show waits";
    con->state = CON_CONNECTED;
    link.clock.advance(1000);
    con->Tick(link.clock.now);
    sent = link.wire.take();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].type(), PT_HI);
    EXPECT_EQ(sent[1].type(), PT_SHOW);
}

}  // namespace
