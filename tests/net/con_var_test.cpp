// Connection variables against a small recording connection: intervals, flags, permission
// bits, acknowledgement and resend timing, refusals.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "net/con_var.h"
#include "net_test_util.h"

namespace {

// Offsets are added to 5000000 ms, so small negative offsets such as t_ms(-10), used for the
// peer's stamp, still give a positive time. t_ms(0) is the connection's starting clock.
NetTime t_ms(std::int64_t ms) {
    return ms_to_time(5000000 + ms);
}

// Provides what a variable asks of its connection and keeps a copy of every packet sent.
class RecordingCon : public ConVarConnection {
public:
    // Returns false and records nothing when failSends is set or the packet does not serialize
    // into UDP_MAX_DATAGRAM bytes. Otherwise it appends a copy to sent, so later changes to the
    // caller's packet do not show in the record.
    bool Send(UdpPacket& packet, bool stamp) override {
        // For an acknowledgement the peer's stamp moves into orig before sent is overwritten with
        // now. That is why the tests find the incoming packet's stamp in ack.orig.
        if (packet.IsAck()) packet.orig = packet.sent;
        if (stamp) packet.sent = now;
        // Like the node's pool: a packet that does not fit a datagram does not go out.
        std::uint8_t buf[UDP_MAX_DATAGRAM];
        // failSends is tested first, so a forced failure skips serialization as well.
        if (failSends || SerializePacket(buf, packet) < 0) return false;
        sent.emplace_back(new PacketSlot);
        PacketReader::Copy(packet, *sent.back());
        return true;
    }
    // With hasUser cleared the variable sees no logged-in user, which is the case the refusal
    // tests use.
    const NodeUser* LoggedInUser() const override { return hasUser ? &user : nullptr; }
    // Appends "RecCon", the separator and "test", the text the refusal logs must contain as
    // "(RecCon,test)".
    std::string& ToString(std::string& out, const char* sep, bool) override {
        out += "RecCon";
        out += sep;
        out += "test";
        return out;
    }

    // Only valid after at least one recorded send: sent must not be empty.
    const UdpPacket& last() const { return *sent.back()->get(); }

    NetTime now = t_ms(0);
    bool hasUser = true;
    bool failSends = false;
    // Permission value 15. Tests that need fewer bits replace this user.
    NodeUser user{"server", "", 15};
    std::vector<std::unique_ptr<PacketSlot>> sent;
};

// Records what reaches the hook.
class HookedShow : public ClientVarShow {
public:
    using ClientVarShow::ClientVarShow;
    // Keeps the number of each packet passed on, along with the latest result and user. A test can
    // then compare what reached the hook against what Receive returned.
    void receive(UdpPacket& p, std::int32_t result, const NodeUser* user) override {
        hooked.push_back(p.number);
        lastResult = result;
        lastUser = user;
    }
    std::vector<std::uint32_t> hooked;
    std::int32_t lastResult = -1;
    const NodeUser* lastUser = nullptr;
};

// An incoming Show stamped 10 ms before the connection's start. Its stamp differs from con.now, so
// it can be told apart in the acknowledgement's orig.
UdpPacketShow incoming_show(std::uint32_t number) {
    UdpPacketShow p(number, 3, "text");
    p.sent = t_ms(-10);
    return p;
}

}  // namespace

// Checks each variable's interval, flags and needed permissions against fixed values, and checks
// that each keeps the connection it was built with.
TEST(ClientVars, Table) {
    RecordingCon con;
    ClientVarShow show(&con);
    ClientVarHiBye hiBye(&con);
    ClientVarMsg msg(&con);
    ClientVarPerms perms(&con);
    ClientVarPlay play(&con);
    struct Row {
        const char* name;
        std::int64_t interval, expInterval;
        std::uint32_t flags, expFlags, perms, expPerms;
        ConVarConnection* con;
    } rows[] = {
        {"Show", show.interval, 1000, show.flags, 0x7, show.neededPerms, 0x1, show.con},
        {"HiBye", hiBye.interval, 1000, hiBye.flags, 0x6, hiBye.neededPerms, 0, hiBye.con},
        {"Msg", msg.interval, 500, msg.flags, 0x4, msg.neededPerms, 0, msg.con},
        {"Perms", perms.interval, 1000, perms.flags, 0x7, perms.neededPerms, 0x4, perms.con},
        {"Play", play.interval, 1000, play.flags, 0x7, play.neededPerms, 0x1, play.con},
    };
    // Each row carries its name, so a failing expectation says which variable it came from.
    for (const Row& r : rows) {
        EXPECT_EQ(r.expInterval, r.interval) << r.name;
        EXPECT_EQ(r.expFlags, r.flags) << r.name;
        EXPECT_EQ(r.expPerms, r.perms) << r.name;
        EXPECT_EQ(&con, r.con) << r.name;
    }
    // The Hi/Bye queue takes both Hi and Bye packets but not Show.
    EXPECT_TRUE(hiBye.queue.Accepts(PT_HI));
    EXPECT_TRUE(hiBye.queue.Accepts(PT_BYE));
    EXPECT_FALSE(hiBye.queue.Accepts(PT_SHOW));
    // A label is the class's template name joined to the given member name with "::". This is the
    // prefix the log checks below search for.
    EXPECT_EQ("GenConVar<class OTOPQueue<class UdpPacketShow> >::Receive",
              ClientVarShow::Label("Receive"));
    EXPECT_EQ("GenConVar<class MTOPQueue>::errorPerms", ClientVarHiBye::Label("errorPerms"));
}

