/*
 * Keeps one peer connection of a node alive and routes its received packets. Tick ends a
 * connection silent for too long, sends keep-alive touches, then runs the chores. Dispatch
 * refreshes the silence clock and hands each packet to the handler for its type. ClientCon passes
 * packets to its connection variables and queues listener reports through the node for new
 * subtitles, new permission bits and state changes; the node makes these reports after releasing
 * its lock.
 */
#include "net/node_con.h"

#include "model/debug_log.h"
#include "model/string_helpers.h"

// ---- NodeCon

NodeCon::NodeCon(const UdpEndpoint& endpoint_, NodeLink* node_, std::uint32_t id_)
    : id(id_), endpoint(endpoint_), node(node_) {
    // Both clocks start at creation, so a new connection gets the full 15000 ms before it is
    // declared silent, and its first touch waits for the touch interval.
    lastReceived = LocalNow();
    lastTouch = lastReceived;
}

NetTime NodeCon::LocalNow() const {
    // Without a node, the connection falls back to the local UTC clock.
    return node ? node->LocalNow() : utc_now();
}

bool NodeCon::Send(UdpPacket&, bool) {
    debug_log("NodeCon::Send", DBG_ODD, "UNIMPLEMENTED!\n");
    return false;
}

std::string& NodeCon::ToString(std::string& out, const char* sep, bool) {
    const std::string addr = endpoint_to_text(endpoint);
    // Only a connection with a logged-in user has a name, rights, venue and version worth
    // printing; otherwise only the id and address are printed.
    if (user) {
        string_appendf(
            out, "Con: id=%ld%sname=\"%s\"%srights=0x%lx%saddr=%s%svenue=\"%s\"%salive=%s,ver=%i",
            static_cast<long>(id), sep, user->name.c_str(), sep,
            static_cast<unsigned long>(user->perms), sep, addr.c_str(), sep, venue.c_str(), sep,
            alive ? "TRUE" : "FALSE", protocolVersion);
    } else {
        string_appendf(out, "Con: id=%ld%s<no user>%saddr=%s", static_cast<long>(id), sep, sep,
                       addr.c_str());
    }
    return out;
}

void NodeCon::Tick(const NetTime& now) {
    const NetTime t = LocalNow();
    // Silence is measured on the local clock, not on the network time now of the tick.
    const std::int64_t silent = ms_between(t, lastReceived);  // INVALID_MS when unknown
    if (silent > CON_SILENCE_DEATH_MS) {
        MarkDead(DEATH_SILENCE);
        return;
    }
    // A touch goes out only on a connected, logged-in connection that has been silent more than
    // 5000 ms and last touched more than 2000 ms ago. For example, 6000 ms of silence with the
    // last touch 2500 ms ago sends one; 1000 ms after the last touch it waits.
    if (state == CON_CONNECTED && user && silent > CON_TOUCH_AFTER_MS &&
        ms_between(t, lastTouch) > CON_TOUCH_EVERY_MS) {
        lastTouch = LocalNow();
        // The counter is raised before the packet is built, so the first touch carries 1.
        ++touchCounter;
        UdpPacketTouch touch(touchCounter);
        Send(touch, true);
    }
    DoChores(now);
}

void NodeCon::OnTouch(UdpPacketTouch& packet) {
    // Acknowledgements are never answered, so two peers never echo a touch back and forth; touches
    // before the connection is established are ignored.
    if (packet.IsAck() || state != CON_CONNECTED) return;
    // The received packet goes back with only the ack flag added, so it keeps the sender's
    // counter.
    packet.flags |= PACKET_FLAG_ACK;
    Send(packet, true);
}

void NodeCon::MarkDead(std::int32_t reason) {
    const std::int32_t old = state;
    state = CON_DISCONNECTED;
    StateChanged(old, CON_DISCONNECTED);
    // The reason is set after StateChanged on purpose. ClientCon::StateChanged calls
    // MarkDead(DEATH_OTHER) again; that nested call sees equal states and stops. This line then
    // overwrites DEATH_OTHER with the caller's reason.
    deathReason = reason;
    alive = false;
}

