// The network controller joined to the program: it owns NetHeart with the toolkit's poster and
// timeouts, serves the controller's network part and the network panel's operations, and
// turns the network controller's calls into the controller's operations. Built by the
// controller and deleted first when the controller goes. GUI thread only (the network
// threads reach NetHeart only through its relays, which post).
#pragma once

#include <memory>

#include "net/net_heart.h"
#include "operator/control/fl_net_ports.h"
#include "operator/control/network_part.h"
#include "operator/panels/net_panel.h"

class Heart;

class NetLink : public NetworkPart, public NetHost, public NetPanelOps {
public:
    explicit NetLink(Heart& owner);
    // Stops the node's and the tunnel's threads.
    ~NetLink() override;
    NetLink(const NetLink&) = delete;
    NetLink& operator=(const NetLink&) = delete;

    // NetworkPart
    void send_subtitle(const char* text, int index) override;
    void upload_subtitles(const SubtitleDoc& doc) override;
    unsigned permissions() const override { return net_->GetPerms(); }

    // NetHost
    void show_at(int number, const std::string& text) override;
    void set_cursor(int index, bool hide) override;
    void update_controls() override;
    void load_network_subtitles(const std::string& text, const std::string& name) override;
    int protocol_version() const override;
    const char* translate(const char* english) const override;
    void show_net_message(const char* text) override;
    void flush() override;

    // NetPanelOps
    int state() const override { return net_->GetState(); }
    unsigned perms() const override { return net_->GetPerms(); }
    bool uses_tunnel() const override { return net_->UsesTunnel(); }
    void connect(const std::string& server, const std::string& login, const std::string& password,
                 const std::string& venue) override;
    void disconnect(bool force) override { net_->Disconnect(force); }
    void panic() override { net_->ClickedPanic(); }
    std::int64_t delay_ms() const override { return net_->Delay(); }
    void set_delay_ms(std::int64_t ms) override { net_->SetDelay(ms); }
    void set_view(NetPanel* view) override { view_ = view; }
    void leave_view(NetPanel* view) override {
        if (view_ == view) view_ = nullptr;
    }

    NetHeart& net() { return *net_; }

private:
    Heart& heart_;
    FlPoster poster_;
    FlTimers timers_;
    NetPanel* view_ = nullptr;
    std::unique_ptr<NetHeart> net_;
};