// Numbers 7, 7, 6, 8 arrive in that order. The first 7 is new and gives 1; its repeat and the
// older 6 give 0; 8 is new again and gives 1.
TEST(ClientVars, ShowReceivedAcknowledgedAndDeduplicated) {
    RecordingCon con;
    HookedShow show(&con);
    struct Step {
        std::uint32_t number;
        int result;
    } steps[] = {{7, 1}, {7, 0}, {6, 0}, {8, 1}};
    for (const Step& s : steps) {
        UdpPacketShow p = incoming_show(s.number);
        const std::size_t before = con.sent.size();
        EXPECT_EQ(s.result, show.Receive(p)) << s.number;
        // Every one is acknowledged: the ACK echoes type and number, carries the peer's stamp
        // as orig, and does not count as a packet sent by this variable.
        ASSERT_EQ(before + 1, con.sent.size()) << s.number;
        const UdpPacket& ack = con.last();
        EXPECT_TRUE(ack.IsAck());
        EXPECT_EQ(s.number, ack.number);
        EXPECT_EQ(PT_SHOW, ack.type);
        EXPECT_TRUE(TimesEqual(t_ms(-10), ack.orig));
        EXPECT_TRUE(TimesEqual(con.now, ack.sent));
    }
    // Acknowledging incoming packets leaves the variable's own numbering untouched.
    EXPECT_EQ(PACKET_NO_NUMBER, show.GetLastNumSent());
    // The hook sees every packet that passed the checks, duplicates with their result.
    EXPECT_EQ((std::vector<std::uint32_t>{7, 7, 6, 8}), show.hooked);
    // The hook gets the connection's logged-in user.
    EXPECT_EQ(&con.user, show.lastUser);
}

// Two Shows sent at 0 and 100 ms take numbers 0 and 1. Resends then follow only the newest.
TEST(ClientVars, SentShowNumberedResentUntilAcknowledged) {
    RecordingCon con;
    ClientVarShow show(&con);
    UdpPacketShow first(PACKET_NO_NUMBER, 1, "one");
    ASSERT_TRUE(show.SendNumbered(first));
    EXPECT_EQ(0u, con.last().number);
    con.now = t_ms(100);
    UdpPacketShow second(PACKET_NO_NUMBER, 2, "two");
    ASSERT_TRUE(show.SendNumbered(second));
    EXPECT_EQ(1u, con.last().number);
    ASSERT_EQ(2u, con.sent.size());

    // The second Show went out at 100 ms. With a 1000 ms interval nothing is due at 1099 ms, and a
    // resend is due at 1100 ms.
    show.DoChores(t_ms(1099));
    EXPECT_EQ(2u, con.sent.size());
    con.now = t_ms(1100);
    show.DoChores(t_ms(1100));
    ASSERT_EQ(3u, con.sent.size());
    // Only number 1 is resent; it replaced number 0.
    EXPECT_EQ(1u, con.last().number);
    EXPECT_EQ("two", static_cast<const UdpPacketShow&>(con.last()).text);
    // The resend at 1100 ms restamps the packet, so the next one is due at 2100 ms, not at 2099.
    show.DoChores(t_ms(2099));
    EXPECT_EQ(3u, con.sent.size());

    // An acknowledgement of a number never sent is ignored: resends go on.
    UdpPacketShow bogus(5, 2, "two");
    bogus.flags = PACKET_FLAG_ACK;
    // Receive returns 0 for acknowledgements, whether they match or not.
    EXPECT_EQ(0, show.Receive(bogus));
    con.now = t_ms(2100);
    show.DoChores(t_ms(2100));
    EXPECT_EQ(4u, con.sent.size());

    // The real echo: accepted but not reported (no 0x8), and no more resends.
    UdpPacketShow ack(1, 2, "two");
    ack.flags = PACKET_FLAG_ACK;
    EXPECT_EQ(0, show.Receive(ack));
    EXPECT_EQ(4u, con.sent.size());  // an ACK is not acknowledged
    // Once the echo came, nothing is resent, even far past the interval.
    show.DoChores(t_ms(10000));
    EXPECT_EQ(4u, con.sent.size());
}

