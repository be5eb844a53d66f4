/*
 * Drives one network session from the GUI thread. It parses the server text and makes either a
 * direct client node or a web tunnel that later asks for a direct node. It then tracks connection
 * state, permissions and what the remote side last showed. Reports from node and tunnel threads
 * come through relays that only post closures. Each closure holds a weak pointer to the controller
 * and the id of its node or tunnel, so work for a destroyed controller, or reports of a replaced
 * node or tunnel, are dropped. Outgoing subtitles and player states need a connected state and the
 * drive permission.
 */
#include "net/net_heart.h"

#include <cstdlib>
#include <ctime>

#include "model/debug_log.h"
#include "model/string_helpers.h"
#include "model/subtitle_doc.h"
#include "net/lumo_client_node.h"
#include "net/node_con.h"

// ---- the relays: run on the node's and the tunnel's threads, and only post

class NetHeart::NodeRelay : public Emitter {
public:
    // createClient gives each relay a fresh id and keeps the relay until its node has been
    // deleted.
    NodeRelay(GuiPoster* poster_, GuiTimers* timers_, std::weak_ptr<NetHeart*> self_,
              std::uint64_t id_)
        : poster(poster_), timers(timers_), self(std::move(self_)), id(id_) {}

    void ShowRemoteSubtitle(std::int32_t number, const std::string& text) override {
        // The arrival time is read on the reporting thread, so a delayed subtitle counts from
        // receipt, not from when the GUI thread runs the closure.
        const NetTime arrived = timers->now();
        // Only the id is captured, never the relay, which may be deleted before the closure runs.
        const std::uint64_t from = id;
        postTo(poster, self, [from, number, text, arrived](NetHeart& h) {
            h.remoteSubtitle(from, number, text, arrived);
        });
    }
    void SetRemotePlayerState(const PlayerState& s) override {
        const std::uint64_t from = id;
        postTo(poster, self, [from, s](NetHeart& h) { h.remotePlayerState(from, s); });
    }
    void ConnectionStateChanged(std::int32_t s) override {
        const std::uint64_t from = id;
        postTo(poster, self, [from, s](NetHeart& h) { h.nodeStateChanged(from, s); });
    }
    void SetSubtitles(const std::string& text) override {
        const std::uint64_t from = id;
        postTo(poster, self, [from, text](NetHeart& h) { h.receivedSubtitles(from, text); });
    }
    void SetPerms(std::uint32_t bits) override {
        const std::uint64_t from = id;
        postTo(poster, self, [from, bits](NetHeart& h) { h.receivedPerms(from, bits); });
    }

private:
    GuiPoster* const poster;
    GuiTimers* const timers;
    // Points at the controller's alive pointer, so it stops resolving once the controller's
    // destructor resets it.
    const std::weak_ptr<NetHeart*> self;
    const std::uint64_t id;
};

class NetHeart::DrillRelay : public DrillListener {
public:
    // Works like NodeRelay, but with the tunnel's id, which ownsDrill checks.
    DrillRelay(GuiPoster* poster_, std::weak_ptr<NetHeart*> self_, std::uint64_t id_)
        : poster(poster_), self(std::move(self_)), id(id_) {}

    void ConnectDirect(const std::string& address, const std::string& user,
                       const std::string& password, const std::string& venue) override {
        const std::uint64_t from = id;
        postTo(poster, self, [from, address, user, password, venue](NetHeart& h) {
            h.connectDirect(from, address, user, password, venue);
        });
    }
    void ConnectionStateChanged(std::int32_t s) override {
        const std::uint64_t from = id;
        postTo(poster, self, [from, s](NetHeart& h) {
            // A state change from a tunnel that has since been replaced is dropped here, on the
            // GUI thread.
            if (h.ownsDrill(from)) h.connectionStateChanged(s);
        });
    }

private:
    GuiPoster* const poster;
    const std::weak_ptr<NetHeart*> self;
    const std::uint64_t id;
};

bool NetHeart::postTo(GuiPoster* poster, const std::weak_ptr<NetHeart*>& self,
                      std::function<void(NetHeart&)> work) {
    std::weak_ptr<NetHeart*> target = self;
    const bool queued = poster->post([target, work] {
        // Runs on the GUI thread. Once the destructor has reset alive, the lock fails and the work
        // is skipped.
        if (std::shared_ptr<NetHeart*> h = target.lock()) work(**h);
    });
    // A refused post is only logged; the report is not retried.
    if (!queued)
        debug_log("NetHeart::postTo", DBG_NET,
                  "The GUI thread's queue is full; a network report is lost.\n");
    return queued;
}

