/*
 * Runs one HoleDrill tunnel on its own I/O service and network thread. Start holds the object's
 * lock, tears down any earlier tunnel, makes a fresh io_context, rewrites the server's port to 80,
 * then creates and starts the drill before launching the thread that runs the service. Stop and
 * the destructor go through stopDrill, which stops the service, joins the thread and then deletes
 * the drill. State reports are routed to the tunnelOpened and tunnelClosed hooks, which do nothing
 * here.
 */
#include "tunnel/easy_drill.h"

#include <new>
#include <system_error>

#include "model/debug_log.h"
#include "model/string_helpers.h"

// Keeps the host and replaces the port: "example:8080" becomes "example:80". A host that contains
// ':' is bracketed, as in "[::1]:80". If the split fails it returns false without touching out.
bool ForceHostPort(const std::string& text, unsigned port, std::string& out) {
    std::string host, oldPort;
    if (!split_host_port(text, host, oldPort)) return false;
    out.clear();
    if (host.find(':') != std::string::npos)
        string_appendf(out, "[%s]:%u", host.c_str(), port);
    else
        string_appendf(out, "%s:%u", host.c_str(), port);
    return true;
}

EasyDrill::EasyDrill() : ioService(new boost::asio::io_context) {}

EasyDrill::~EasyDrill() {
    Stop();
}

void EasyDrill::DrillStateChanged(int state) {
    // -1 is handled the same as DRILL_CLOSED.
    if (state == DRILL_CLOSED || state == -1)
        tunnelClosed();
    else if (state == DRILL_OPEN)
        tunnelOpened();
}

void EasyDrill::tunnelOpened() {}
void EasyDrill::tunnelClosed() {}

std::uint16_t EasyDrill::LocalPort() {
    // The engine exists before the tunnel's thread starts and goes only after it has ended.
    return drill ? drill->LocalPort() : 0;
}

bool EasyDrill::Start(const std::string& server, const std::string& proxy) {
    static const char* label = "EasyDrill::Start";
    LockGuard guard(this, label, "EasyDrill", this);
    // A fresh I/O service: completions left queued by an earlier tunnel must never run.
    stopDrill();
    ioService.reset(new boost::asio::io_context);

    std::string forced;
    if (!ForceHostPort(server, 80, forced)) {
        debug_log(label, DBG_TUNNEL, "FAILED to force host port to %d on \"%s\"!\n", 80,
                  server.c_str());
        return false;
    }
    drill = new (std::nothrow) HoleDrill(*ioService, this);
    if (!drill) {
        debug_log(label, DBG_TUNNEL, "FAILED to create a new HoleDrill!\n");
        return false;
    }
    // On this failure, and on a failed thread start, the drill stays allocated until the next
    // stopDrill frees it.
    if (!drill->Start(forced, proxy)) {
        debug_log(label, DBG_TUNNEL, "FAILED to start my brand new HoleDrill!\n");
        return false;
    }
    if (!startNetThread()) {
        debug_log(label, DBG_TUNNEL, "FAILED to start the net thread.\n");
        return false;
    }
    return true;
}

void EasyDrill::Stop() {
    LockGuard guard(this, "EasyDrill::Stop", "EasyDrill", this);
    stopDrill();
}

void EasyDrill::stopDrill() {
    if (netThread && netThread->get_id() == std::this_thread::get_id()) {
        // Joining itself would never end; the owner's thread stops it later.
        debug_log("EasyDrill::stopDrill", DBG_ODD, "Stop asked on the tunnel's own thread.\n");
        return;
    }
    // Stopping the service first makes run return, so the join below can finish. The drill is
    // deleted only after the thread that may still be using it has ended.
    ioService->stop();
    if (netThread) {
        if (netThread->joinable()) netThread->join();
        netThread.reset();
    }
    delete drill;
    drill = nullptr;
}

bool EasyDrill::startNetThread() {
    // Only one network thread at a time: this refuses if one already exists.
    if (netThread) return false;
    boost::asio::io_context* io = ioService.get();
    try {
        netThread.reset(new std::thread([io] {
            // Runs until stopped, also through a moment without pending work.
            auto work = boost::asio::make_work_guard(*io);
            io->run();
        }));
    } catch (const std::system_error&) {
        netThread.reset();
        return false;
    }
    return true;
}
