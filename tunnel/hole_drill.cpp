#include "tunnel/hole_drill.h"

#include <boost/asio/post.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>

#include "model/debug_log.h"
#include "model/string_helpers.h"

using boost::asio::ip::udp;

namespace {

// The path goes into our own request line: control characters, blanks or an absurd length
// from the server would corrupt it.
bool usable_path(const std::string& path) {
    if (path.size() > 1024) return false;
    for (char c : path) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) return false;
    }
    return true;
}

}  // namespace

void HoleDrillEmitter::DrillStateChanged(int) {}

void DrillHttpReceiver::RequestDone(HttpRequest* request) {
    drill->receiveHttp(request);
}

HoleDrill::HoleDrill(boost::asio::io_context& ioService_, HoleDrillEmitter* emitter_,
                     DrillClock clock_)
    : httpClient(ioService_),
      httpReceiver(this),
      emitter(emitter_),
      packetsHeaders{{"Content-Type", "application/octet-stream"}},
      controlHeaders{{"Content-Type", "text/plain"}},
      clock(clock_ ? clock_ : &utc_now),
      lastResponse(clock()),
      lastPacketsRequest(clock()),
      ioService(ioService_),
      timer(ioService_),
      alive_(std::make_shared<char>(0)) {
    packetsRequest.clock = clock;
    controlRequest.clock = clock;
}

HoleDrill::~HoleDrill() {
    delete holeCon;
    holeCon = nullptr;
    boost::system::error_code ignored;
    timer.cancel(ignored);
}

bool HoleDrill::Start(const std::string& server_, const std::string& proxy) {
    {
        LockGuard guard(&lock_, "HoleDrill::Start", "HoleDrill", this);
        server = server_;
        httpClient.overrideAddress = proxy;
        startTimer();
        if (!controlRequest.Setup(HTTP_PUT, server, "open", controlHeaders, "")) {
            debug_log("HoleDrill::Start", DBG_TUNNEL, "FAILED to init the control request.\n");
            return false;
        }
        SetState(DRILL_OPENING);
    }
    // The client's lock comes before the engine's: never taken while holding it.
    if (httpClient.IsBusy()) httpClient.CancelRequest();
    return httpClient.MakeRequest(&controlRequest, &httpReceiver);
}

int HoleDrill::State() {
    LockGuard guard(&lock_, "HoleDrill::State", "HoleDrill", this);
    return state;
}

std::uint16_t HoleDrill::LocalPort() {
    LockGuard guard(&lock_, "HoleDrill::LocalPort", "HoleDrill", this);
    return localPort;
}

// The report runs as a handler of its own, after every tunnel lock is released; one still
// queued when the I/O service stops is never delivered.
void HoleDrill::SetState(int newState) {
    if (newState == state) return;
    state = newState;
    std::weak_ptr<char> alive = alive_;
    HoleDrillEmitter* to = emitter;
    boost::asio::post(ioService, [alive, to, newState] {
        if (!alive.expired() && to) to->DrillStateChanged(newState);
    });
}

void HoleDrill::receiveHttp(HttpRequest* request) {
    static const char* label = "HoleDrill::receiveHttp";
    LockGuard guard(&lock_, label, "HoleDrill", this);
    lastResponse = clock();
    if (request == &packetsRequest) {
        // A failed exchange logs its status line too, also one that failed after a 200.
        if (request->statusCode != 200 || request->progress != HTTP_DONE) {
            debug_log(label, DBG_TUNNEL, "HTTP pkts status code = %d\n", request->statusCode);
        } else if (!request->responseBody.empty() && holeCon) {
            holeCon->ReceiveHttp(request->responseBody.size(), request->responseBody.data());
        }
        return;
    }
    if (request != &controlRequest) return;
    // Only the answer to a control request still awaited may open the tunnel.
    if (state != DRILL_OPENING) return;
    if (request->statusCode != 200) {
        debug_log(label, DBG_TUNNEL, "HTTP ctrl status code = %d\n", request->statusCode);
        return SetState(DRILL_CLOSED);
    }
    if (request->progress != HTTP_DONE || request->responseBody.empty()) {
        debug_log(label, DBG_TUNNEL, "HTTP ctrl contains no data.\n");
        return SetState(DRILL_CLOSED);
    }
    std::string path = trimmed(request->responseBody);
    if (!usable_path(path)) {
        debug_log(label, DBG_TUNNEL, "HTTP ctrl gives a path that cannot be used.\n");
        return SetState(DRILL_CLOSED);
    }
    openCon(path);
}

