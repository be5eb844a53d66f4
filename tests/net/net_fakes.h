// Fakes of the network controller's outlets: an application controller, a player, a poster
// and GUI-thread timeouts with a clock that moves only when told, and a client node and a
// tunnel owner that write down what they are asked. Everything is written down as lines of
// text in one shared log, so a test reads the order in which things happened.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "model/ms_time.h"
#include "net/net_heart.h"
#include "net/net_ports.h"

struct NetLog {
    std::vector<std::string> lines;
    void add(const std::string& line) { lines.push_back(line); }
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(lines);
        return out;
    }
    int count(const std::string& line) const {
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
};

class FakeHost : public NetHost {
public:
    explicit FakeHost(NetLog& log_) : log(log_) {}
    void show_at(int number, const std::string& text) override {
        log.add("show_at " + std::to_string(number) + " " + text);
    }
    void set_cursor(int index, bool hide) override {
        log.add("set_cursor " + std::to_string(index) + (hide ? " hide" : ""));
    }
    void update_controls() override { ++controls; }
    void load_network_subtitles(const std::string& text, const std::string& name) override {
        log.add("load " + name + " " + text);
    }
    int protocol_version() const override { return protocol; }
    const char* translate(const char* english) const override {
        return translations.insert("~" + std::string(english)).first->c_str();
    }
    void show_net_message(const char* text) override {
        message = text;
        log.add(std::string("message ") + text);
    }
    NetLog& log;
    int protocol = 1;
    int controls = 0;
    const char* message = nullptr;
    mutable std::set<std::string> translations;
};

class FakePlayer : public NetPlayer {
public:
    explicit FakePlayer(NetLog& log_) : log(log_) {}
    void apply_state(const PlayerState& s, double delay) override {
        char line[100];
        std::snprintf(line, sizeof line, "apply_state %d %d %.1f", s.shown, s.cursor, delay);
        log.add(line);
    }
    NetLog& log;
};

// Work posted from any thread waits until the test runs it, as the event loop would.
class FakePoster : public GuiPoster {
public:
    bool post(std::function<void()> work) override {
        std::lock_guard<std::mutex> hold(mutex);
        if (refuse) return false;
        queue.push_back(std::move(work));
        return true;
    }
    // Runs what is queued, including what that work posts (bounded).
    int run() {
        int ran = 0;
        for (int i = 0; i < 1000; ++i) {
            std::function<void()> work;
            {
                std::lock_guard<std::mutex> hold(mutex);
                if (queue.empty()) break;
                work = std::move(queue.front());
                queue.pop_front();
            }
            work();
            ++ran;
        }
        return ran;
    }
    std::size_t waiting() {
        std::lock_guard<std::mutex> hold(mutex);
        return queue.size();
    }
    std::mutex mutex;
    std::deque<std::function<void()>> queue;
    bool refuse = false;
};

// Timeouts that fire when the test moves the clock; the poster runs after each one, as the
// event loop dispatches awake work between timeouts.
class FakeTimers : public GuiTimers {
public:
    explicit FakeTimers(FakePoster* poster_ = nullptr) : poster(poster_) {}
    struct Pending {
        std::int64_t due;
        Handler handler;
        void* data;
    };
    void add_timeout(double seconds, Handler h, void* d) override {
        pending.push_back({nowMs.load() + ms_of(seconds), h, d});
    }
    void repeat_timeout(double seconds, Handler h, void* d) override {
        pending.push_back({firing + ms_of(seconds), h, d});
    }
    void remove_timeout(Handler h, void* d) override {
        pending.erase(
            std::remove_if(pending.begin(), pending.end(),
                           [&](const Pending& p) { return p.handler == h && p.data == d; }),
            pending.end());
    }
    NetTime now() override { return ms_to_time(nowMs); }
    // Moves the clock by ms, firing every timeout that falls due on the way, in time order.
    void advance(std::int64_t ms) {
        const std::int64_t end = nowMs + ms;
        for (int guard = 0; guard < 100000; ++guard) {
            auto next =
                std::min_element(pending.begin(), pending.end(),
                                 [](const Pending& a, const Pending& b) { return a.due < b.due; });
            if (next == pending.end() || next->due > end) break;
            const Pending p = *next;
            pending.erase(next);
            nowMs = std::max(nowMs.load(), p.due);
            firing = p.due;
            p.handler(p.data);
            if (poster) poster->run();
        }
        nowMs = end;
    }
    std::size_t count(Handler h) const {
        return static_cast<std::size_t>(std::count_if(
            pending.begin(), pending.end(), [&](const Pending& p) { return p.handler == h; }));
    }
    static std::int64_t ms_of(double seconds) {
        return static_cast<std::int64_t>(seconds * 1000 + 0.5);
    }
    FakePoster* poster;
    std::atomic<std::int64_t> nowMs{100000000};  // read by the node's threads too
    std::int64_t firing = 0;
    std::vector<Pending> pending;
};

