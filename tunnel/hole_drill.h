// The tunnel engine: opens a tunnel on an HTTP server, keeps the local endpoint that the client
// node talks to, and every few hundred milliseconds trades the queued datagrams with the server
// in one HTTP request. Everything runs on the thread that runs its I/O service.
#pragma once

#include <boost/asio/deadline_timer.hpp>
#include <boost/asio/io_context.hpp>
#include <cstdint>
#include <memory>
#include <string>

#include "model/ms_time.h"
#include "net/lock.h"
#include "tunnel/hole_con.h"
#include "tunnel/http_client.h"

// Tunnel states.
constexpr int DRILL_CLOSED = 0;
constexpr int DRILL_OPENING = 1;
constexpr int DRILL_OPEN = 2;

// Told of the engine's state changes, on the tunnel's thread, with no tunnel lock held.
class HoleDrillEmitter {
public:
    virtual ~HoleDrillEmitter() = default;
    virtual void DrillStateChanged(int state);
};

class HoleDrill;

class DrillHttpReceiver : public HttpReceiver {
public:
    explicit DrillHttpReceiver(HoleDrill* owner) : drill(owner) {}
    virtual ~DrillHttpReceiver() = default;
    void RequestDone(HttpRequest* request) override;
    HoleDrill* drill;
};

typedef NetTime (*DrillClock)();

class HoleDrill {
public:
    // clock gives "now" for every time the engine keeps (tests give their own).
    HoleDrill(boost::asio::io_context& ioService, HoleDrillEmitter* emitter,
              DrillClock clock = &utc_now);
    ~HoleDrill();
    HoleDrill(const HoleDrill&) = delete;
    HoleDrill& operator=(const HoleDrill&) = delete;

    // Arms the timer and sends the control request to server ("host:80") through proxy
    // (empty: straight). Called once, before the tunnel's thread runs.
    bool Start(const std::string& server, const std::string& proxy);

    int State();
    // The local endpoint's port; 0 until the tunnel is open.
    std::uint16_t LocalPort();

    // Every finished request (the HTTP client's listener).
    void receiveHttp(HttpRequest* request);
    // Every timer tick.
    void doChores();

    // Timing, in milliseconds.
    int minPacketsInterval = 100;
    int pollInterval = 300;
    int timerPeriod = 100;
    int idleTimeout = 0;  // 0: never closed for silence
    int controlTimeout = 5000;
    // The longest a packets exchange may take: a server that answers slowly, never ends its
    // answer or sends less than it announced would otherwise hold the open tunnel for ever.
    int packetsTimeout = 4000;

    // For tests and diagnostics; touch only on the tunnel's thread.
    HttpClient& Client() { return httpClient; }
    HoleCon* Con() { return holeCon; }

private:
    void SetState(int newState);  // with the lock held
    void openCon(const std::string& path);
    bool preparePackets(const NetTime& now);
    void startTimer();
    void handleTimer(const boost::system::error_code& error);

    Lockable lock_;
    HoleCon* holeCon = nullptr;
    HttpClient httpClient;
    DrillHttpReceiver httpReceiver;
    HoleDrillEmitter* emitter;
    std::string server;
    std::uint16_t localPort = 0;
    HttpRequest packetsRequest;
    HttpHeaders packetsHeaders;
    HttpRequest controlRequest;
    HttpHeaders controlHeaders;
    DrillClock clock;
    NetTime lastResponse;
    NetTime lastPacketsRequest;
    int state = DRILL_CLOSED;
    std::uint8_t body[RING_DRAIN_CAPACITY];
    boost::asio::io_context& ioService;
    boost::asio::deadline_timer timer;
    // Handlers and reports that run after the engine was destroyed do nothing.
    std::shared_ptr<char> alive_;
};
