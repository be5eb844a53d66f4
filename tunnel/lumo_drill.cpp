/*
 * Bridges a web tunnel to the network controller: once the tunnel opens, it asks the listener to
 * connect to the tunnel's local port with the stored login, and when the tunnel is lost it reports
 * state 0.
 */
#include "tunnel/lumo_drill.h"

#include <new>

#include "model/string_helpers.h"

LumoDrill::LumoDrill(DrillListener* listener) : netHeart(listener) {}

LumoDrill::~LumoDrill() {
    Stop();
}

void LumoDrill::SetLogin(const std::string& user, const std::string& password,
                         const std::string& venue) {
    connectUser = user;
    connectPassword = password;
    connectVenue = venue;
}

void LumoDrill::tunnelOpened() {
    if (!active || !netHeart) return;
    std::string address;
    // A local port of 50123, for example, gives "localhost:50123".
    string_appendf(address, "localhost:%u", static_cast<unsigned>(LocalPort()));
    netHeart->ConnectDirect(address, connectUser, connectPassword, connectVenue);
}

void LumoDrill::tunnelClosed() {
    if (active && netHeart) netHeart->ConnectionStateChanged(0);
}

TunnelMaker LumoDrill::Maker() {
    return [](DrillListener* listener) -> std::unique_ptr<NetTunnel> {
        // With nothrow, a failed allocation yields an empty pointer rather than an exception.
        return std::unique_ptr<NetTunnel>(new (std::nothrow) LumoDrill(listener));
    };
}