// Every node made is kept in nodes (by the order made) with its listener, so a test reports
// through it; a node that is deleted leaves a null behind.
struct FakeNodes {
    struct Node : NetNode {
        Node(FakeNodes& owner_, int index_, Emitter* listener_)
            : owner(owner_), index(index_), listener(listener_) {}
        ~Node() override {
            owner.log.add("node" + std::to_string(index) + " deleted");
            owner.alive[index] = nullptr;
        }
        void SetLogin(const std::string& identity, const std::string& user,
                      const std::string& password) override {
            owner.log.add("node" + std::to_string(index) + " login " + identity + " " + user + " " +
                          password);
        }
        bool Connect(const std::string& address) override {
            owner.log.add("node" + std::to_string(index) + " connect " + address);
            return owner.connectWorks;
        }
        bool Disconnect() override {
            owner.log.add("node" + std::to_string(index) + " disconnect");
            return true;
        }
        bool SendShow(int number, const std::string& text) override {
            owner.log.add("node" + std::to_string(index) + " show " + std::to_string(number) + " " +
                          text);
            return true;
        }
        bool SendPlayerState(const PlayerState& s) override {
            owner.log.add("node" + std::to_string(index) + " play " + std::to_string(s.shown));
            return true;
        }
        bool SendSubtitles(const std::string& text) override {
            owner.log.add("node" + std::to_string(index) + " subtitles " + text);
            return true;
        }
        FakeNodes& owner;
        int index;
        Emitter* listener;
    };

    explicit FakeNodes(NetLog& log_) : log(log_) {}
    NodeMaker maker() {
        return [this](boost::asio::io_context&, Emitter* listener) -> std::unique_ptr<NetNode> {
            if (!makeWorks) return nullptr;
            const int index = static_cast<int>(alive.size());
            std::unique_ptr<Node> node(new Node(*this, index, listener));
            listeners.push_back(listener);
            alive.push_back(node.get());
            return std::unique_ptr<NetNode>(node.release());
        };
    }
    // The listener of the newest node (the relays stay valid only while their node lives).
    Emitter& last() { return *listeners.back(); }
    int made() const { return static_cast<int>(alive.size()); }

    NetLog& log;
    bool makeWorks = true;
    bool connectWorks = true;
    std::vector<Emitter*> listeners;
    std::vector<Node*> alive;
};

struct FakeTunnels {
    struct Tunnel : NetTunnel {
        Tunnel(FakeTunnels& owner_, int index_) : owner(owner_), index(index_) {}
        ~Tunnel() override {
            owner.log.add("tunnel" + std::to_string(index) + " deleted" +
                          (active ? " while active" : ""));
        }
        void SetLogin(const std::string& user, const std::string& password,
                      const std::string& venue) override {
            owner.log.add("tunnel" + std::to_string(index) + " login " + user + " " + password +
                          " " + venue);
        }
        bool Start(const std::string& server, const std::string& proxy) override {
            owner.log.add("tunnel" + std::to_string(index) + " start " + server + " via " + proxy);
            return owner.startWorks;
        }
        void SetActive(bool on) override { active = on; }
        FakeTunnels& owner;
        int index;
        bool active = true;
    };

    explicit FakeTunnels(NetLog& log_) : log(log_) {}
    TunnelMaker maker() {
        return [this](DrillListener* listener) -> std::unique_ptr<NetTunnel> {
            if (!makeWorks) return nullptr;
            listeners.push_back(listener);
            return std::unique_ptr<NetTunnel>(
                new Tunnel(*this, static_cast<int>(listeners.size()) - 1));
        };
    }
    DrillListener& last() { return *listeners.back(); }

    NetLog& log;
    bool makeWorks = true;
    bool startWorks = true;
    std::vector<DrillListener*> listeners;
};

// A controller wired to every fake; live: the real client node (and tunnel owners from
// makeTunnel), with the test's thread pumping posted work and timeouts in real time.
struct NetRig {
    NetLog log;
    FakeHost host{log};
    FakePlayer player{log};
    FakePoster poster;
    FakeTimers timers{&poster};
    FakeNodes nodes{log};
    FakeTunnels tunnels{log};
    std::unique_ptr<NetHeart> net;

    NetRig() {
        net.reset(new NetHeart(&host, &poster, &timers, nodes.maker(), tunnels.maker()));
        net->SetPlayer(&player);
    }
    struct Live {};
    NetRig(Live, TunnelMaker makeTunnel = nullptr) {
        timers.nowMs = time_to_ms(utc_now());
        net.reset(new NetHeart(&host, &poster, &timers, nullptr, std::move(makeTunnel)));
        net->SetPlayer(&player);
    }
    // Runs posted work and due timeouts, in real time, until done holds or ms have passed.
    bool pump(const std::function<bool()>& done, int ms = 5000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            poster.run();
            const std::int64_t real = time_to_ms(utc_now());
            if (real > timers.nowMs) timers.advance(real - timers.nowMs);
            if (done()) return true;
            if (std::chrono::steady_clock::now() >= end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    bool pump_for_line(const std::string& line, int ms = 5000) {
        return pump([&] { return log.count(line) > 0; }, ms);
    }
    // Connects and lets the newest node report connected with the given bits.
    void online(std::uint32_t bits, const std::string& server = "127.0.0.1:9000") {
        net->Connect(server, "desk", "pw", "Hall");
        nodes.last().ConnectionStateChanged(2);
        nodes.last().SetPerms(bits);
        poster.run();
        log.take();
    }
};
