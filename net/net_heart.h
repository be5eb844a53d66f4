// The application's one network controller: it connects to the subtitle server (directly or
// through the web tunnel), sends the shown subtitle, the player state and the document, shows
// what the server relays (at once or after the set delay), keeps the connection state and the
// permission bits for the controls, and reconnects after an established connection was lost.
//
// Threads: every operation below, the timeouts and all posted work run on the GUI thread, and
// every member is touched only there. The node's and the tunnel's threads reach the
// controller only through their relays, which copy the report, post it with the GuiPoster
// and return: they take no lock and touch no member. Each posted item carries the identity of
// the node or tunnel owner that raised it and does nothing when that object has since been
// deleted, or when the controller itself is gone.
//
// Lock order: the toolkit's, this controller's, the reconnect timer's and the scheduler's,
// the tunnel owner's, the node's. The controller's lock is released before it calls the
// application controller or the player, so that a call back in never deadlocks. Because no
// network thread waits for any of these locks, the GUI thread may delete a node or a tunnel
// owner (joining their threads) while it holds them.
#pragma once

#include <boost/asio/io_context.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "net/lock.h"
#include "net/net_ports.h"
#include "net/node_user.h"
#include "net/player_state.h"
#include "net/reconnect_timer.h"
#include "net/sub_scheduler.h"

class SubtitleDoc;

// The permission bits while not connected: every right.
constexpr std::uint32_t PERMS_OFFLINE = 15;

// How a server text is reached: ":host+proxy" through the web tunnel, "#host" or "host"
// directly ("+proxy" then dropped); blanks around both parts trimmed.
struct ServerRoad {
    bool tunnel = false;
    std::string address;
    std::string proxy;
};
ServerRoad ParseServerText(const std::string& server);

// The login name for the protocol version: "{2}" + user for 2, user otherwise.
std::string LoginName(const std::string& user, int protocolVersion);

class NetHeart : public Lockable {
public:
    // host, poster and timers must outlive the controller. makeNode null: the real client
    // node. makeTunnel null: the web tunnel cannot be created.
    NetHeart(NetHost* host, GuiPoster* poster, GuiTimers* timers, NodeMaker makeNode = nullptr,
             TunnelMaker makeTunnel = nullptr);
    // Stops the node's and the tunnel's threads; posted work that has not run is dropped.
    ~NetHeart();
    NetHeart(const NetHeart&) = delete;
    NetHeart& operator=(const NetHeart&) = delete;

    // Null: received player states are only remembered.
    void SetPlayer(NetPlayer* p) { player = p; }

    void Connect(const std::string& server, const std::string& user, const std::string& password,
                 const std::string& venue);
    // false: a graceful farewell when connected; true (or not connected): everything stops at
    // once. Never followed by a reconnection; drops the held-back subtitles.
    void Disconnect(bool force);
    void SendSubtitle(const std::string& text, int number);
    void SendPlayerState(const PlayerState& state);
    // True when the document went out.
    bool UploadSubtitles(const SubtitleDoc* doc);
    void ClickedPanic();
    void ShowNetMessage(const char* text);

    // For the panel and the controls.
    std::int32_t GetState() const { return state; }
    std::uint32_t GetPerms() const { return perms; }
    bool UsesTunnel() const { return drill != nullptr; }
    bool HasClient() const { return client != nullptr; }
    std::int64_t Delay() const { return subScheduler.delay; }  // ms
    void SetDelay(std::int64_t ms) { subScheduler.delay = ms < 0 ? 0 : ms; }
    std::size_t HeldSubtitles() { return subScheduler.Waiting(); }
    bool ReconnectPending() const { return reconnectTimer.Pending(); }
    const ReconnectTimer& Reconnection() const { return reconnectTimer; }

private:
    class NodeRelay;
    class DrillRelay;
    friend class NodeRelay;
    friend class DrillRelay;

    // Runs work on the GUI thread unless the controller is gone by then.
    static bool postTo(GuiPoster* poster, const std::weak_ptr<NetHeart*>& self,
                       std::function<void(NetHeart&)> work);

    void startWebTunnel(const std::string& login, const std::string& server,
                        const std::string& password, const std::string& venue,
                        const std::string& proxy);
    void createNode(const std::string& venue, const std::string& address, const std::string& login,
                    const std::string& password);
    bool createClient();
    void DeleteClient();
    void DeleteDrill();
    void sendShowIfChanged(const std::string& text, int number);
    void SetState(std::int32_t s);
    void forgetRemote();
    bool ownsClient(std::uint64_t id) const { return client && clientId == id; }
    bool ownsDrill(std::uint64_t id) const { return drill && drillId == id; }

    // The GUI-thread halves of the reports.
    void remoteSubtitle(std::uint64_t id, std::int32_t number, const std::string& text,
                        const NetTime& arrived);
    void remotePlayerState(std::uint64_t id, const PlayerState& s);
    void nodeStateChanged(std::uint64_t id, std::int32_t s);
    void connectionStateChanged(std::int32_t s);
    void receivedSubtitles(std::uint64_t id, const std::string& text);
    void receivedPerms(std::uint64_t id, std::uint32_t bits);
    void connectDirect(std::uint64_t id, const std::string& address, const std::string& user,
                       const std::string& password, const std::string& venue);
    void showDelayed(std::int32_t number, const std::string& text);

    NetHost* host;
    NetPlayer* player = nullptr;
    GuiPoster* poster;
    GuiTimers* timers;
    NodeMaker makeNode;
    TunnelMaker makeTunnel;

    boost::asio::io_context ioService;  // the node's I/O thread runs it; outlives the node
    std::unique_ptr<NodeRelay> nodeRelay;
    std::unique_ptr<NetNode> client;
    std::uint64_t clientId = 0;
    int clientRank = 0;  // the furthest state the node reported (disconnected furthest)
    std::unique_ptr<DrillRelay> drillRelay;
    std::unique_ptr<NetTunnel> drill;
    std::uint64_t drillId = 0;
    std::uint64_t nextId = 1;

    ReconnectTimer reconnectTimer;
    std::uint32_t perms = PERMS_OFFLINE;
    std::int32_t state = 0;
    std::int32_t remoteNumber = -1;
    std::string remoteText;
    bool hasRemoteText = false;
    PlayerState remoteState;
    bool hasRemoteState = false;
    std::int32_t lastSentNumber = -3;
    std::string lastSentText;
    SubScheduler subScheduler;

    // Posted work holds a weak reference; cleared first by the destructor.
    std::shared_ptr<NetHeart*> alive;
};
