/*
 * Carries the out-of-line parts of the connection variables: the rate-limited log line for packets
 * refused for lack of a user, the base variable's fallback methods, the stamped send through the
 * owning connection, and the Hi/Bye variable's setup.
 */
#include "net/con_var.h"

void log_packet_without_user(ConVarConnection* con, const char* label, UdpPacket& packet) {
    static const char* const format =
        "This packet cannot come from a connection (%s) without a user! %s\n";
    // The connection's limiter is asked first, keyed by label and format, so when it turns the
    // line down neither the connection text nor the packet text is built.
    LogLimiter* limits = con ? con->LogLimits() : nullptr;
    if (limits && !limits->Admit(label, DBG_NET, format)) return;
    std::string conText;
    if (con) con->ToString(conText, ",", true);
    debug_log(label, DBG_NET, format, conText.c_str(), PacketToString(packet, ",").c_str());
}

// The base fallbacks log under DBG_ODD and return neutral values: 0, a not-a-date-time stamp or
// PACKET_NO_NUMBER.
std::int32_t ConVar::JustReceived(UdpPacket&) {
    debug_log("ConVar::JustReceived", DBG_ODD, "UNIMPLEMENTED!\n");
    return 0;
}
void ConVar::JustSent(UdpPacket&) {
    debug_log("ConVar::JustSent", DBG_ODD, "UNIMPLEMENTED!\n");
}
void ConVar::DoChores(const NetTime&) {
    debug_log("ConVar::DoChores", DBG_ODD, "UNIMPLEMENTED!\n");
}
NetTime ConVar::GetLastResponseTime() {
    debug_log("ConVar::GetLastResponseTime", DBG_ODD, "UNIMPLEMENTED!\n");
    return NetTime(boost::posix_time::not_a_date_time);
}
std::uint32_t ConVar::GetLastNumSent() {
    debug_log("ConVar::GetLastNumSent", DBG_ODD, "UNIMPLEMENTED!\n");
    return PACKET_NO_NUMBER;
}
std::string ConVar::ToString(const char*, bool) {
    return std::string();
}

bool ConVar::SendPacket(UdpPacket& packet) {
    // False without a connection; stamp is always true here, so the node sets the sent time.
    return con && con->Send(packet, true);
}

ClientVarHiBye::ClientVarHiBye(ConVarConnection* connection)
    : GenConVar(connection, 1000, CONVAR_RESEND | CONVAR_NEEDS_USER, 0) {
    static const int hiBye[] = {PT_HI, PT_BYE, 0};
    // The list ends with 0; only Hi and Bye packets are accepted by this queue.
    queue.SetAcceptedTypes(hiBye);
}
