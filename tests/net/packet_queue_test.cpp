// Packet queues: numbering, new / repeated / older packets, acknowledgements, resend timing.
#include <gtest/gtest.h>

#include "net/packet_queue.h"
#include "net_test_util.h"

namespace {

// Offsets from a fixed base, so t_ms(0) is already a valid time and resend checks compare small
// offsets; for example t_ms(1000) minus t_ms(0) is one 1000 ms interval.
NetTime t_ms(std::int64_t ms) {
    return ms_to_time(1000000 + ms);
}

UdpPacketShow show(std::uint32_t number, bool ack = false, std::int64_t sentMs = 0) {
    UdpPacketShow p(number, 1, "x");
    if (ack) p.flags |= PACKET_FLAG_ACK;
    p.sent = t_ms(sentMs);
    return p;
}

// The five bytes live in static storage so the borrowed chunk stays valid after return; dstOffset
// is number times 5, so piece 1 covers bytes 5 to 9, and every piece has id 3.
UdpPacketFileBody piece(std::uint32_t number, bool ack = false, std::int64_t sentMs = 0) {
    static const std::uint8_t bytes[8] = {'p', 'i', 'e', 'c', 'e', 0, 0, 0};
    NetChunk c;
    c.SetBorrowed(bytes, 5);
    c.dstOffset = number * 5;
    UdpPacketFileBody p(3, &c, number);
    if (ack) p.flags |= PACKET_FLAG_ACK;
    p.sent = t_ms(sentMs);
    return p;
}

}  // namespace

// JustReceived gives 1 for a number above the last received, 2 for a repeat or an older one, and 0
// for a packet of another class; gaps are accepted, so 5 after 0 is new, and PACKET_NO_NUMBER
// counts as older than all, giving 2.
TEST(OTOPQueue, ReceivedNewRepeatedOlder) {
    OTOPQueue<UdpPacketShow> q;
    struct Step {
        std::uint32_t number;
        int result;
    } steps[] = {{0, 1}, {0, 2}, {5, 1}, {5, 2}, {4, 2}, {6, 1}, {PACKET_NO_NUMBER, 2}};
    for (const Step& s : steps) {
        UdpPacketShow p = show(s.number);
        EXPECT_EQ(s.result, q.JustReceived(p)) << s.number;
    }
    EXPECT_EQ(6u, q.LastReceived().number);
    // Another packet class is not this queue's business.
    UdpPacketMsg msg(9);
    EXPECT_EQ(0, q.JustReceived(msg));
}

TEST(OTOPQueue, NumberingStartsAtZero) {
    OTOPQueue<UdpPacketShow> q;
    EXPECT_EQ(PACKET_NO_NUMBER, q.GetLastNumSent());
    // PACKET_NO_NUMBER plus one wraps to 0 in 32 bits, which is how the first number sent comes
    // out as 0.
    EXPECT_EQ(0u, q.GetLastNumSent() + 1);
    UdpPacketShow p = show(0);
    q.JustSent(p);
    EXPECT_EQ(0u, q.GetLastNumSent());
    // An older packet or an ACK sent does not replace the last sent one.
    UdpPacketShow ack = show(7, true);
    q.JustSent(ack);
    EXPECT_EQ(0u, q.GetLastNumSent());
}

TEST(OTOPQueue, AcknowledgementsAndResends) {
    OTOPQueue<UdpPacketShow> q;
    UdpPacketShow early = show(0, true);
    EXPECT_EQ(0, q.JustReceived(early));  // nothing sent yet: ignored

    // Once packet 5 is sent, only an ACK carrying 5 acknowledges it: it gives 1 the first time,
    // marks LastSent as ACK and ends its resends, while later ACKs of 5 give 0.
    UdpPacketShow five = show(5, false, 0);
    q.JustSent(five);
    struct Step {
        std::uint32_t ackNumber;
        int result;
        bool acknowledged;
    } steps[] = {
        {4, 0, false},  // older than what was sent
        {9, 0, false},  // never sent: must not stop the resends
        {5, 1, true},
        {5, 0, true},  // a second ACK
    };
    for (const Step& s : steps) {
        UdpPacketShow ack = show(s.ackNumber, true);
        EXPECT_EQ(s.result, q.JustReceived(ack)) << s.ackNumber;
        EXPECT_EQ(s.acknowledged, q.LastSent().IsAck()) << s.ackNumber;
        if (!s.acknowledged) {
            // Sent at t_ms(0) and still unacknowledged, it is due at t_ms(5000) with a 1000 ms
            // interval.
            EXPECT_NE(nullptr, q.GetPacketToResend(t_ms(5000), 1000));
        }
    }
    EXPECT_EQ(nullptr, q.GetPacketToResend(t_ms(5000), 1000));
}

