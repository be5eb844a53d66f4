// The client's side of the Hi/Bye, Show and Play variables: the packets it builds and what it
// makes of the server's answers.
#include "model/debug_log.h"
#include "net/con_var.h"
#include "net/node_con.h"

namespace {

NodeCon* node_con(ConVarConnection* con) {
    return dynamic_cast<NodeCon*>(con);
}

NetTime to_net(ConVarConnection* con, const NetTime& local) {
    NodeCon* c = node_con(con);
    return c && c->node ? c->node->ToNetTime(local) : local;
}

NetTime from_net(ConVarConnection* con, const NetTime& net) {
    NodeCon* c = node_con(con);
    return c && c->node ? c->node->FromNetTime(net) : net;
}

}  // namespace

bool ClientVarShow::SendShow(int number, const std::string& text) {
    // The number, the text and its NUL fill at most one datagram's body. A longer text is cut
    // at a character boundary so that the subtitle still goes out (and its resends fit).
    const std::size_t room = static_cast<std::size_t>(UDP_MAX_BODY) - 4 - 1;
    if (text.size() <= room) {
        UdpPacketShow packet(PACKET_NO_NUMBER, number, text);
        return SendNumbered(packet);
    }
    std::size_t cut = room;
    // A character has at most three continuation bytes; text that is no UTF-8 is cut anywhere.
    for (int back = 0;
         back < 3 && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80; ++back)
        --cut;
    debug_log("ClientVarShow::SendShow", DBG_NET,
              "Show text of %ld bytes cut to %ld bytes to fit one datagram.\n",
              static_cast<long>(text.size()), static_cast<long>(cut));
    UdpPacketShow packet(PACKET_NO_NUMBER, number, text.substr(0, cut));
    return SendNumbered(packet);
}

bool ClientVarHiBye::SendHi(const std::string& clientId, const std::string& loginName,
                            const std::string& password) {
    UdpPacketHi packet(PACKET_NO_NUMBER, clientId, loginName, password);
    return SendNumbered(packet);
}

bool ClientVarHiBye::SendBye() {
    UdpPacketBye packet;
    return SendNumbered(packet);
}

void ClientVarHiBye::receive(UdpPacket& packet, std::int32_t result, const NodeUser*) {
    NodeCon* c = node_con(con);
    if (!c) return;
    const UdpPacket* last = queue.LastSent();
    // Only the echo of the Hi or Bye sent last counts: the queue has then marked it.
    const bool echoesLast =
        last && last->type == packet.type && last->IsAck() && last->number == packet.number;
    if (packet.type == PT_HI) {
        if (packet.IsAck()) {
            if (echoesLast && c->state != CON_CONNECTED) {
                const std::int32_t old = c->state;
                c->state = CON_CONNECTED;
                c->StateChanged(old, CON_CONNECTED);
            }
            return;
        }
        std::string text;
        c->ToString(text, ",", true);
        debug_log("ClientVarHiBye::receive", DBG_NET,
                  "Received a Hi! from this con(nection): %s. Why, dude?!\n", text.c_str());
        c->MarkDead(DEATH_OTHER);
        return;
    }
    if (packet.type != PT_BYE) return;
    if (packet.IsAck()) {
        if (c->state == CON_DISCONNECTING) {
            if (echoesLast) c->MarkDead(DEATH_OTHER);
        } else {
            debug_log("ClientVarHiBye::receive", DBG_NET,
                      "A connection acknowledged my bye, even thou it isn't disconnecting! "
                      "Ignoring it.\n");
        }
        return;
    }
    if (result != QUEUE_NEW) return;
    packet.flags |= PACKET_FLAG_ACK;
    if (SendPacket(packet)) queue.JustSent(packet);
    c->MarkDead(DEATH_OTHER);
}

bool ClientVarPlay::SendPlay(const PlayerState& state) {
    UdpPacketPlay packet;
    packet.startTimestamp = is_valid_time(state.stamp) ? to_net(con, state.stamp) : NetTime();
    packet.startTimecode = state.base;
    packet.delay = state.delay;
    packet.speed = state.speed;
    packet.isPlaying = state.playing;
    packet.shownSub = state.shown;
    packet.nextSub = state.cursor;
    return SendNumbered(packet);
}

void ClientVarPlay::ApplyReceived(UdpPacketPlay& packet) {
    if (Receive(packet) != QUEUE_NEW || packet.IsAck()) return;
    PlayerState state(packet.startTimecode, packet.delay, packet.speed);
    if (is_valid_time(packet.startTimestamp)) state.stamp = from_net(con, packet.startTimestamp);
    state.playing = packet.isPlaying;
    state.shown = packet.shownSub;
    state.cursor = packet.nextSub;
    if (auto* c = dynamic_cast<ClientCon*>(con))
        c->Report([state](Emitter& e) { e.SetRemotePlayerState(state); });
}
