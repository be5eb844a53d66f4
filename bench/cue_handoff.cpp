// Cue hand-off: the time from the driver's show to the follower's report of it, through the
// stand-in server on the loopback, with two network controllers and their real client nodes.
// Each controller has a thread of its own in place of the GUI thread. Counters: the median
// and the 99th percentile in microseconds, cues lost (not reported within 5 s), and both
// figures as ratios of a plain loopback datagram's one-way time measured in the same run.
// Arg: the chance in percent that the stand-in server loses each datagram, in and out.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/ip/udp.hpp>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "net/auto_packet.h"
#include "net/net_heart.h"
#include "net/node_con.h"
#include "support/stand_in_server.h"

namespace {

typedef std::chrono::steady_clock Clock;

// Runs posted work in order on its own thread, as the event loop does.
class LoopPoster : public GuiPoster {
public:
    LoopPoster() : thread([this] { run(); }) {}
    ~LoopPoster() override {
        {
            std::lock_guard<std::mutex> hold(mutex);
            stop = true;
        }
        signal.notify_all();
        thread.join();
    }
    bool post(std::function<void()> work) override {
        {
            std::lock_guard<std::mutex> hold(mutex);
            queue.push_back(std::move(work));
        }
        signal.notify_all();
        return true;
    }
    // Runs work on the loop and waits for it.
    void call(const std::function<void()>& work) {
        std::mutex m;
        std::condition_variable done;
        bool finished = false;
        post([&] {
            work();
            std::lock_guard<std::mutex> hold(m);
            finished = true;
            done.notify_all();
        });
        std::unique_lock<std::mutex> hold(m);
        done.wait(hold, [&] { return finished; });
    }

private:
    void run() {
        std::unique_lock<std::mutex> hold(mutex);
        for (;;) {
            signal.wait(hold, [&] { return stop || !queue.empty(); });
            if (stop) return;
            std::function<void()> work = std::move(queue.front());
            queue.pop_front();
            hold.unlock();
            work();
            hold.lock();
        }
    }
    std::mutex mutex;
    std::condition_variable signal;
    std::deque<std::function<void()>> queue;
    bool stop = false;
    std::thread thread;
};

// No delay is set and nothing reconnects here: timeouts are never needed.
class NoTimers : public GuiTimers {
public:
    void add_timeout(double, Handler, void*) override {}
    void repeat_timeout(double, Handler, void*) override {}
    void remove_timeout(Handler, void*) override {}
};

class Venue : public NetHost {
public:
    Venue() : net(this, &loop, &timers) {}
    ~Venue() override {
        loop.call([this] { net.Disconnect(true); });
    }
    void show_at(int number, const std::string&) override {
        std::lock_guard<std::mutex> hold(mutex);
        shown = number;
        shownAt = Clock::now();
        signal.notify_all();
    }
    void set_cursor(int, bool) override {}
    void update_controls() override {}
    void load_network_subtitles(const std::string&, const std::string&) override {}
    int protocol_version() const override { return 2; }
    const char* translate(const char* english) const override { return english; }
    void show_net_message(const char*) override {}

    bool ready(std::uint32_t perms) {
        bool ok = false;
        loop.call([&] { ok = net.GetState() == CON_CONNECTED && net.GetPerms() == perms; });
        return ok;
    }
    // The moment the follower reported number; false after 5 s.
    bool wait_shown(int number, Clock::time_point& at) {
        std::unique_lock<std::mutex> hold(mutex);
        const bool ok =
            signal.wait_for(hold, std::chrono::seconds(5), [&] { return shown == number; });
        at = shownAt;
        return ok;
    }

    NoTimers timers;
    LoopPoster loop;
    NetHeart net;
    std::mutex mutex;
    std::condition_variable signal;
    int shown = -100;
    Clock::time_point shownAt;
};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t at =
        std::min(v.size() - 1, static_cast<std::size_t>(p * (v.size() - 1) + 0.5));
    return v[at];
}

// The baseline: one datagram from one loopback socket to another, sent to received.
double loopback_datagram_median_us() {
    using boost::asio::ip::udp;
    boost::asio::io_context io;
    udp::socket a(io, udp::endpoint(boost::asio::ip::address_v4::loopback(), 0));
    udp::socket b(io, udp::endpoint(boost::asio::ip::address_v4::loopback(), 0));
    const udp::endpoint to = b.local_endpoint();
    std::vector<double> times;
    char buf[64] = "cue";
    for (int i = 0; i < 500; ++i) {
        const Clock::time_point t0 = Clock::now();
        a.send_to(boost::asio::buffer(buf, 40), to);
        udp::endpoint from;
        b.receive_from(boost::asio::buffer(buf), from);
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    return percentile(times, 0.5);
}

void BM_CueHandoff(benchmark::State& state) {
    RegisterAutoPackets();
    const double baseline = loopback_datagram_median_us();
    StandInServer server({{"driver", "d-pw", 0xF}, {"follower", "f-pw", 0x0}});
    Venue driver, follower;
    const std::string address = "127.0.0.1:" + std::to_string(server.port());
    driver.loop.call([&] { driver.net.Connect(address, "driver", "d-pw", "Hall"); });
    follower.loop.call([&] { follower.net.Connect(address, "follower", "f-pw", "Foyer"); });
    for (int i = 0; i < 500 && !(driver.ready(0xF) && follower.ready(0)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!driver.ready(0xF) || !follower.ready(0)) {
        state.SkipWithError("the venues did not connect");
        return;
    }
    // The loss starts once both are in, so that the login does not dominate the figures.
    server.setLoss(state.range(0) / 100.0, 7);

    std::vector<double> times;
    int number = 0, lost = 0;
    for (auto _ : state) {
        ++number;
        const std::string text = "Cue number " + std::to_string(number);
        const Clock::time_point t0 = Clock::now();
        driver.loop.post([&driver, text, number] { driver.net.SendSubtitle(text, number); });
        Clock::time_point shown;
        if (!follower.wait_shown(number, shown)) {
            ++lost;
            state.SetIterationTime(5.0);
            continue;
        }
        const double us = std::chrono::duration<double, std::micro>(shown - t0).count();
        times.push_back(us);
        state.SetIterationTime(us / 1e6);
    }
    const double median = percentile(times, 0.5), p99 = percentile(times, 0.99);
    state.counters["median_us"] = median;
    state.counters["p99_us"] = p99;
    state.counters["lost"] = lost;
    state.counters["datagram_us"] = baseline;
    state.counters["median_x_datagram"] = baseline > 0 ? median / baseline : 0;
    state.counters["p99_x_datagram"] = baseline > 0 ? p99 / baseline : 0;
}

BENCHMARK(BM_CueHandoff)->Arg(0)->Iterations(300)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CueHandoff)->Arg(10)->Iterations(200)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
