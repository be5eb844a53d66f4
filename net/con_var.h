// Connection variables: one kind of traffic carried reliably on one connection. A variable
// numbers what it sends, resends it until acknowledged, acknowledges what it receives, drops
// duplicates and refuses packets from senders without a user or without the needed bits.
#pragma once

#include <cstdint>
#include <string>

#include "model/debug_log.h"
#include "model/ms_time.h"
#include "net/node_user.h"
#include "net/packet.h"
#include "net/packet_queue.h"
#include "net/packet_reader.h"
#include "net/player_state.h"

// Flags of GenConVar.
constexpr std::uint32_t CONVAR_ACK = 0x1;         // acknowledge new and repeated packets
constexpr std::uint32_t CONVAR_RESEND = 0x2;      // resend unacknowledged packets every interval
constexpr std::uint32_t CONVAR_NEEDS_USER = 0x4;  // refuse packets on a connection without a user
constexpr std::uint32_t CONVAR_REPORT_ACK = 0x8;  // report accepted acknowledgements (else 0)

// What a variable needs of the connection that owns it.
class ConVarConnection {
public:
    // Sends the packet to the peer; with stamp the node sets its sent time (and, for an ACK,
    // first moves the peer's stamp into orig). False when nothing was sent.
    virtual bool Send(UdpPacket& packet, bool stamp) = 0;
    // The logged-in user, or null.
    virtual const NodeUser* LoggedInUser() const = 0;
    virtual std::string& ToString(std::string& out, const char* separator, bool verbose) = 0;
    // The limit on the lines of refused packets; none (every line written) unless it has one.
    virtual LogLimiter* LogLimits() { return nullptr; }

protected:
    ~ConVarConnection() = default;
};

// Logs a packet refused because its connection (may be null) has no logged-in user. Anyone can
// send these at will: the line goes through the connection's limit, and its texts are built
// only when it is written.
void log_packet_without_user(ConVarConnection* con, const char* label, UdpPacket& packet);

class ConVar {
public:
    explicit ConVar(ConVarConnection* connection) : con(connection) {}
    ConVar(const ConVar&) = delete;
    ConVar& operator=(const ConVar&) = delete;

    virtual std::int32_t JustReceived(UdpPacket& packet);
    virtual void JustSent(UdpPacket& packet);
    virtual void DoChores(const NetTime& now);
    virtual NetTime GetLastResponseTime();
    virtual std::uint32_t GetLastNumSent();
    virtual std::string ToString(const char* separator, bool verbose);

    // Through the connection, stamped. False when it did not go out.
    bool SendPacket(UdpPacket& packet);

    ConVarConnection* con;  // not owned; outlives its variables

protected:
    // Members of their connection; never destroyed through a base pointer.
    ~ConVar() = default;
};

// Queue names as the diagnostic labels spell them.
template <class Q>
struct ConVarQueueName;
template <class T>
struct ConVarQueueName<OTOPQueue<T>> {
    static std::string value() {
        return std::string("OTOPQueue<class ") + PacketClassName<T>::value + ">";
    }
};
template <>
struct ConVarQueueName<MTOPQueue> {
    static std::string value() { return "MTOPQueue"; }
};

template <class Q>
class GenConVar : public ConVar {
public:
    GenConVar(ConVarConnection* connection, std::int64_t interval_, std::uint32_t flags_,
              std::uint32_t neededPerms_)
        : ConVar(connection), interval(interval_), flags(flags_), neededPerms(neededPerms_) {}

    void JustSent(UdpPacket& packet) override { queue.JustSent(packet); }

    void DoChores(const NetTime& now) override {
        if (!(flags & CONVAR_RESEND)) return;
        for (int i = 0; i < 49; ++i) {
            UdpPacket* p = queue.GetPacketToResend(now, interval);
            if (!p) break;
            // Unsent, it keeps its old sent time and is due again on the next pass.
            if (!SendPacket(*p)) break;
            queue.JustSent(*p);
        }
    }

    std::uint32_t GetLastNumSent() override { return queue.GetLastNumSent(); }
    std::string ToString(const char*, bool) override { return std::string(); }

    // The checking entry for every received packet of this variable: 0 refused or ignored,
    // 1 new (or an accepted acknowledgement, when reported), 2 duplicate.
    std::int32_t Receive(UdpPacket& packet) {
        const NodeUser* user = con ? con->LoggedInUser() : nullptr;
        if (!user && (flags & CONVAR_NEEDS_USER)) {
            static const std::string label = Label("Receive");
            log_packet_without_user(con, label.c_str(), packet);
            return QUEUE_IGNORED;
        }
        const std::int32_t result = ReceiveInQueue(packet);
        if (result == QUEUE_NEW && !packet.IsAck() && user &&
            (neededPerms & user->perms) != neededPerms) {
            std::string userText, conText;
            user->ToString(userText, ", ");
            con->ToString(conText, ",", true);
            debug_log(Label("Receive").c_str(), DBG_NET,
                      "User %s on con %s tried to do something he isn't allowed to! %s\n",
                      userText.c_str(), conText.c_str(), PacketToString(packet, ",").c_str());
            errorPerms(user->perms);
            return QUEUE_IGNORED;
        }
        receive(packet, result, user);
        return result;
    }