// 488 bytes of text is one more than the 487 that fill a datagram exactly, so the connection
// refuses to send it.
TEST(ClientVars, UnsendablePacketIsNotRecorded) {
    RecordingCon con;
    ClientVarShow show(&con);
    UdpPacketShow tooLong(PACKET_NO_NUMBER, 1, std::string(488, 'x'));
    // A packet the connection refused is not kept for resending, and its number stays unused.
    EXPECT_FALSE(show.SendNumbered(tooLong));
    EXPECT_EQ(PACKET_NO_NUMBER, show.GetLastNumSent());
    show.DoChores(t_ms(100000));
    EXPECT_TRUE(con.sent.empty());
    // The next packet takes the number the failed one would have had.
    UdpPacketShow ok(PACKET_NO_NUMBER, 1, "fits");
    ASSERT_TRUE(show.SendNumbered(ok));
    EXPECT_EQ(0u, con.last().number);

    // A resend that cannot go out ends the pass (no busy loop); it is tried again an
    // interval later.
    con.now = t_ms(100000);
    // The forced failure lasts for one DoChores pass only; the packet stays queued.
    con.failSends = true;
    show.DoChores(t_ms(100000));
    con.failSends = false;
    EXPECT_EQ(1u, con.sent.size());
    // 1000 ms after the failed pass the resend is tried again and goes out.
    con.now = t_ms(101000);
    show.DoChores(t_ms(101000));
    EXPECT_EQ(2u, con.sent.size());
}

// Each case builds one kind of variable on a connection without a user and feeds it one numbered
// packet. Every kind must return 0, send no acknowledgement, and log its own label with the
// refusal text.
TEST(ClientVars, NoUserIsRefusedAndNotAcknowledged) {
    struct Case {
        const char* label;
        std::function<std::int32_t(RecordingCon&)> receive;
    } cases[] = {
        {"(GenConVar<class OTOPQueue<class UdpPacketShow> >::Receive) ",
         [](RecordingCon& c) {
             ClientVarShow v(&c);
             UdpPacketShow p = incoming_show(1);
             return v.Receive(p);
         }},
        {"(GenConVar<class OTOPQueue<class UdpPacketMsg> >::Receive) ",
         [](RecordingCon& c) {
             ClientVarMsg v(&c);
             UdpPacketMsg p(1, 5);
             return v.Receive(p);
         }},
        {"(GenConVar<class MTOPQueue>::Receive) ",
         [](RecordingCon& c) {
             ClientVarHiBye v(&c);
             UdpPacketBye p(1);
             return v.Receive(p);
         }},
        {"(GenConVar<class OTOPQueue<class UdpPacketPlay> >::Receive) ",
         [](RecordingCon& c) {
             ClientVarPlay v(&c);
             UdpPacketPlay p(1);
             return v.Receive(p);
         }},
    };
    for (const Case& c : cases) {
        RecordingCon con;
        con.hasUser = false;
        std::int32_t result = -1;
        // The lambda stores the result through the captured reference while the log is being
        // captured.
        const std::string log = captured_log([&] { result = c.receive(con); });
        EXPECT_EQ(0, result) << c.label;
        EXPECT_TRUE(con.sent.empty()) << c.label;
        EXPECT_NE(std::string::npos,
                  log.find(std::string(c.label) +
                           "This packet cannot come from a connection (RecCon,test) without a "
                           "user! #:1,"))
            << log;
    }
}

