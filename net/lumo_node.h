// The engine under the client: one UDP socket, the peer connections, the users, the pool of
// outgoing datagrams, the estimate of the network clock, an I/O thread (the node timer every
// 250 ms, name resolution, send completions) and a receive thread.
//
// Locks: the node lock serialises the timer, the handling of one datagram and every client
// operation that touches connections; the pools' locks are taken inside it. Listener reports
// raised under the node lock are queued and made after it is released, on the same thread.
// The node's log limiter (refusals of what anyone may send) has a lock of its own, taken
// last of all, under which nothing is called.
#pragma once

#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "model/ms_time.h"
#include "net/emitter.h"
#include "net/lock.h"
#include "net/node_con.h"
#include "net/node_user_pool.h"
#include "net/out_packet.h"
#include "net/packet_reader.h"

// The offset between the local clock and the network's: network time = local + offset.
class ClockSync {
public:
    // The local UTC clock; utc_now unless one is given.
    typedef std::function<NetTime()> LocalClock;

    NetTime LocalNow() const { return localClock ? localClock() : utc_now(); }
    NetTime Now() const { return ToNetTime(LocalNow()); }
    NetTime ToNetTime(const NetTime& local) const;
    NetTime FromNetTime(const NetTime& net) const;
    // orig: when this node sent what the peer acknowledges; ackSent: the peer's stamp on the
    // acknowledgement; now: its arrival. Moves the offset only when the peer's stamp lies
    // outside [orig, now]; true when it moved.
    bool Update(const NetTime& orig, const NetTime& ackSent, const NetTime& now);
    void Reset() { offset = 0; }

    std::int64_t offset = 0;
    LocalClock localClock;
};

// Where a node's datagrams go instead of its socket (tests, a simulated network).
class DatagramWire {
public:
    virtual ~DatagramWire() = default;
    // One serialised datagram for the endpoint; false when it could not be taken.
    virtual bool Transmit(const UdpEndpoint& to, const std::uint8_t* data, int length) = 0;
};

// The connections of a node, by creation order, endpoint and id. Each operation holds the
// pool's lock for its whole length.
template <class Con>
class NodeConPool {
public:
    typedef std::shared_ptr<Con> ConHandle;
    // Bit 1 (2) of a visitor's answer removes the connection, bit 0 (1) ends the walk.
    typedef std::function<int(const ConHandle&)> Visitor;

    explicit NodeConPool(NodeLink* owner_) : owner(owner_) { Clear(); }
    NodeConPool(const NodeConPool&) = delete;
    NodeConPool& operator=(const NodeConPool&) = delete;

    void Clear();
    ConHandle FindByEndpoint(const UdpEndpoint& endpoint);
    ConHandle FindById(std::uint32_t id);
    ConHandle First();
    void ForEach(const Visitor& visitor);
    ConHandle AddCon(const UdpEndpoint& endpoint);
    bool RemCon(const UdpEndpoint& endpoint);
    std::size_t size();

    static std::string Label(const char* method);

private:
    typedef typename std::list<ConHandle>::iterator Place;
    void erase(Place place);

    Lockable lock_;
    std::uint32_t idCounter = 0;
    NodeLink* owner;
    std::list<ConHandle> cons;
    std::map<UdpEndpoint, Place> byEndpoint;
    std::map<std::uint32_t, Place> byId;
};

// Class names as the diagnostic labels spell them.
template <class Con>
struct NodeConName;
template <>
struct NodeConName<ClientCon> {
    static constexpr const char* value = "ClientCon";
};

template <class Con>
class LumoNode : public Lockable, public NodeLink {
public:
    typedef std::shared_ptr<Con> ConHandle;

    // Opens and binds the socket (0.0.0.0, any port); no thread runs until Start. A bind
    // failure throws (the network controller reports it).
    explicit LumoNode(boost::asio::io_context& ioService);
    virtual ~LumoNode();
    LumoNode(const LumoNode&) = delete;
    LumoNode& operator=(const LumoNode&) = delete;

    // Timer armed, the I/O and receive threads started (a running node is stopped first).
    void Start();
    // Running, but without timer and threads: the owner feeds datagrams (HandleDatagram) and
    // ticks (HandleTick) itself.
    void StartWithoutThreads();
    // Stops the timer, both threads (joined, no time limit) and closes the socket. From now
    // on no report is made. Never call it with the node lock held.
    void Stop();