void NodeCon::Dispatch(UdpPacket& packet) {
    // Only packet types between PT_HI and PT_TEST_AUTO refresh the silence clock, acknowledgements
    // included; other types do not keep the connection alive.
    if (packet.type >= PT_HI && packet.type <= PT_TEST_AUTO) lastReceived = LocalNow();
    // The reader builds the class of the type; a mismatch (never expected) goes to OnOther.
    switch (packet.type) {
        case PT_HI:
            if (auto* p = dynamic_cast<UdpPacketHi*>(&packet)) return OnHi(*p);
            break;
        case PT_BYE:
            if (auto* p = dynamic_cast<UdpPacketBye*>(&packet)) return OnBye(*p);
            break;
        case PT_SHOW:
            if (auto* p = dynamic_cast<UdpPacketShow*>(&packet)) return OnShow(*p);
            break;
        case PT_TOUCH:
            if (auto* p = dynamic_cast<UdpPacketTouch*>(&packet)) return OnTouch(*p);
            break;
        case PT_CHAT:
            if (auto* p = dynamic_cast<UdpPacketChat*>(&packet)) return OnChat(*p);
            break;
        case PT_MSG:
            if (auto* p = dynamic_cast<UdpPacketMsg*>(&packet)) return OnMsg(*p);
            break;
        case PT_PERMS:
            if (auto* p = dynamic_cast<UdpPacketPerms*>(&packet)) return OnPerms(*p);
            break;
        case PT_FILE_HEADER:
            if (auto* p = dynamic_cast<UdpPacketFileHeader*>(&packet)) return OnFileHeader(*p);
            break;
        case PT_FILE_BODY:
            if (auto* p = dynamic_cast<UdpPacketFileBody*>(&packet)) return OnFileBody(*p);
            break;
        case PT_PLAY:
            if (auto* p = dynamic_cast<UdpPacketPlay*>(&packet)) return OnPlay(*p);
            break;
        default:
            break;
    }
    OnOther(packet);
}

// ---- ClientCon

ClientCon::ClientCon(const UdpEndpoint& endpoint_, NodeLink* node_, std::uint32_t id_)
    : NodeCon(endpoint_, node_, id_),
      showVar(this),
      hiByeVar(this),
      msgVar(this),
      permsVar(this),
      playVar(this),
      fileInVar(this),
      fileOutVar(this),
      fileRouter(this, &fileInVar, &fileOutVar) {}

bool ClientCon::Send(UdpPacket& packet, bool stamp) {
    // A missing node is logged, and the packet counts as not sent.
    if (!node) {
        debug_log("ClientCon::Send", DBG_NET,
                  "Tried to send a packet to a ClientCon but its node is NULL!\n");
        return false;
    }
    return node->Send(this, packet, stamp);
}

std::string& ClientCon::ToString(std::string& out, const char* sep, bool verbose) {
    NodeCon::ToString(out, sep, verbose);
    string_appendf(out, "%sSubtitles Out: %s%s", sep, fileOutVar.ToString(",", true).c_str(), sep);
    string_appendf(out, "Subtitles In: %s", fileInVar.ToString(",", true).c_str());
    return out;
}

void ClientCon::Report(NodeReport report) {
    if (node) node->Report(std::move(report));
}

void ClientCon::OnHi(UdpPacketHi& packet) {
    hiByeVar.Receive(packet);
}
void ClientCon::OnBye(UdpPacketBye& packet) {
    hiByeVar.Receive(packet);
}
void ClientCon::OnMsg(UdpPacketMsg& packet) {
    msgVar.Receive(packet);
}

void ClientCon::OnShow(UdpPacketShow& packet) {
    // Only a packet the show variable takes as new, and which is not an acknowledgement, reaches
    // the listener, so repeats are reported once.
    if (showVar.Receive(packet) != QUEUE_NEW || packet.IsAck()) return;
    const std::int32_t number = packet.subNumber;
    // The text is copied into the report, so the queued call does not refer to the packet.
    std::string text = packet.text;
    Report([number, text](Emitter& e) { e.ShowRemoteSubtitle(number, text); });
}

void ClientCon::OnPerms(UdpPacketPerms& packet) {
    if (permsVar.Receive(packet) != QUEUE_NEW || packet.IsAck()) return;
    const std::uint32_t bits = packet.perms;
    Report([bits](Emitter& e) { e.SetPerms(bits); });
}

void ClientCon::OnPlay(UdpPacketPlay& packet) {
    playVar.ApplyReceived(packet);
}

// File packets pass the same sender test as every other variable's: a connection without a
// logged-in user (a stranger's) can never start, feed or finish a file.
bool ClientCon::fileSenderKnown(UdpPacket& packet, const char* label) {
    if (user) return true;
    log_packet_without_user(this, label, packet);
    return false;
}

void ClientCon::OnFileHeader(UdpPacketFileHeader& packet) {
    if (fileSenderKnown(packet, "ClientCon::OnFileHeader")) fileRouter.ReceiveHeader(packet);
}
void ClientCon::OnFileBody(UdpPacketFileBody& packet) {
    if (fileSenderKnown(packet, "ClientCon::OnFileBody")) fileRouter.ReceiveBody(packet);
}

void ClientCon::StateChanged(std::int32_t oldState, std::int32_t newState) {
    if (oldState == newState) return;
    Report([newState](Emitter& e) { e.ConnectionStateChanged(newState); });
    // Entering the disconnected state also marks the connection dead; MarkDead's own call back
    // here stops at the equal-state test.
    if (newState == CON_DISCONNECTED) MarkDead(DEATH_OTHER);
}

void ClientCon::DoChores(const NetTime& now) {
    // Hi and Bye are handled in every state, since they are what establishes and ends a
    // connection; the other variables run only while connected.
    hiByeVar.DoChores(now);
    if (state != CON_CONNECTED) return;
    showVar.DoChores(now);
    playVar.DoChores(now);
    msgVar.DoChores(now);
    permsVar.DoChores(now);
    fileRouter.DoChores(now);
}
