// The network controller's outlets: the application controller, the timed player, the
// network panel's status label, the poster that carries work to the GUI thread, the GUI
// thread's timeouts and clock, the client node and the web-tunnel owner. The program joins
// them to the toolkit and to its own classes; tests give fakes, so the controller's logic
// runs without a display, a socket or a thread.
//
// Threads: GuiPoster::post, GuiTimers::now, NodeListener's and DrillListener's calls are made
// from the node's and the tunnel's threads; everything else is called on the GUI thread only.
#pragma once

#include <boost/asio/io_context.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "model/ms_time.h"
#include "net/emitter.h"
#include "net/player_state.h"

// The application controller, as the network controller uses it. GUI thread only.
class NetHost {
public:
    virtual ~NetHost() = default;
    // Shows what another operator showed (never sends): a subtitle number with its text, -1
    // free text, -2 a blank.
    virtual void show_at(int number, const std::string& text) = 0;
    // Puts the cursor at index; hide: the shown subtitle is hidden, without sending.
    virtual void set_cursor(int index, bool hide) = 0;
    // The controls and the network panel show the new state and permission bits.
    virtual void update_controls() = 0;
    // A received subtitle file replaces the document without a question.
    virtual void load_network_subtitles(const std::string& text, const std::string& name) = 0;
    // The settings' protocol version (1 or 2).
    virtual int protocol_version() const = 0;
    // The language table's translation; valid for the life of the table.
    virtual const char* translate(const char* english) const = 0;
    // The network panel's status label refers to text (not copied).
    virtual void show_net_message(const char* text) = 0;
    // Draws the windows at once.
    virtual void flush() {}
};

// The timed player, as the network controller uses it. GUI thread only.
class NetPlayer {
public:
    virtual ~NetPlayer() = default;
    // Applies another operator's state, delayed by delay seconds; never sends.
    virtual void apply_state(const PlayerState& state, double delay) = 0;
};

// Carries work to the GUI thread, in the order posted. Any thread; never waits for the GUI
// thread. False when the work could not be queued (it is then dropped).
class GuiPoster {
public:
    virtual ~GuiPoster() = default;
    virtual bool post(std::function<void()> work) = 0;
};

// The GUI thread's timeouts (added and removed on the GUI thread only) and the local UTC
// clock (any thread).
class GuiTimers {
public:
    typedef void (*Handler)(void* data);
    virtual ~GuiTimers() = default;
    virtual void add_timeout(double seconds, Handler handler, void* data) = 0;
    // From inside a running handler: the next run, seconds after this one was due.
    virtual void repeat_timeout(double seconds, Handler handler, void* data) = 0;
    virtual void remove_timeout(Handler handler, void* data) = 0;
    virtual NetTime now() { return utc_now(); }
};

// The client node as the controller drives it (GUI thread). Its reports go to the listener it
// was made with, from its own threads, after it has released its locks.
class NetNode {
public:
    // Stops the node's threads (joined) before anything goes.
    virtual ~NetNode() = default;
    // The identity sent in Hi, the login name and password.
    virtual void SetLogin(const std::string& identity, const std::string& user,
                          const std::string& password) = 0;
    // Starts the threads, then resolves address and logs in; false when the resolution cannot
    // even start (the text is no address).
    virtual bool Connect(const std::string& address) = 0;
    virtual bool Disconnect() = 0;
    virtual bool SendShow(int number, const std::string& text) = 0;
    virtual bool SendPlayerState(const PlayerState& state) = 0;
    virtual bool SendSubtitles(const std::string& text) = 0;
};

// Makes a client node on io that reports to listener; null when it cannot (logged).
typedef std::function<std::unique_ptr<NetNode>(boost::asio::io_context& io, Emitter* listener)>
    NodeMaker;

// What the tunnel owner tells the controller, from the tunnel's thread.
class DrillListener {
public:
    virtual ~DrillListener() = default;
    // The tunnel opened: connect the node to its local endpoint.
    virtual void ConnectDirect(const std::string& address, const std::string& user,
                               const std::string& password, const std::string& venue) = 0;
    // The tunnel was lost (0).
    virtual void ConnectionStateChanged(std::int32_t state) = 0;
};

// The web-tunnel owner as the controller drives it (GUI thread).
class NetTunnel {
public:
    // Stops and joins the tunnel's thread.
    virtual ~NetTunnel() = default;
    // The login that goes to ConnectDirect once the tunnel opens.
    virtual void SetLogin(const std::string& user, const std::string& password,
                          const std::string& venue) = 0;
    // Starts a tunnel to server through proxy (empty: none); false when it cannot.
    virtual bool Start(const std::string& server, const std::string& proxy) = 0;
    // Cleared before the owner goes, so that its own teardown reports nothing.
    virtual void SetActive(bool active) = 0;
};

// Makes a tunnel owner that reports to listener; null when it cannot.
typedef std::function<std::unique_ptr<NetTunnel>(DrillListener* listener)> TunnelMaker;
