// Peer connections of a node: identity, liveness, keep-alive and the dispatch of received
// packets by type; the client's connection with its connection variables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "model/debug_log.h"
#include "model/ms_time.h"
#include "net/auto_packet.h"
#include "net/con_var.h"
#include "net/con_var_file.h"
#include "net/emitter.h"
#include "net/node_user.h"
#include "net/out_packet.h"
#include "net/packet.h"

// Connection states.
constexpr std::int32_t CON_DISCONNECTED = 0;
constexpr std::int32_t CON_CONNECTING = 1;
constexpr std::int32_t CON_CONNECTED = 2;
constexpr std::int32_t CON_DISCONNECTING = 3;

// Reasons of death.
constexpr std::int32_t DEATH_OTHER = 0;
constexpr std::int32_t DEATH_SILENCE = 3;  // nothing heard for more than 15000 ms

// Liveness limits, in milliseconds of the local clock.
constexpr std::int64_t CON_SILENCE_DEATH_MS = 15000;
constexpr std::int64_t CON_TOUCH_AFTER_MS = 5000;
constexpr std::int64_t CON_TOUCH_EVERY_MS = 2000;
// The most connections a node keeps: a datagram from a new endpoint beyond it is refused.
constexpr std::size_t NODE_CON_LIMIT = 256;

class NodeCon;

// A listener report raised under the node's lock, made after the lock is released.
typedef std::function<void(Emitter&)> NodeReport;

// What a connection needs of the node that owns it.
class NodeLink {
public:
    // Sends one packet to the connection's endpoint (the node's send; its caller holds the
    // node's lock).
    virtual bool Send(NodeCon* connection, UdpPacket& packet, bool stamp) = 0;
    // The local UTC clock of the node.
    virtual NetTime LocalNow() = 0;
    // Local time to network time and back (an invalid time stays invalid).
    virtual NetTime ToNetTime(const NetTime& local) = 0;
    virtual NetTime FromNetTime(const NetTime& net) = 0;
    // Queues a listener report; the node makes it once it has released its lock.
    virtual void Report(NodeReport report) = 0;
    // The limit on lines that peers can cause at will (refusals); none unless the node has one.
    virtual LogLimiter* LogLimits() { return nullptr; }

protected:
    ~NodeLink() = default;
};

class NodeCon : public ConVarConnection {
public:
    NodeCon(const UdpEndpoint& endpoint, NodeLink* node, std::uint32_t id);
    virtual ~NodeCon() = default;
    NodeCon(const NodeCon&) = delete;
    NodeCon& operator=(const NodeCon&) = delete;

    // slot 0
    bool Send(UdpPacket& packet, bool stamp) override;
    // slot 1
    std::string& ToString(std::string& out, const char* separator, bool verbose) override;
    // slot 2: liveness and keep-alive, then the chores. now is the network time of the tick.
    virtual void Tick(const NetTime& now);
    // slot 3: 0 just constructed, 1 taken into the pool, 2 created for an unknown sender.
    virtual void OnCreated(int how) { (void)how; }
    // slots 4 to 14: one handler per packet type.
    virtual void OnHi(UdpPacketHi&) {}
    virtual void OnBye(UdpPacketBye&) {}
    virtual void OnShow(UdpPacketShow&) {}
    virtual void OnPlay(UdpPacketPlay&) {}
    virtual void OnChat(UdpPacketChat&) {}
    virtual void OnMsg(UdpPacketMsg&) {}
    virtual void OnPerms(UdpPacketPerms&) {}
    virtual void OnFileHeader(UdpPacketFileHeader&) {}
    virtual void OnFileBody(UdpPacketFileBody&) {}
    virtual void OnTouch(UdpPacketTouch& packet);
    virtual void OnOther(UdpPacket&) {}
    // slot 15: called after state was set, also with equal values.
    virtual void StateChanged(std::int32_t oldState, std::int32_t newState) {
        (void)oldState;
        (void)newState;
    }
    // slot 16
    virtual void DoChores(const NetTime& now) { (void)now; }

    const NodeUser* LoggedInUser() const override { return user; }
    LogLimiter* LogLimits() override { return node ? node->LogLimits() : nullptr; }

    // state := 0 (reported through StateChanged), then the reason, then not alive.
    void MarkDead(std::int32_t reason);
    // The node's entry for one received packet (acknowledgements included).
    void Dispatch(UdpPacket& packet);

    NetTime LocalNow() const;

    std::uint32_t id;
    const NodeUser* user = nullptr;  // inside the node's user pool; not owned
    std::string venue;
    UdpEndpoint endpoint;
    NodeLink* node;  // not owned; outlives its connections
    bool alive = true;
    std::int32_t state = CON_DISCONNECTED;
    std::int32_t deathReason = DEATH_OTHER;
    NetTime lastReceived;  // local clock
    NetTime lastTouch;     // local clock
    std::uint32_t touchCounter = 0;
    std::int32_t protocolVersion = 1;
};

// The client's connection: it owns the connection variables and forwards what they accept to
// the node's listener.
class ClientCon : public NodeCon {
public:
    ClientCon(const UdpEndpoint& endpoint, NodeLink* node, std::uint32_t id);
    ~ClientCon() override = default;

    bool Send(UdpPacket& packet, bool stamp) override;
    std::string& ToString(std::string& out, const char* separator, bool verbose) override;
    void OnHi(UdpPacketHi& packet) override;
    void OnBye(UdpPacketBye& packet) override;
    void OnShow(UdpPacketShow& packet) override;
    void OnPlay(UdpPacketPlay& packet) override;
    void OnMsg(UdpPacketMsg& packet) override;
    void OnPerms(UdpPacketPerms& packet) override;
    void OnFileHeader(UdpPacketFileHeader& packet) override;
    void OnFileBody(UdpPacketFileBody& packet) override;
    void StateChanged(std::int32_t oldState, std::int32_t newState) override;
    void DoChores(const NetTime& now) override;

    // Queues a report to the node's listener (nothing without a node).
    void Report(NodeReport report);

    ClientVarShow showVar;
    ClientVarHiBye hiByeVar;
    ClientVarMsg msgVar;
    ClientVarPerms permsVar;
    ClientVarPlay playVar;
    ClientVarFileIn fileInVar;
    ClientVarFileOut fileOutVar;
    ConVarFile fileRouter;

private:
    bool fileSenderKnown(UdpPacket& packet, const char* label);
};