TEST(OTOPQueue, DueExactlyOneIntervalAfterSending) {
    OTOPQueue<UdpPacketPlay> q;
    EXPECT_EQ(nullptr, q.GetPacketToResend(t_ms(0), 1000));  // nothing numbered yet
    UdpPacketPlay p(0);
    p.sent = t_ms(0);
    q.JustSent(p);
    // A packet is due once now minus sent reaches the interval: 999 ms is not enough, 1000 is.
    EXPECT_EQ(nullptr, q.GetPacketToResend(t_ms(999), 1000));
    UdpPacket* due = q.GetPacketToResend(t_ms(1000), 1000);
    ASSERT_NE(nullptr, due);
    // Sent again: the caller stamps it and records it; it is due one interval later.
    due->sent = t_ms(1000);
    // Recording the resend with its new stamp moves the next due time to 1000 + 1000 = 2000.
    q.JustSent(*due);
    EXPECT_EQ(nullptr, q.GetPacketToResend(t_ms(1999), 1000));
    EXPECT_NE(nullptr, q.GetPacketToResend(t_ms(2000), 1000));

    // A stored packet with no valid sent time is due at once.
    UdpPacketPlay unstamped(1);
    q.JustSent(unstamped);
    EXPECT_NE(nullptr, q.GetPacketToResend(t_ms(0), 1000));
}

TEST(MTOPQueue, AcceptedTypesHiThenBye) {
    // Several types share one numbering here; the accepted list is read up to its terminating 0.
    MTOPQueue q;
    const int types[] = {PT_HI, PT_BYE, 0};
    q.SetAcceptedTypes(types);
    EXPECT_EQ(PACKET_NO_NUMBER, q.GetLastNumSent());

    UdpPacketShow stray = show(1);
    int result = -1;
    // Show is not in the list: receiving it gives 0 and logs, and sending it logs without taking a
    // number.
    std::string log = captured_log([&] { result = q.JustReceived(stray); });
    EXPECT_EQ(0, result);
    EXPECT_NE(std::string::npos,
              log.find("(MTOPQueue::JustReceived) Why are you sending me packets of a type I "
                       "don't accept? #:1,t=3 (Show)"));
    log = captured_log([&] { q.JustSent(stray); });
    EXPECT_NE(std::string::npos, log.find("(MTOPQueue::JustSent) Why are you sending"));
    EXPECT_EQ(PACKET_NO_NUMBER, q.GetLastNumSent());

    UdpPacketHi hi(q.GetLastNumSent() + 1, "venue", "desk", "pwd");
    hi.sent = t_ms(0);
    q.JustSent(hi);
    EXPECT_EQ(0u, q.GetLastNumSent());
    EXPECT_NE(nullptr, q.GetPacketToResend(t_ms(1000), 1000));

    // A wrong-type or wrong-number echo does not acknowledge the Hi.
    UdpPacketBye byeAck(0);
    byeAck.flags = PACKET_FLAG_ACK;
    EXPECT_EQ(0, q.JustReceived(byeAck));
    UdpPacketHi hiAck3(3);
    hiAck3.flags = PACKET_FLAG_ACK;
    EXPECT_EQ(0, q.JustReceived(hiAck3));
    EXPECT_FALSE(q.LastSent()->IsAck());

    // The echo of the Hi gives 0 too, but marks it acknowledged: no more resends.
    UdpPacketHi hiAck(0);
    hiAck.flags = PACKET_FLAG_ACK;
    EXPECT_EQ(0, q.JustReceived(hiAck));
    EXPECT_TRUE(q.LastSent()->IsAck());
    EXPECT_EQ(nullptr, q.GetPacketToResend(t_ms(5000), 1000));

    // Bye replaces Hi and takes the next number.
    UdpPacketBye bye(q.GetLastNumSent() + 1);
    bye.sent = t_ms(6000);
    q.JustSent(bye);
    EXPECT_EQ(1u, q.GetLastNumSent());
    EXPECT_EQ(PT_BYE, q.LastSent()->type);
    EXPECT_NE(nullptr, q.GetPacketToResend(t_ms(7000), 1000));

    // Received: new, repeated, older.
    UdpPacketBye in3(3), in3again(3), in2(2);
    EXPECT_EQ(1, q.JustReceived(in3));
    EXPECT_EQ(2, q.JustReceived(in3again));
    EXPECT_EQ(2, q.JustReceived(in2));

    q.SetAcceptedTypes(nullptr);
    EXPECT_FALSE(q.Accepts(PT_HI));
}