// ---- texts

ServerRoad ParseServerText(const std::string& server) {
    ServerRoad road;
    std::string rest = server;
    // A leading ':' selects the web tunnel. A leading '#' is only stripped, and any other text is
    // a direct address.
    if (!rest.empty() && rest[0] == ':') {
        road.tunnel = true;
        rest.erase(0, 1);
    } else if (!rest.empty() && rest[0] == '#') {
        rest.erase(0, 1);
    }
    // Text after the first '+' is the proxy. For example, ":srv + prx" gives tunnel true, address
    // "srv" and proxy "prx" after trimming.
    const std::string::size_type plus = rest.find('+');
    if (plus != std::string::npos) {
        road.proxy = trimmed(rest.substr(plus + 1));
        rest.erase(plus);
    }
    road.address = trimmed(rest);
    return road;
}

std::string LoginName(const std::string& user, int protocolVersion) {
    // The "{2}" prefix is the one ParseProtocolVersion removes on the node side. Every other
    // version sends the bare name.
    return protocolVersion == 2 ? "{2}" + user : user;
}

// ---- NetHeart

NetHeart::NetHeart(NetHost* host_, GuiPoster* poster_, GuiTimers* timers_, NodeMaker makeNode_,
                   TunnelMaker makeTunnel_)
    : host(host_),
      poster(poster_),
      timers(timers_),
      makeNode(makeNode_ ? std::move(makeNode_) : LumoClientNode::Maker()),
      makeTunnel(std::move(makeTunnel_)),
      reconnectTimer(this, timers_),
      subScheduler(
          timers_,
          [this](std::int32_t number, const std::string& text) { showDelayed(number, text); },
          [this](std::function<void()> work) {
              // Scheduler work is posted like a relay report, so it is skipped once the controller
              // is gone.
              return postTo(poster, alive, [work](NetHeart&) { work(); });
          }),
      alive(std::make_shared<NetHeart*>(this)) {
    // The file ids of uploads draw on the C library's generator.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
}

NetHeart::~NetHeart() {
    // alive is reset first, so closures still queued do nothing when they run.
    alive.reset();
    LockGuard guard(this, "NetHeart::~NetHeart", "NetHeart", this);
    DeleteClient();
    DeleteDrill();
}

void NetHeart::Connect(const std::string& server, const std::string& user,
                       const std::string& password, const std::string& venue) {
    LockGuard guard(this, "NetHeart::Connect", "NetHeart", this);
    // Stored so that the reconnect timer can repeat this connection later.
    reconnectTimer.Store(server, user, password, venue);
    SetState(CON_CONNECTING);
    const ServerRoad road = ParseServerText(server);
    // The login name carries the host's protocol version as a prefix.
    const std::string login = LoginName(user, host->protocol_version());
    if (road.tunnel) {
        startWebTunnel(login, road.address, password, venue, road.proxy);
        return;
    }
    // A direct connection drops any tunnel before making its node.
    DeleteDrill();
    createNode(venue, road.address, login, password);
}

void NetHeart::startWebTunnel(const std::string& login, const std::string& server,
                              const std::string& password, const std::string& venue,
                              const std::string& proxy) {
    DeleteDrill();
    // A node that talked to an earlier tunnel's endpoint has nobody to talk to any more.
    DeleteClient();
    // Tunnels and nodes draw their ids from one counter, so a stale report from either never
    // matches a newer owner.
    const std::uint64_t id = nextId++;
    std::unique_ptr<DrillRelay> relay(new DrillRelay(poster, alive, id));
    // Without a tunnel maker this counts as a failure to create one.
    std::unique_ptr<NetTunnel> made = makeTunnel ? makeTunnel(relay.get()) : nullptr;
    if (!made) {
        ShowNetMessage(host->translate("Failed to create web tunnel :(\n"));
        SetState(CON_DISCONNECTED);
        return;
    }
    // The relay is kept only when a tunnel was made; otherwise it is freed when this method
    // returns.
    drillRelay = std::move(relay);
    drill = std::move(made);
    drillId = id;
    drill->SetLogin(login, password, venue);
    // When Start fails, the tunnel object stays in place while the state shows disconnected.
    if (!drill->Start(server, proxy)) {
        ShowNetMessage(host->translate("Web tunnel failed to start :(\n"));
        SetState(CON_DISCONNECTED);
    }
}

