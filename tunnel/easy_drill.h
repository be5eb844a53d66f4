// The owner of one web tunnel: its I/O service, the tunnel engine and the thread that runs
// them. It turns the engine's state reports into two events, opened and closed, for a derived
// class to handle.
#pragma once

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "net/lock.h"
#include "tunnel/hole_drill.h"

// text's host with the given port, as "host:port" ("[host]:port" for an IPv6 address); false
// when text does not split into a host and port.
bool ForceHostPort(const std::string& text, unsigned port, std::string& out);

class EasyDrill : public HoleDrillEmitter, public Lockable {
public:
    EasyDrill();
    // Stops the tunnel. A derived class whose slots use its own members must call Stop() at
    // the start of its own destructor, so that the tunnel's thread never runs them while
    // they are being destroyed.
    ~EasyDrill() override;
    EasyDrill(const EasyDrill&) = delete;
    EasyDrill& operator=(const EasyDrill&) = delete;

    // 0 or -1: tunnelClosed; 2: tunnelOpened; 1: nothing. Runs on the tunnel's thread.
    void DrillStateChanged(int state) override;
    virtual void tunnelOpened();
    virtual void tunnelClosed();

    // Starts a tunnel to server (its port forced to 80), through proxy when not empty, on a
    // thread of its own. False, after a log line, when it cannot.
    bool Start(const std::string& server, const std::string& proxy);
    // Stops the tunnel's thread (waiting for it) and destroys the engine; not reported.
    void Stop();

    // The tunnel's local port; 0 without an open tunnel. Takes no lock of this object, so a
    // slot may call it while another thread waits in Stop.
    std::uint16_t LocalPort();

    bool HasEngine() const { return drill != nullptr; }
    bool HasThread() const { return netThread != nullptr; }

protected:
    void stopDrill();  // the caller holds the lock
    bool startNetThread();

    std::unique_ptr<boost::asio::io_context> ioService;
    HoleDrill* drill = nullptr;
    std::unique_ptr<std::thread> netThread;
};