void HoleDrill::openCon(const std::string& path) {
    static const char* label = "HoleDrill::openCon";
    bool created = false;
    if (holeCon) {
        holeCon->SetPath(path);
    } else {
        holeCon = new HoleCon(localPort, ioService, path,
                              udp::endpoint(boost::asio::ip::address_v4::any(), 0));
        if (!holeCon->IsOpen()) {
            debug_log(label, DBG_TUNNEL, "FAILED to create HoleCon with port %u path \"%s\".\n",
                      static_cast<unsigned>(localPort), path.c_str());
            delete holeCon;
            holeCon = nullptr;
        } else {
            created = true;
        }
    }
    if (holeCon) {
        if (created) holeCon->StartReceive();
        localPort = holeCon->GetLocalPort();
        SetState(DRILL_OPEN);
    } else {
        SetState(DRILL_CLOSED);
        debug_log(label, DBG_TUNNEL, "Failed to open connection to %s as \"%s\".\n", server.c_str(),
                  path.c_str());
    }
}

void HoleDrill::doChores() {
    bool cancel = false, send = false;
    {
        LockGuard guard(&lock_, "HoleDrill::doChores", "HoleDrill", this);
        NetTime now = clock();
        if (idleTimeout > 0 && is_valid_time(lastResponse) &&
            ms_between(now, lastResponse) >= idleTimeout)
            SetState(DRILL_CLOSED);
        int p = controlRequest.progress;
        if (state == DRILL_OPENING && p >= 1 && p <= 7 &&
            ms_between(now, controlRequest.startTime) > controlTimeout) {
            // Its completion finds the tunnel closed and says nothing more.
            debug_log("HoleDrill::doChores", DBG_TUNNEL,
                      "HTTP ctrl request given up after %d ms.\n", controlTimeout);
            debug_log("HoleDrill::doChores", DBG_TUNNEL, "HTTP ctrl status code = %d\n",
                      controlRequest.statusCode);
            cancel = true;
            SetState(DRILL_CLOSED);
        }
        p = packetsRequest.progress;
        if (httpClient.CurrentRequest() == &packetsRequest && p >= 1 && p <= 7 &&
            ms_between(now, packetsRequest.startTime) > packetsTimeout) {
            // The cancelled exchange ends as an error and logs its status line; the next
            // one follows on a later tick.
            debug_log("HoleDrill::doChores", DBG_TUNNEL,
                      "HTTP pkts request given up after %d ms.\n", packetsTimeout);
            cancel = true;
        }
        if (holeCon) holeCon->DoChores();
        if (!is_valid_time(lastPacketsRequest) ||
            ms_between(now, lastPacketsRequest) >= pollInterval)
            send = preparePackets(now);
    }
    // The HTTP client is called only after the engine's lock is released (its own lock comes
    // first, and its listener takes the engine's). Both run on the tunnel's one thread, so
    // nothing changes in between.
    if (cancel) httpClient.CancelRequest();
    if (send) httpClient.MakeRequest(&packetsRequest, &httpReceiver);
}

// With the lock held: sets the packets request up when one is due; true when it should go.
bool HoleDrill::preparePackets(const NetTime& now) {
    if (state != DRILL_OPEN || !holeCon) return false;
    if (is_valid_time(lastPacketsRequest) &&
        ms_between(now, lastPacketsRequest) < minPacketsInterval)
        return false;
    if (httpClient.IsBusy()) return false;  // the datagrams wait for the next tick
    std::size_t n = holeCon->SendHttp(body);
    lastPacketsRequest = now;
    packetsRequest.Setup(HTTP_PUT, server, holeCon->Path(), packetsHeaders, body, n);
    return true;
}

void HoleDrill::startTimer() {
    timer.expires_from_now(boost::posix_time::milliseconds(timerPeriod));
    std::weak_ptr<char> alive = alive_;
    timer.async_wait([this, alive](const boost::system::error_code& e) {
        if (!alive.expired()) handleTimer(e);
    });
}

void HoleDrill::handleTimer(const boost::system::error_code& error) {
    if (error == boost::asio::error::operation_aborted) return;
    if (error)
        debug_log("HoleDrill::handleTimer", DBG_NET, "error code %ld: \"%s\"\n",
                  static_cast<long>(error.value()), error.message().c_str());
    else
        doChores();
    startTimer();
}