    // Numbers a new packet after the last one sent, sends it and records it for resending.
    // A packet that did not go out (for instance one too long for a datagram) is not recorded
    // and its number is used again by the next packet.
    bool SendNumbered(UdpPacket& packet) {
        packet.number = GetLastNumSent() + 1;
        if (!SendPacket(packet)) return false;
        JustSent(packet);
        return true;
    }

    virtual std::int32_t ReceiveInQueue(UdpPacket& packet) {
        std::int32_t result = queue.JustReceived(packet);
        if (!packet.IsAck()) {
            if ((flags & CONVAR_ACK) && (result == QUEUE_NEW || result == QUEUE_DUPLICATE)) {
                PacketSlot ack;
                if (PacketReader::Copy(packet, ack)) {
                    ack->flags |= PACKET_FLAG_ACK;
                    if (SendPacket(*ack.get())) queue.JustSent(*ack.get());
                }
                if (result == QUEUE_DUPLICATE) result = QUEUE_IGNORED;
            }
        } else if (!(flags & CONVAR_REPORT_ACK)) {
            result = QUEUE_IGNORED;
        }
        return result;
    }

    // Called for a packet that passed the checks; nothing here.
    virtual void receive(UdpPacket&, std::int32_t, const NodeUser*) {}

    virtual void errorPerms(std::uint32_t granted) {
        debug_log(Label("errorPerms").c_str(), DBG_NET,
                  "Unsufficient permissions: granted = %ld vs needed = %ld\n",
                  static_cast<long>(granted), static_cast<long>(neededPerms));
    }

    // "GenConVar<class OTOPQueue<class UdpPacketShow> >::method".
    static std::string Label(const char* method) {
        const std::string q = ConVarQueueName<Q>::value();
        return "GenConVar<class " + q + (q.back() == '>' ? " >" : ">") + "::" + method;
    }

    std::int64_t interval;
    Q queue;
    std::uint32_t flags;
    std::uint32_t neededPerms;

protected:
    ~GenConVar() = default;
};

// The client's variables, one set per connection.
class ClientVarShow : public GenConVar<OTOPQueue<UdpPacketShow>> {
public:
    explicit ClientVarShow(ConVarConnection* connection)
        : GenConVar(connection, 1000, CONVAR_ACK | CONVAR_RESEND | CONVAR_NEEDS_USER, PERM_DRIVE) {}
    // A numbered Show of the subtitle number (-1 free text, -2 hide) and text.
    bool SendShow(int number, const std::string& text);
};

class ClientVarHiBye : public GenConVar<MTOPQueue> {
public:
    explicit ClientVarHiBye(ConVarConnection* connection);
    // The server's answers: acknowledgements of Hi and Bye, a Hi or a Bye of its own.
    void receive(UdpPacket& packet, std::int32_t result, const NodeUser* user) override;
    bool SendHi(const std::string& clientId, const std::string& loginName,
                const std::string& password);
    bool SendBye();
};

class ConVarMsg : public GenConVar<OTOPQueue<UdpPacketMsg>> {
public:
    explicit ConVarMsg(ConVarConnection* connection)
        : GenConVar(connection, 500, CONVAR_NEEDS_USER, 0) {}
};

class ClientVarMsg : public ConVarMsg {
public:
    explicit ClientVarMsg(ConVarConnection* connection) : ConVarMsg(connection) {}
};

class ClientVarPerms : public GenConVar<OTOPQueue<UdpPacketPerms>> {
public:
    explicit ClientVarPerms(ConVarConnection* connection)
        : GenConVar(connection, 1000, CONVAR_ACK | CONVAR_RESEND | CONVAR_NEEDS_USER,
                    PERM_SEND_PERMS) {}
};

class ClientVarPlay : public GenConVar<OTOPQueue<UdpPacketPlay>> {
public:
    explicit ClientVarPlay(ConVarConnection* connection)
        : GenConVar(connection, 1000, CONVAR_ACK | CONVAR_RESEND | CONVAR_NEEDS_USER, PERM_DRIVE) {}
    // A numbered Play of the state, its start timestamp in network time.
    bool SendPlay(const PlayerState& state);
    // A received Play: checked, and when new reported with its start in the local clock.
    void ApplyReceived(UdpPacketPlay& packet);
};