// Unlike OTOPQueue, a stored packet without a valid sent time is never offered, even at
// t_ms(100000).
TEST(MTOPQueue, UnstampedPacketIsNotResent) {
    MTOPQueue q;
    const int types[] = {PT_HI, 0};
    q.SetAcceptedTypes(types);
    UdpPacketHi hi(0);
    q.JustSent(hi);
    EXPECT_EQ(nullptr, q.GetPacketToResend(t_ms(100000), 1000));
}

TEST(OTMPQueue, OutgoingResendPass) {
    // false makes an outgoing queue that stores each unacknowledged packet and may receive only
    // ACKs; true makes an incoming one, as DirectionChecks shows.
    OTMPQueue<UdpPacketFileBody> q(false);
    EXPECT_EQ(PACKET_NO_NUMBER, q.GetLastNumSent());
    for (std::uint32_t n = 0; n < 3; ++n) {
        UdpPacketFileBody p = piece(n, false, 0);
        q.JustSent(p);
    }
    EXPECT_EQ(2u, q.GetLastNumSent());

    // One pass walks the due packets upward by number until GetPacketToResend returns null; the
    // cap of 10 keeps a pass that never ends from hanging the test.
    auto pass = [&](std::int64_t nowMs) {
        std::vector<std::uint32_t> got;
        for (int i = 0; i < 10; ++i) {
            UdpPacket* p = q.GetPacketToResend(t_ms(nowMs), 2000);
            if (!p) break;
            got.push_back(p->number);
        }
        return got;
    };
    EXPECT_EQ(std::vector<std::uint32_t>(), pass(1999));
    // Pieces stamped at 0 with a 2000 ms interval are all due from 2000, and the null that ends a
    // pass lets the next call start again from the lowest number.
    EXPECT_EQ((std::vector<std::uint32_t>{0, 1, 2}), pass(2000));
    EXPECT_EQ((std::vector<std::uint32_t>{0, 1, 2}), pass(2000));  // a new pass starts over

    // The ACK of piece 1 comes back carrying the piece as it was sent.
    UdpPacketFileBody ack(0, nullptr, 1);
    ack.flags = PACKET_FLAG_ACK;
    // The ACK gives 1 and is filled in from the stored piece: length 5, dstOffset 1 times 5 = 5,
    // id 3; the piece then leaves the queue, so a second ACK gives 0 and the pass at 3000 skips
    // it.
    EXPECT_EQ(1, q.JustReceived(ack));
    EXPECT_EQ(5u, ack.data.length);
    EXPECT_EQ(5u, ack.data.dstOffset);
    EXPECT_EQ(3u, ack.id);
    EXPECT_TRUE(ack.IsAck());
    UdpPacketFileBody ackAgain(0, nullptr, 1);
    ackAgain.flags = PACKET_FLAG_ACK;
    EXPECT_EQ(0, q.JustReceived(ackAgain));
    EXPECT_EQ((std::vector<std::uint32_t>{0, 2}), pass(3000));

    // A resent piece takes the new sent time and is not due within the interval.
    UdpPacketFileBody* zero = q.Store().Find(0);
    zero->sent = t_ms(3000);
    q.JustSent(*zero);
    EXPECT_EQ((std::vector<std::uint32_t>{2}), pass(4000));

    UdpPacketFileBody never(0, nullptr, 77);
    never.flags = PACKET_FLAG_ACK;
    // An ACK for a number never sent gives 0 and is logged.
    std::string log = captured_log([&] { EXPECT_EQ(0, q.JustReceived(never)); });
    EXPECT_NE(std::string::npos,
              log.find("(OTMPQueue<class UdpPacketFileBody>::JustReceived) WEIRD! Received an ACK "
                       "for a packet I've never sent: #:77,"));

    // Clear drops the store and the numbering together, so the next piece sent would be numbered 0
    // again.
    q.Clear();
    EXPECT_EQ(PACKET_NO_NUMBER, q.GetLastNumSent());
    EXPECT_EQ(0u, q.Store().size());
}

