// Outgoing buffers: reuse and deferred deletion, failed sends, endpoint text. Loopback only.
#include <gtest/gtest.h>

#include <boost/asio/ip/address.hpp>
#include <chrono>

#include "net/out_packet.h"
#include "net/packet_reader.h"
#include "net_test_util.h"

namespace asio = boost::asio;
using asio::ip::udp;

namespace {

// Both sockets bind to loopback port 0, so the system picks free ports, and they share one
// io_context, so no send or receive handler runs until the test drives the context itself.
struct Loopback : ::testing::Test {
    asio::io_context io;
    UdpSocket sender{io, udp::endpoint(asio::ip::address_v4::loopback(), 0)};
    UdpSocket receiver{io, udp::endpoint(asio::ip::address_v4::loopback(), 0)};

    // Runs exactly one completion handler, or fails after a bounded wait.
    void complete_one() {
        io.restart();  // running out of work stops the context
        // run_one_for returns how many handlers ran; demanding exactly 1 makes each call finish
        // one send, and a 0 after five seconds fails the test instead of hanging it.
        ASSERT_EQ(1u, io.run_one_for(std::chrono::seconds(5)));
    }

    // One datagram from the receiving socket, with a bounded wait.
    Bytes receive() {
        Bytes buf(4096);
        std::size_t got = 0;
        bool done = false;
        udp::endpoint from;
        receiver.async_receive_from(asio::buffer(buf), from,
                                    [&](const boost::system::error_code& e, std::size_t n) {
                                        done = !e;
                                        got = n;
                                    });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Any ready handler may run in these 100 ms slices, not only the receive, so a leftover
        // send completion can be consumed here too.
        while (!done && std::chrono::steady_clock::now() < deadline) {
            io.restart();
            io.run_one_for(std::chrono::milliseconds(100));
        }
        if (!done) receiver.cancel();
        // A timeout or error leaves an empty buffer, so callers can spot a failure by its size of
        // 0.
        buf.resize(done ? got : 0);
        return buf;
    }
};

}  // namespace

TEST(EndpointText, Forms) {
    EXPECT_EQ("127.0.0.1:80",
              endpoint_to_text(udp::endpoint(asio::ip::make_address("127.0.0.1"), 80)));
    EXPECT_EQ("[::1]:9876", endpoint_to_text(udp::endpoint(asio::ip::make_address("::1"), 9876)));
    // Host byte order: 9876 is 0x2694, in network order it would read 37926.
    EXPECT_EQ("10.1.2.3:9876",
              endpoint_to_text(udp::endpoint(asio::ip::make_address("10.1.2.3"), 9876)));
    // A default-constructed endpoint is the IPv4 any address with port 0.
    EXPECT_EQ("0.0.0.0:0", endpoint_to_text(udp::endpoint()));
}

TEST_F(Loopback, BuffersAreDeletedOneCompletionLate) {
    OutPacketPool pool;
    UdpPacketShow a(0, 1, "one"), b(1, 2, "two"), c(2, 3, "three");
    OutPacket* pa = pool.AllocPacket(&a);
    OutPacket* pb = pool.AllocPacket(&b);
    OutPacket* pc = pool.AllocPacket(&c);
    ASSERT_TRUE(pa && pb && pc);
    EXPECT_EQ(3u, pool.size());
    const udp::endpoint to = receiver.local_endpoint();
    pa->Send(sender, to);
    pb->Send(sender, to);
    pc->Send(sender, to);

    // Each completion deletes the buffer left pending by the one before and makes its own buffer
    // pending: 3 buffers remain after the first completion, 2 after the second, 1 after the third.
    complete_one();
    EXPECT_EQ(3u, pool.size());  // first pending, two in flight
    EXPECT_EQ(pa, pool.pending());
    complete_one();
    EXPECT_EQ(2u, pool.size());  // the first went when the second finished
    EXPECT_EQ(pb, pool.pending());
    complete_one();
    EXPECT_EQ(1u, pool.size());
    EXPECT_EQ(pc, pool.pending());
    // The buffer keeps the destination it was sent to even after its send completed.
    EXPECT_EQ(to, pc->endpoint);

    // All three arrived, in order, as whole datagrams.
    const char* texts[] = {"one", "two", "three"};
    // All sends have completed, so the datagrams wait in the receiving socket and must come out in
    // the order they were sent.
    for (const char* t : texts) {
        const Bytes d = receive();
        PacketSlot slot;
        ASSERT_EQ(PT_SHOW, PacketReader::Read(d.data(), static_cast<int>(d.size()), slot));
        EXPECT_EQ(t, static_cast<UdpPacketShow*>(slot.get())->text);
    }
}

