// Shared pieces of the node, connection and client tests: a clock that moves only when told,
// a wire that keeps every datagram instead of sending it, and a listener that writes down
// what it hears.
#pragma once

#include <gtest/gtest.h>

#include <poll.h>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "model/ms_time.h"
#include "model/string_helpers.h"
#include "net/emitter.h"
#include "net/lumo_node.h"
#include "net/packet_reader.h"
#include "net_test_util.h"

// A local clock for the code under test; starts at a fixed moment.
struct StepClock {
    NetTime now = ms_to_time(100000000);
    std::int64_t autoStep = 0;  // ms that every reading of the clock takes
    void advance(std::int64_t ms) { add_ms(now, ms); }
    NetTime read() {
        const NetTime t = now;
        if (autoStep) add_ms(now, autoStep);
        return t;
    }
    ClockSync::LocalClock fn() {
        return [this] { return read(); };
    }
};

inline Bytes datagram_of(UdpPacket& packet) {
    std::uint8_t buf[UDP_MAX_DATAGRAM];
    const int n = SerializePacket(buf, packet);
    EXPECT_GT(n, 0);
    return Bytes(buf, buf + (n > 0 ? n : 0));
}

// The packet as the connection gets it from the wire: written, read back and dispatched.
inline void receive_on(ClientCon& con, UdpPacket& packet) {
    PacketSlot slot;
    const Bytes d = datagram_of(packet);
    ASSERT_NE(PacketReader::Read(d.data(), static_cast<int>(d.size()), slot), 0);
    con.Dispatch(*slot.get());
}

// One datagram read back into a packet object.
struct Sent {
    UdpEndpoint to;
    Bytes bytes;
    std::shared_ptr<PacketSlot> packet = std::make_shared<PacketSlot>();
    UdpPacket& p() const { return *packet->get(); }
    int type() const { return packet->get() ? packet->get()->type : -1; }
};

// Keeps the node's datagrams; the test reads, drops, repeats or reorders them.
class CaptureWire : public DatagramWire {
public:
    bool Transmit(const UdpEndpoint& to, const std::uint8_t* data, int length) override {
        Sent s;
        s.to = to;
        s.bytes.assign(data, data + length);
        EXPECT_NE(PacketReader::Read(data, length, *s.packet), 0) << "the node sent a bad datagram";
        sent.push_back(s);
        return true;
    }
    // Takes everything sent so far.
    std::vector<Sent> take() {
        std::vector<Sent> out;
        out.swap(sent);
        return out;
    }
    std::vector<Sent> sent;
};

// Writes every report down as one line of text; usable from any thread.
class RecordingEmitter : public Emitter {
public:
    void ShowRemoteSubtitle(std::int32_t number, const std::string& text) override {
        add(fmt("show %d %s", number, text.c_str()));
    }
    void SetRemotePlayerState(const PlayerState& s) override {
        {
            std::lock_guard<std::mutex> hold(mutex);
            states.push_back(s);
        }
        add(fmt("play %d %d %s", s.shown, s.cursor, s.playing ? "playing" : "still"));
    }
    void ConnectionStateChanged(std::int32_t state) override { add(fmt("state %d", state)); }
    void SetSubtitles(const std::string& text) override { add("subtitles " + text); }
    void SetPerms(std::uint32_t bits) override { add(fmt("perms %u", bits)); }
    void FileProgress(std::uint32_t role, std::uint32_t id, std::int32_t stage, std::uint32_t done,
                      std::uint32_t total) override {
        std::lock_guard<std::mutex> hold(mutex);
        progress.push_back(fmt("file %u %u %d %u %u", role, id, stage, done, total));
    }

    std::vector<std::string> take() {
        std::lock_guard<std::mutex> hold(mutex);
        std::vector<std::string> out;
        out.swap(lines);
        return out;
    }
    // Waits (at most the limit) until a line equal to want has been heard.
    bool wait_for(const std::string& want, int ms = 5000) {
        std::unique_lock<std::mutex> hold(mutex);
        return signal.wait_for(hold, std::chrono::milliseconds(ms), [&] {
            for (const std::string& l : heard)
                if (l == want) return true;
            return false;
        });
    }
    std::vector<std::string> all() {
        std::lock_guard<std::mutex> hold(mutex);
        return heard;
    }

    std::mutex mutex;
    std::condition_variable signal;
    std::vector<std::string> lines;
    std::vector<std::string> heard;
    std::vector<PlayerState> states;
    std::vector<std::string> progress;

private:
    static std::string fmt(const char* f, ...) __attribute__((format(printf, 1, 2))) {
        char buf[600];
        va_list args;
        va_start(args, f);
        vsnprintf(buf, sizeof buf, f, args);
        va_end(args);
        return buf;
    }
    void add(const std::string& line) {
        std::lock_guard<std::mutex> hold(mutex);
        lines.push_back(line);
        heard.push_back(line);
        signal.notify_all();
    }
};

inline UdpEndpoint loopback(unsigned short port) {
    return UdpEndpoint(boost::asio::ip::address_v4::loopback(), port);
}

// One datagram from the socket, or 0 bytes when none comes within ms.
inline std::size_t receive_within(UdpSocket& socket, std::uint8_t* buf, std::size_t size, int ms,
                                  UdpEndpoint& from) {
    pollfd p{socket.native_handle(), POLLIN, 0};
    if (poll(&p, 1, ms) != 1) return 0;
    boost::system::error_code ec;
    const std::size_t n = socket.receive_from(boost::asio::buffer(buf, size), from, 0, ec);
    return ec ? 0 : n;
}

// The node as a connection sees it: stamps like the node, records what is sent and makes
// every report at once.
class FakeLink : public NodeLink {
public:
    bool Send(NodeCon*, UdpPacket& packet, bool stamp) override {
        if (packet.IsAck()) packet.orig = packet.sent;
        if (stamp) packet.sent = clock.now;
        std::uint8_t buf[UDP_MAX_DATAGRAM];
        const int n = SerializePacket(buf, packet);
        if (n < 0) return false;
        return wire.Transmit(loopback(9876), buf, n);
    }
    NetTime LocalNow() override { return clock.read(); }
    NetTime ToNetTime(const NetTime& t) override { return t; }
    NetTime FromNetTime(const NetTime& t) override { return t; }
    void Report(NodeReport report) override { report(listener); }

    StepClock clock;
    CaptureWire wire;
    RecordingEmitter listener;
};