TEST(OTMPQueue, IncomingKeepsOwnCopies) {
    // An incoming queue copies each new body into owned storage; the second arrival of piece 4
    // gives 2 as a repeat.
    OTMPQueue<UdpPacketFileBody> q(true);
    std::uint8_t source[5] = {'a', 'b', 'c', 'd', 'e'};
    NetChunk c;
    c.SetBorrowed(source, 5);
    UdpPacketFileBody p(3, &c, 4);
    EXPECT_EQ(1, q.JustReceived(p));
    UdpPacketFileBody again(3, &c, 4);
    EXPECT_EQ(2, q.JustReceived(again));
    source[0] = 'X';  // the sender's buffer changes; the stored piece does not
    UdpPacketFileBody* stored = q.Store().Find(4);
    ASSERT_NE(nullptr, stored);
    EXPECT_TRUE(stored->data.owned);
    EXPECT_EQ('a', stored->data.data[0]);
    // An incoming queue offers nothing to resend, even with a 1 ms interval long after receiving.
    EXPECT_EQ(nullptr, q.GetPacketToResend(t_ms(100000), 1));

    // The ACK that answered it refreshes the stored header, not its bytes.
    UdpPacketFileBody ack(3, nullptr, 4);
    ack.flags = PACKET_FLAG_ACK;
    ack.sent = t_ms(42);
    q.JustSent(ack);
    EXPECT_TRUE(stored->IsAck());
    EXPECT_TRUE(TimesEqual(t_ms(42), stored->sent));
    EXPECT_EQ(5u, stored->data.length);
}

// Each direction refuses the wrong kind of packet on either side: the call logs, gives 0 when
// receiving, and nothing is stored.
TEST(OTMPQueue, DirectionChecks) {
    struct Case {
        bool incoming;
        bool ack;
        bool receive;
        const char* log;
    } cases[] = {
        {true, true, true, "This is an incoming queue. It should never receive an ACK\n"},
        {false, false, true, "This is an outgoing queue. It should never receive a non-ACK\n"},
        {true, false, false, "This is an incoming queue. It should never send a non-ACK\n"},
        {false, true, false, "This is an outgoing queue. It should never send an ACK\n"},
    };
    for (const Case& c : cases) {
        OTMPQueue<UdpPacketFileBody> q(c.incoming);
        UdpPacketFileBody p = piece(0, c.ack);
        const std::string log = captured_log([&] {
            if (c.receive)
                EXPECT_EQ(0, q.JustReceived(p));
            else
                q.JustSent(p);
        });
        EXPECT_NE(std::string::npos, log.find(c.log)) << log;
        EXPECT_EQ(0u, q.Store().size());
    }
    OTMPQueue<UdpPacketFileBody> in(true);
    UdpPacketFileBody ack = piece(5, true);
    // An incoming queue may only send ACKs for pieces it holds; an ACK for 5 with nothing received
    // is logged.
    const std::string log = captured_log([&] { in.JustSent(ack); });
    EXPECT_NE(std::string::npos,
              log.find("VERY BAD! I've just sent an ACK for a packet I've never received!: #:5,"));
}

TEST(PacketStore, OrderedWalk) {
    // Whatever the order of Add, First, Next and Prev walk by ascending number; Next and Prev of a
    // number not stored give null, as does Prev of the lowest.
    PacketStore s(false);
    EXPECT_EQ(nullptr, s.First());
    for (std::uint32_t n : {5u, 1u, 3u}) EXPECT_TRUE(s.Add(piece(n)));
    EXPECT_FALSE(s.Add(piece(3)));  // already stored: the index keeps the first
    EXPECT_TRUE(s.Add(piece(9)));   // reuses the element the refused Add left free
    EXPECT_EQ(4u, s.size());

    ASSERT_NE(nullptr, s.First());
    EXPECT_EQ(1u, s.First()->number);
    EXPECT_EQ(3u, s.Next(1)->number);
    EXPECT_EQ(5u, s.Next(3)->number);
    EXPECT_EQ(9u, s.Next(5)->number);
    EXPECT_EQ(nullptr, s.Next(9));
    EXPECT_EQ(nullptr, s.Next(4));  // not stored
    EXPECT_EQ(5u, s.Prev(9)->number);
    EXPECT_EQ(nullptr, s.Prev(1));
    EXPECT_EQ(nullptr, s.Prev(2));
    EXPECT_EQ(9u, s.Find(9)->number);
    EXPECT_EQ(nullptr, s.Find(2));
    s.Clear();
    EXPECT_EQ(nullptr, s.First());
}