void NetHeart::connectDirect(std::uint64_t id, const std::string& address, const std::string& user,
                             const std::string& password, const std::string& venue) {
    if (!ownsDrill(id)) return;  // a late word of a deleted tunnel owner
    LockGuard guard(this, "NetHeart::ConnectDirect", "NetHeart", this);
    createNode(venue, address, user, password);
}

void NetHeart::createNode(const std::string& venue, const std::string& address,
                          const std::string& login, const std::string& password) {
    // The previous node goes first, so its threads are joined before the new node is made.
    DeleteClient();
    if (!createClient()) {
        ShowNetMessage(host->translate("Failed to create network node :(\n"));
        SetState(CON_DISCONNECTED);
        return;
    }
    client->SetLogin(venue, login, password);
    // The first subtitle shown after connecting always goes out.
    lastSentNumber = -3;
    lastSentText.clear();
    SetState(CON_CONNECTING);
    // A connect that fails at once is treated as a disconnection, which may schedule a
    // reconnection.
    if (!client->Connect(trimmed(address))) connectionStateChanged(CON_DISCONNECTED);
}

bool NetHeart::createClient() {
    // Each node gets a fresh id, so reports of the node it replaces fail ownsClient.
    const std::uint64_t id = nextId++;
    std::unique_ptr<NodeRelay> relay(new NodeRelay(poster, timers, alive, id));
    std::unique_ptr<NetNode> made = makeNode(ioService, relay.get());
    if (!made) {
        debug_log("NetHeart::createClient", DBG_NET, "FAILED to create a new ClientNode!\n");
        return false;
    }
    nodeRelay = std::move(relay);
    client = std::move(made);
    clientId = id;
    // Resets the rank, so the new node's first report is not judged against the old node's
    // furthest state.
    clientRank = 0;
    return true;
}

void NetHeart::DeleteClient() {
    client.reset();  // joins the node's threads, which may still be using the relay
    nodeRelay.reset();
}

void NetHeart::DeleteDrill() {
    if (!drill) return;
    drill->SetActive(false);  // its own teardown must not start a reconnection
    drill.reset();
    drillRelay.reset();
}

void NetHeart::Disconnect(bool force) {
    LockGuard guard(this, "NetHeart::Disconnect", "NetHeart", this);
    // Disabling comes first, so the teardown below cannot start a new reconnection.
    reconnectTimer.Enable(false);
    // A reconnection already waiting would otherwise connect again behind the operator.
    reconnectTimer.Cancel();
    // What was held back belongs to the show the operator leaves.
    subScheduler.Clear();
    // A connected node is asked to disconnect, and the state waits in disconnecting until the
    // node's own disconnected report arrives. When forced, or in any other state, everything is
    // torn down at once.
    if (client && !force && state == CON_CONNECTED) {
        SetState(CON_DISCONNECTING);
        client->Disconnect();
        return;
    }
    SetState(CON_DISCONNECTED);
    DeleteClient();
    DeleteDrill();
}

void NetHeart::SendSubtitle(const std::string& text, int number) {
    LockGuard guard(this, "NetHeart::SendSubtitle", "NetHeart", this);
    sendShowIfChanged(text, number);
}

void NetHeart::sendShowIfChanged(const std::string& text, int number) {
    if (state != CON_CONNECTED || !(perms & PERM_DRIVE) || !client) return;
    // The same number and text sent twice in a row goes out only once.
    if (number == lastSentNumber && text == lastSentText) return;
    lastSentNumber = number;
    lastSentText = text;
    client->SendShow(number, text);
}

void NetHeart::SendPlayerState(const PlayerState& s) {
    LockGuard guard(this, "NetHeart::SendPlayerState", "NetHeart", this);
    if (state == CON_CONNECTED && (perms & PERM_DRIVE) && client) client->SendPlayerState(s);
}

bool NetHeart::UploadSubtitles(const SubtitleDoc* doc) {
    LockGuard guard(this, "NetHeart::UploadSubtitles", "NetHeart", this);
    if (!doc || !doc->subs || state != CON_CONNECTED || !(perms & PERM_FILES) || !client)
        return false;
    std::string text;
    // Nothing is sent when serialisation gives less than 1.
    if (serialize_subtitles(*doc->subs, text) < 1) return false;
    // What the remote side last showed belonged to the document this upload replaces.
    forgetRemote();
    return client->SendSubtitles(text);
}

void NetHeart::forgetRemote() {
    remoteNumber = -1;
    remoteText.clear();
    hasRemoteText = false;
    hasRemoteState = false;
}