    // The node's send of one packet to a connection's endpoint. Callers hold the node lock.
    bool Send(NodeCon* connection, UdpPacket& packet, bool stamp) override;
    ConHandle addCon(const UdpEndpoint& endpoint);
    void remCon(const ConHandle& connection);
    // Logs a user of the pool in on the connection; the name may carry "{version}".
    bool Login(const ConHandle& connection, const std::string& name, const std::string& password);

    // One received datagram, as the receive thread handles it; false when the loop would end.
    bool HandleDatagram(const std::uint8_t* data, std::size_t length, const UdpEndpoint& from);
    // One timer tick, as the timer handler makes it.
    void HandleTick();

    NetTime LocalNow() override { return clock.LocalNow(); }
    NetTime ToNetTime(const NetTime& local) override { return clock.ToNetTime(local); }
    NetTime FromNetTime(const NetTime& net) override { return clock.FromNetTime(net); }
    void Report(NodeReport report) override { pendingReports.push_back(std::move(report)); }
    LogLimiter* LogLimits() override { return &logLimits; }

    // Test and simulation seams: the local clock and a wire in place of the socket. Set
    // before Start.
    void SetLocalClock(ClockSync::LocalClock localClock) {
        clock.localClock = std::move(localClock);
    }
    void SetWire(DatagramWire* wire_) { wire = wire_; }

    // The port the socket is bound to; 0 when it is closed.
    unsigned short LocalPort();
    bool IsRunning() const { return running; }
    // The clock offset, read under the node lock.
    std::int64_t ClockOffset();
    // Connections in the pool.
    std::size_t ConCount() { return conPool.size(); }

    static std::string Label(const char* method) {
        return std::string("LumoNode<class ") + NodeConName<Con>::value + ">::" + method;
    }

protected:
    virtual void OnLogin(const ConHandle& connection) { (void)connection; }
    virtual void OnConRemoved(const ConHandle& connection, std::int32_t reason) {
        (void)connection;
        (void)reason;
    }
    virtual void OnConAdded(const ConHandle& connection) { (void)connection; }
    // Whether acknowledgements on this connection may adjust the clock: a connection with a
    // logged-in user unless a derived node knows better.
    virtual bool TrustsClockOf(const ConHandle& connection) {
        return connection && connection->user != nullptr;
    }
    // Who hears the reports: a listener that does nothing unless a derived node has one.
    virtual Emitter& ReportListener() { return silentListener; }

    // Holds the node lock for one operation; on leaving, takes the queued reports, releases
    // the lock and then makes them.
    class Operation {
    public:
        Operation(LumoNode& node, const char* label);
        ~Operation();
        Operation(const Operation&) = delete;
        Operation& operator=(const Operation&) = delete;

    private:
        LumoNode& node_;
        std::optional<LockGuard> guard_;
    };

    void deliver(std::vector<NodeReport>& reports);

    ClockSync clock;
    // Lines of refused datagrams, a few a second per kind, on the node's local clock; the
    // timer writes how many were left out.
    LogLimiter logLimits{[this] { return time_to_ms(clock.LocalNow()); }};
    bool clockSyncOn = true;
    NodeUserPool userPool;
    NodeConPool<Con> conPool;
    OutPacketPool outPool;
    std::atomic<bool> running{false};
    std::atomic<bool> timerStopped{false};
    std::uint32_t timerPeriod = 250;
    std::unique_ptr<std::thread> ioThread;
    std::unique_ptr<std::thread> receiveThread;
    boost::asio::io_context& ioService;
    boost::asio::steady_timer timer;
    UdpSocket socket;
    UdpEndpoint senderEndpoint;
    std::uint8_t receiveBuffer[4096];
    PacketSlot receivedPacket;
    std::vector<NodeReport> pendingReports;

private:
    void openSocket();
    void armTimer();
    void handleTimer(const boost::system::error_code& error);
    // Ticks every connection and removes (and reports) the ones that died. Under the node lock.
    void tickConnections();
    void receiveLoop();
    bool _handleReceiveFrom(const boost::system::error_code& error, std::size_t length);
    bool handleOne(const std::uint8_t* data, std::size_t length, const UdpEndpoint& from);

    Emitter silentListener;
    DatagramWire* wire = nullptr;
    std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work;
    std::mutex stopMutex;
    std::condition_variable stopSignal;
    bool drained = false;
};

// The protocol version a login name asks for, with its "{n}" prefix removed: 1 and the name
// unchanged when there is no prefix.
int ParseProtocolVersion(std::string& name);

extern template class NodeConPool<ClientCon>;
extern template class LumoNode<ClientCon>;