TEST_F(Loopback, TooLongAShowGetsNoBuffer) {
    OutPacketPool pool;
    // 20 header bytes, 4 for the subtitle number and a closing NUL leave 487 text bytes in a
    // 512-byte datagram, so 488 cannot be serialized; the pool then keeps no buffer and logs the
    // caller name passed as the last argument.
    UdpPacketShow tooLong(0, 1, std::string(488, 'x'));
    bool sent = true;
    const std::string log = captured_log([&] {
        sent = pool.SendPacket(sender, receiver.local_endpoint(), &tooLong,
                               "LumoNode<class ClientCon>::Send");
    });
    EXPECT_FALSE(sent);
    EXPECT_EQ(0u, pool.size());
    EXPECT_NE(std::string::npos,
              log.find("(LumoNode<class ClientCon>::Send) FAILED to allocate OutPacket!\n"));

    UdpPacketShow fits(0, 1, std::string(487, 'x'));
    ASSERT_TRUE(pool.SendPacket(sender, receiver.local_endpoint(), &fits, "test"));
    EXPECT_EQ(512u, receive().size());
}

TEST_F(Loopback, PlaceholderWithoutPacket) {
    OutPacketPool pool;
    // With no packet the pool still gives a 20-byte buffer with 0xDD at byte 17, like a serialized
    // UdpPacketInvalid.
    OutPacket* p = pool.AllocPacket(nullptr);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(20, p->length);
    EXPECT_EQ(0xDD, p->data[17]);
}

TEST_F(Loopback, FailedSendIsLoggedAndItsBufferGivenBack) {
    OutPacketPool pool;
    UdpSocket closed(io);  // never opened: the send fails at once
    UdpPacketTouch t(1);
    OutPacket* p = pool.AllocPacket(&t);
    ASSERT_NE(nullptr, p);
    p->Send(closed, receiver.local_endpoint());
    std::string log = captured_log([&] { complete_one(); });
    EXPECT_NE(std::string::npos, log.find("(OutPacket::handle_send_to) Send() FAILED! errc="));
    // A failed send still leaves its buffer pending, exactly as a successful one does.
    EXPECT_EQ(p, pool.pending());

    // The next completion deletes it.
    OutPacket* q = pool.AllocPacket(&t);
    q->Send(sender, receiver.local_endpoint());
    complete_one();
    // Size 1 shows that p was deleted by q's completion.
    EXPECT_EQ(1u, pool.size());
    EXPECT_EQ(q, pool.pending());
}

TEST_F(Loopback, BufferOutsideAPoolIsLogged) {
    // Built with no pool, the buffer has nowhere to go when its send completes, so the completion
    // only logs, naming the recipient through endpoint_to_text.
    OutPacket loose(nullptr);
    UdpPacketBye bye(1);
    loose.Serialize(&bye);
    loose.Send(sender, receiver.local_endpoint());
    std::string log = captured_log([&] { complete_one(); });
    EXPECT_NE(std::string::npos,
              log.find("(OutPacket::freeMe) Cannot free packet, pool == NULL! packet recipient: " +
                       endpoint_to_text(receiver.local_endpoint()) + "\n"));
}

TEST_F(Loopback, DestroyingThePoolFreesEverything) {
    // Buffers that never completed are still freed (the sanitizer build checks for leaks).
    auto* pool = new OutPacketPool;
    UdpPacketTouch t(1);
    pool->AllocPacket(&t);
    pool->AllocPacket(&t);
    OutPacket* done = pool->AllocPacket(&t);
    // FreePacket does not shrink the pool at once: all three buffers are still counted.
    pool->FreePacket(done);
    EXPECT_EQ(3u, pool->size());
    // Deleting the pool must release every buffer it counts, the freed one and the two that were
    // never sent.
    delete pool;
}