void NetHeart::ClickedPanic() {
    std::int32_t number;
    std::string text;
    bool withText;
    PlayerState s;
    {
        LockGuard guard(this, "NetHeart::ClickedPanic", "NetHeart", this);
        // With neither a remembered subtitle nor a player state there is nothing to restore.
        if (remoteNumber < 0 && !hasRemoteState) return;
        number = remoteNumber;
        text = remoteText;
        withText = hasRemoteText;
        s = remoteState;
    }
    // Copies taken under the lock are used here, so the host and player calls run without it.
    if (number >= 0) {
        if (withText)
            host->show_at(number, text);
        else
            host->set_cursor(number + 1, true);  // behind the last numbered one, hidden
    } else if (player) {
        // The player state is applied with the scheduler's delay divided by 1000.
        player->apply_state(s, subScheduler.delay / 1000.0);
    }
    if (number >= 0 && withText) {
        LockGuard guard(this, "NetHeart::ClickedPanic", "NetHeart", this);
        sendShowIfChanged(text, number);  // passed on only by an operator who drives
    }
}

void NetHeart::ShowNetMessage(const char* text) {
    host->show_net_message(text);
}

void NetHeart::SetState(std::int32_t s) {
    state = s;
    // A disconnection also drops the permissions back to the offline set.
    if (s == CON_DISCONNECTED) perms = PERMS_OFFLINE;
    host->update_controls();
}

void NetHeart::remoteSubtitle(std::uint64_t id, std::int32_t number, const std::string& text,
                              const NetTime& arrived) {
    if (!ownsClient(id)) return;
    // An operator with the drive permission is the one sending, so remote subtitles are not shown
    // to them. Others see them at once when the delay is 0, or later through the scheduler.
    if (!(perms & PERM_DRIVE)) {
        if (subScheduler.delay == 0)
            host->show_at(number, text);
        else
            subScheduler.ScheduleSub(text, arrived, number);
    }
    // Remembered for "Panic!" whether shown or not.
    if (number >= 0) {
        remoteNumber = number;
        remoteText = text;
        hasRemoteText = true;
    } else {
        hasRemoteText = false;
    }
    // A subtitle replaces any remembered player state for Panic.
    hasRemoteState = false;
}

void NetHeart::showDelayed(std::int32_t number, const std::string& text) {
    host->show_at(number, text);
    host->flush();
}

void NetHeart::remotePlayerState(std::uint64_t id, const PlayerState& s) {
    if (!ownsClient(id)) return;
    // Not queued: the player itself takes the delay into account.
    if (!(perms & PERM_DRIVE) && player) player->apply_state(s, subScheduler.delay / 1000.0);
    remoteState = s;
    hasRemoteState = true;
    // A player state in turn replaces the remembered subtitle, so Panic applies the state.
    remoteNumber = -1;
    remoteText.clear();
    hasRemoteText = false;
}

void NetHeart::nodeStateChanged(std::uint64_t id, std::int32_t s) {
    if (!ownsClient(id)) return;
    // A node's reports come from several threads (connecting from its I/O thread, connected
    // and the end from its receive thread, disconnecting from the caller's), so they may
    // arrive out of order. One node only goes forward: connecting, connected, disconnecting,
    // disconnected; a report behind the furthest one heard is stale.
    const int rank = s == CON_DISCONNECTED ? 4 : s;
    if (rank < clientRank) return;
    clientRank = rank;
    connectionStateChanged(s);
}

void NetHeart::connectionStateChanged(std::int32_t s) {
    if (s == CON_DISCONNECTED) {
        // Shown as connecting while the reconnection waits.
        if (reconnectTimer.Start()) s = CON_CONNECTING;
    } else if (s == CON_CONNECTED) {
        // Reaching connected turns reconnection back on after Disconnect turned it off.
        reconnectTimer.Enable(true);
    }
    SetState(s);
}

void NetHeart::receivedSubtitles(std::uint64_t id, const std::string& text) {
    if (!ownsClient(id)) return;
    {
        LockGuard guard(this, "NetHeart::SetSubtitles", "NetHeart", this);
        forgetRemote();
    }
    // The document is loaded after the lock is released.
    host->load_network_subtitles(text, "downloaded_subtitles");
}

void NetHeart::receivedPerms(std::uint64_t id, std::uint32_t bits) {
    if (!ownsClient(id)) return;
    {
        LockGuard guard(this, "NetHeart::SetPerms", "NetHeart", this);
        // Permissions are changed under the lock, and the controls are updated after it is
        // released.
        perms = bits;
    }
    host->update_controls();
}