TEST(ClientVars, MissingPermissionBits) {
    RecordingCon con;
    // The user's bits 0x3 lack the 0x4 that Perms needs (see the Table test), so the packet is
    // refused although it is acknowledged.
    con.user = NodeUser{"desk", "secret", 0x3};
    ClientVarPerms perms(&con);
    UdpPacketPerms p(4, 15);
    std::int32_t result = -1;
    const std::string log = captured_log([&] { result = perms.Receive(p); });
    EXPECT_EQ(0, result);
    // Acknowledged and kept, so the peer stops resending, but not passed on.
    ASSERT_EQ(1u, con.sent.size());
    EXPECT_TRUE(con.last().IsAck());
    EXPECT_EQ(4u, perms.queue.LastReceived().number);
    const std::string label = "(GenConVar<class OTOPQueue<class UdpPacketPerms> >::";
    // The logged user shows its password as "...", and the check after this one makes sure the
    // real password never appears.
    EXPECT_NE(std::string::npos,
              log.find(label + "Receive) User NodeUser: name: desk, perms: 3, pwd: \"...\" on con "
                               "RecCon,test tried to do something he isn't allowed to! #:4,"))
        << log;
    EXPECT_NE(std::string::npos,
              log.find(label + "errorPerms) Unsufficient permissions: granted = 3 vs needed = 4\n"))
        << log;
    EXPECT_EQ(std::string::npos, log.find("secret"));

    // Bits enough for Show (0x1) pass there.
    ClientVarShow show(&con);
    UdpPacketShow s = incoming_show(0);
    EXPECT_EQ(1, show.Receive(s));
}

// Msg gives 1 for a new number and 2 for its repeat, and sends no acknowledgement. It sends its
// own packet once and never resends it.
TEST(ClientVars, MsgNeverAcknowledgedNorResent) {
    RecordingCon con;
    ClientVarMsg msg(&con);
    UdpPacketMsg m(3, 42), again(3, 42);
    EXPECT_EQ(1, msg.Receive(m));
    EXPECT_EQ(2, msg.Receive(again));
    EXPECT_TRUE(con.sent.empty());
    UdpPacketMsg out(PACKET_NO_NUMBER, 1);
    ASSERT_TRUE(msg.SendNumbered(out));
    msg.DoChores(t_ms(1000000));
    EXPECT_EQ(1u, con.sent.size());
}

// Hi goes out as number 0. With a 1000 ms interval it is resent at 1000 ms but not at 999 ms.
TEST(ClientVars, HiByeResendAndAcknowledgement) {
    RecordingCon con;
    ClientVarHiBye hb(&con);
    UdpPacketHi hi(PACKET_NO_NUMBER, "venue", "desk", "pwd");
    ASSERT_TRUE(hb.SendNumbered(hi));
    EXPECT_EQ(0u, con.last().number);
    hb.DoChores(t_ms(999));
    EXPECT_EQ(1u, con.sent.size());
    con.now = t_ms(1000);
    hb.DoChores(t_ms(1000));
    EXPECT_EQ(2u, con.sent.size());

    UdpPacketHi ack(0);
    ack.flags = PACKET_FLAG_ACK;
    // The echo of number 0 returns 0 and marks the queue's last sent packet as acknowledged, which
    // ends the resends.
    EXPECT_EQ(0, hb.Receive(ack));
    EXPECT_TRUE(hb.queue.LastSent()->IsAck());
    hb.DoChores(t_ms(5000));
    EXPECT_EQ(2u, con.sent.size());

    UdpPacketBye bye;
    // Bye continues the numbering after the Hi and takes 1.
    ASSERT_TRUE(hb.SendNumbered(bye));
    EXPECT_EQ(1u, con.last().number);
    // A Bye from the peer is new once, then a duplicate; Hi/Bye does not acknowledge itself.
    UdpPacketBye peerBye(0), peerByeAgain(0);
    EXPECT_EQ(1, hb.Receive(peerBye));
    EXPECT_EQ(2, hb.Receive(peerByeAgain));
    // The three packets are the Hi, its resend and the Bye; the peer's Bye brought no
    // acknowledgement.
    EXPECT_EQ(3u, con.sent.size());
}

// Each of three rounds checks that nothing goes 1 ms before a whole second and that one resend
// goes at it. That gives 1 original plus 3 resends.
TEST(ClientVars, PlayResentEveryIntervalUntilAcknowledged) {
    RecordingCon con;
    ClientVarPlay play(&con);
    UdpPacketPlay p;
    p.isPlaying = true;
    ASSERT_TRUE(play.SendNumbered(p));
    for (int tick = 1; tick <= 3; ++tick) {
        con.now = t_ms(tick * 1000 - 1);
        play.DoChores(con.now);
        EXPECT_EQ(static_cast<std::size_t>(tick), con.sent.size());
        con.now = t_ms(tick * 1000);
        play.DoChores(con.now);
        EXPECT_EQ(static_cast<std::size_t>(tick + 1), con.sent.size());
    }
    UdpPacketPlay ack(0);
    ack.flags = PACKET_FLAG_ACK;
    play.Receive(ack);
    // After the echo of number 0 there are no more resends, even 100 s on.
    play.DoChores(t_ms(100000));
    EXPECT_EQ(4u, con.sent.size());
}
