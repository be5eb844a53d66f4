// The web-tunnel owner of the network controller: when the tunnel opens it asks for a node
// connected to the tunnel's local endpoint, with the login it keeps; when the tunnel is lost
// it reports connection state 0.
//
// Threads: made, started and deleted on the GUI thread; tunnelOpened and tunnelClosed run on
// the tunnel's thread after the tunnel has released its own locks, and only tell the
// listener (which posts). The login is written before Start and only read afterwards; the
// active flag is written on the GUI thread and read on the tunnel's, so it is atomic.
#pragma once

#include <atomic>
#include <string>

#include "net/net_ports.h"
#include "tunnel/easy_drill.h"

class LumoDrill : public EasyDrill, public NetTunnel {
public:
    explicit LumoDrill(DrillListener* listener);
    // Stops the tunnel before the login texts go.
    ~LumoDrill() override;

    void SetLogin(const std::string& user, const std::string& password,
                  const std::string& venue) override;
    bool Start(const std::string& server, const std::string& proxy) override {
        return EasyDrill::Start(server, proxy);
    }
    void SetActive(bool on) override { active = on; }

    void tunnelOpened() override;
    void tunnelClosed() override;

    // Makes tunnel owners for the network controller.
    static TunnelMaker Maker();

private:
    DrillListener* netHeart;
    std::string connectUser;
    std::string connectPassword;
    std::string connectVenue;
    std::atomic<bool> active{true};
};
