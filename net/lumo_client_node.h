// The real client node behind the network controller's NetNode outlet.
//
// Threads: made, driven and deleted on the GUI thread; the node's own I/O and receive threads
// report to the listener after releasing the node's lock. Deleting it stops and joins them.
#pragma once

#include <memory>

#include "net/lumo_client.h"
#include "net/net_ports.h"

class LumoClientNode : public NetNode {
public:
    // Throws when the node's socket cannot be bound (the maker reports it).
    LumoClientNode(boost::asio::io_context& io, Emitter* listener);
    ~LumoClientNode() override;

    void SetLogin(const std::string& identity, const std::string& user,
                  const std::string& password) override;
    bool Connect(const std::string& address) override;
    bool Disconnect() override { return client.Disconnect(); }
    bool SendShow(int number, const std::string& text) override {
        return client.SendShow(number, text);
    }
    bool SendPlayerState(const PlayerState& state) override {
        return client.SendPlayerState(state);
    }
    bool SendSubtitles(const std::string& text) override { return client.SendSubtitles(text); }

    LumoClient& Client() { return client; }

    // Makes nodes identified "Lumo!"; null (logged) when one cannot be made.
    static NodeMaker Maker();

private:
    LumoClient client;
};
