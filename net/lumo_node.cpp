/*
 * Implements the node engine declared in its header: a clock offset estimated from acknowledgement
 * round trips, a connection pool indexed three ways, and LumoNode, which owns the socket and the
 * threads. Datagrams flow from the receive thread's blocking loop, or from HandleDatagram, into
 * handleOne. It finds or creates the sender's connection, may adjust the clock and dispatches the
 * packet. On the I/O thread the timer ticks the connections and drops dead ones. Both paths run
 * inside an Operation, which holds the node lock and delivers queued listener reports only after
 * releasing it. Stop tears down in a fixed order: the timer, the receive thread, pending send
 * completions, then the I/O thread.
 */
#include "net/lumo_node.h"

#include <boost/asio/post.hpp>
#include <chrono>
#include <new>

#include "model/debug_log.h"

// ---- ClockSync

NetTime ClockSync::ToNetTime(const NetTime& local) const {
    // Only valid times are shifted by the offset; an invalid one is returned as it came.
    NetTime t = local;
    if (is_valid_time(t)) add_ms(t, offset);
    return t;
}

NetTime ClockSync::FromNetTime(const NetTime& net) const {
    NetTime t = net;
    if (is_valid_time(t)) sub_ms(t, offset);
    return t;
}

bool ClockSync::Update(const NetTime& orig, const NetTime& ackSent, const NetTime& now) {
    if (!is_valid_time(orig) || !is_valid_time(ackSent) || !is_valid_time(now)) return false;
    // A peer stamp inside [orig, now] agrees with the current offset, so nothing moves. Only a
    // stamp before the send or after the arrival shows that the offset is off.
    if (!time_less(ackSent, orig) && !time_less(now, ackSent)) return false;
    // The peer is taken to have stamped the acknowledgement halfway through the round trip.
    // Example: orig 1000 and now 1200 give a midpoint of 1100. A peer stamp of 1500 then lies 400
    // ms from it, and the offset moves by those 400 ms.
    const std::int64_t rtt = ms_between(now, orig);
    NetTime midpoint = orig;
    add_ms(midpoint, rtt / 2);
    const std::int64_t shift = ms_between(ackSent, midpoint);
    // A gap that cannot be measured leaves the offset as it is.
    if (shift == INVALID_MS) return false;
    offset += shift;
    return true;
}

// ---- protocol version of a login name

int ParseProtocolVersion(std::string& name) {
    // A name shorter than three characters, or one not opening with a brace, is a plain name of
    // version 1, e.g. "bob".
    if (name.size() < 3 || name[0] != '{') return 1;
    std::int64_t value = 0;
    std::size_t i = 1;
    while (i < name.size() && name[i] >= '0' && name[i] <= '9') {
        // Beyond any real version; kept from growing so that it cannot overflow.
        if (value < 1000000) value = value * 10 + (name[i] - '0');
        ++i;
    }
    // Without a closing brace right after the digits, as in "{2bob", the name stays whole and
    // version 1 is assumed. An empty pair such as "{}bob" passes and yields version 0.
    if (i >= name.size() || name[i] != '}') return 1;
    // Removes the prefix up to and including the brace: "{2}bob" becomes "bob" and 2 is returned.
    name.erase(0, i + 1);
    return static_cast<int>(value);
}

// ---- NodeConPool

template <class Con>
std::string NodeConPool<Con>::Label(const char* method) {
    // For the ClientCon instantiation this gives labels such as "NodeConPool<class
    // ClientCon>::Clear".
    return std::string("NodeConPool<class ") + NodeConName<Con>::value + ">::" + method;
}

template <class Con>
void NodeConPool<Con>::Clear() {
    // Each label is built once per method and instantiation, and its c_str stays valid for the
    // lock's diagnostics.
    static const std::string label = Label("Clear");
    LockGuard guard(&lock_, label.c_str(), "NodeConPool", this);
    byEndpoint.clear();
    byId.clear();
    // All three containers are emptied under one lock hold, so no index is left pointing into the
    // list.
    cons.clear();
}

template <class Con>
typename NodeConPool<Con>::ConHandle NodeConPool<Con>::FindByEndpoint(const UdpEndpoint& endpoint) {
    static const std::string label = Label("FindByEndpoint");
    LockGuard guard(&lock_, label.c_str(), "NodeConPool", this);
    auto found = byEndpoint.find(endpoint);
    // An unknown endpoint gives an empty handle. A found one gives a shared copy, which keeps the
    // connection alive even if it is removed afterwards.
    return found == byEndpoint.end() ? ConHandle() : *found->second;
}

template <class Con>
typename NodeConPool<Con>::ConHandle NodeConPool<Con>::FindById(std::uint32_t id) {
    static const std::string label = Label("FindById");
    LockGuard guard(&lock_, label.c_str(), "NodeConPool", this);
    auto found = byId.find(id);
    return found == byId.end() ? ConHandle() : *found->second;
}

template <class Con>
typename NodeConPool<Con>::ConHandle NodeConPool<Con>::First() {
    static const std::string label = Label("First");
    LockGuard guard(&lock_, label.c_str(), "NodeConPool", this);
    // The front of the list is the oldest connection still in the pool.
    return cons.empty() ? ConHandle() : cons.front();
}

template <class Con>
std::size_t NodeConPool<Con>::size() {
    static const std::string label = Label("size");
    LockGuard guard(&lock_, label.c_str(), "NodeConPool", this);
    return cons.size();
}

template <class Con>
void NodeConPool<Con>::erase(Place place) {
    // Takes no lock because its callers, ForEach and RemCon, already hold the pool lock. Both
    // indexes are erased before the list element, since their keys are read through that element.
    byEndpoint.erase((*place)->endpoint);
    byId.erase((*place)->id);
    cons.erase(place);
}

template <class Con>
void NodeConPool<Con>::ForEach(const Visitor& visitor) {
    static const std::string label = Label("ForEach");
    LockGuard guard(&lock_, label.c_str(), "NodeConPool", this);
    // The iterator moves on before the erase, and list erasure invalidates only the removed
    // element, so the walk continues safely. An answer of 3 both removes the connection and ends
    // the walk. The visitor runs with the pool lock held.
    for (auto it = cons.begin(); it != cons.end();) {
        const ConHandle con = *it;  // the visitor may keep using it after removal
        const int answer = visitor(con);
        auto here = it++;
        if (answer & 2) erase(here);
        if (answer & 1) break;
    }
}

template <class Con>
typename NodeConPool<Con>::ConHandle NodeConPool<Con>::AddCon(const UdpEndpoint& endpoint) {
    static const std::string label = Label("AddCon");
    LockGuard guard(&lock_, label.c_str(), "NodeConPool", this);
    // A second connection for an endpoint already present is refused with an empty handle.
    auto found = byEndpoint.find(endpoint);
    if (found != byEndpoint.end()) {
        std::string text;
        (*found->second)->ToString(text, ",", false);
        debug_log(label.c_str(), DBG_NET, "A Con(nection) with this endpoint already exists: %s\n",
                  text.c_str());
        return ConHandle();
    }
    // Ids start at 1 and skip 0 when the counter wraps, so 0 is never assigned.
    ++idCounter;
    if (idCounter == 0) idCounter = 1;
    ConHandle con;
    // Built without throwing. OnCreated is told stage 0 before the handle owns the object and
    // stage 1 once it does. handleOne later adds stage 2 for connections made from a datagram.
    Con* raw = new (std::nothrow) Con(endpoint, owner, idCounter);
    if (raw) {
        raw->OnCreated(0);
        try {
            con.reset(raw);
        } catch (const std::bad_alloc&) {
            // shared_ptr deletes the object itself when its control block cannot be had
            con.reset();
        }
    }
    if (!con) {
        // The failure goes through the owner's log limiter when there is an owner, and through
        // none otherwise.
        debug_log_limited(owner ? owner->LogLimits() : nullptr, label.c_str(), DBG_NET,
                          "Failed to create Con(nnection)!\n");
        return ConHandle();
    }
    con->OnCreated(1);
    // The list keeps creation order. Both maps store the list iterator, which stays valid until
    // that very element is erased.
    cons.push_back(con);
    Place place = std::prev(cons.end());
    byEndpoint[endpoint] = place;
    byId[con->id] = place;
    return con;
}

template <class Con>
bool NodeConPool<Con>::RemCon(const UdpEndpoint& endpoint) {
    static const std::string label = Label("RemCon");
    LockGuard guard(&lock_, label.c_str(), "NodeConPool", this);
    auto found = byEndpoint.find(endpoint);
    // Removing an endpoint that is not in the pool is logged and answered with false.
    if (found == byEndpoint.end()) {
        debug_log(label.c_str(), DBG_NET,
                  "Trying to delete a con(nection) that doesn't exist. Endpoint: %s.\n",
                  endpoint_to_text(endpoint).c_str());
        return false;
    }
    erase(found->second);
    return true;
}

// ---- LumoNode

template <class Con>
LumoNode<Con>::Operation::Operation(LumoNode& node, const char* label) : node_(node) {
    // The guard is emplaced so that the destructor can release it at a chosen moment, before the
    // reports are made.
    guard_.emplace(&node, label, "LumoNode", &node);
}

template <class Con>
LumoNode<Con>::Operation::~Operation() {
    // The queue is taken while the lock is still held, so no report is lost or delivered twice.
    // The listener then runs without the node lock.
    std::vector<NodeReport> taken;
    taken.swap(node_.pendingReports);
    guard_.reset();
    node_.deliver(taken);
}

template <class Con>
void LumoNode<Con>::deliver(std::vector<NodeReport>& reports) {
    for (NodeReport& report : reports) {
        // As soon as the node is no longer running, the rest of the batch is dropped.
        if (!running) return;
        report(ReportListener());
    }
}

template <class Con>
LumoNode<Con>::LumoNode(boost::asio::io_context& io)
    : conPool(this), ioService(io), timer(io), socket(io) {
    // Uses the throwing socket calls, so a bind failure escapes the constructor.
    openSocket();
}

template <class Con>
LumoNode<Con>::~LumoNode() {
    // Stop joins the threads before the socket they use is closed.
    Stop();
    boost::system::error_code ignored;
    socket.close(ignored);
}

template <class Con>
void LumoNode<Con>::openSocket() {
    socket.open(boost::asio::ip::udp::v4());
    socket.bind(UdpEndpoint(boost::asio::ip::address_v4::any(), 0));
}

template <class Con>
unsigned short LumoNode<Con>::LocalPort() {
    boost::system::error_code ec;
    // Gives 0 for a closed socket and when the local endpoint cannot be read.
    if (!socket.is_open()) return 0;
    const UdpEndpoint local = socket.local_endpoint(ec);
    return ec ? 0 : local.port();
}

template <class Con>
std::int64_t LumoNode<Con>::ClockOffset() {
    static const std::string label = Label("ClockOffset");
    // handleOne changes the offset under this same lock, so the read takes it too.
    LockGuard guard(this, label.c_str(), "LumoNode", this);
    return clock.offset;
}

template <class Con>
void LumoNode<Con>::Start() {
    // A restart stops the running node first, so at most one I/O thread and one receive thread
    // exist.
    if (ioThread || receiveThread) Stop();
    // Stop leaves the socket closed. Here it is reopened with the non-throwing calls, and on
    // failure the error is logged and the method returns with running still false.
    if (!socket.is_open()) {
        boost::system::error_code ec;
        socket.open(boost::asio::ip::udp::v4(), ec);
        if (!ec) socket.bind(UdpEndpoint(boost::asio::ip::address_v4::any(), 0), ec);
        if (ec) {
            debug_log(Label("Start").c_str(), DBG_NET, "error code %ld: \"%s\"\n",
                      static_cast<long>(ec.value()), ec.message().c_str());
            return;
        }
    }
    static const std::string label = Label("Start");
    LockGuard guard(this, label.c_str(), "LumoNode", this);
    running = true;
    timerStopped = false;
    // restart is needed because Stop stopped the service. The work guard keeps run from returning
    // while no handler is pending.
    ioService.restart();
    work.emplace(ioService.get_executor());
    // The first asynchronous operation on a socket switches its descriptor to the library's
    // internal non-blocking mode, which changes the socket's state. Doing it here, before the
    // receive thread starts reading that state, keeps the later sends from racing with it.
    socket.async_wait(boost::asio::socket_base::wait_write,
                      [](const boost::system::error_code&) {});
    armTimer();
    // The threads start last, after running is set and the timer is armed.
    ioThread.reset(new std::thread([this] { ioService.run(); }));
    receiveThread.reset(new std::thread([this] { receiveLoop(); }));
}

template <class Con>
void LumoNode<Con>::StartWithoutThreads() {
    // Shares Start's label. No timer or thread is set up, so the owner must call HandleTick and
    // HandleDatagram itself.
    static const std::string label = Label("Start");
    LockGuard guard(this, label.c_str(), "LumoNode", this);
    running = true;
}

template <class Con>
void LumoNode<Con>::Stop() {
    // Locked by hand rather than through an Operation, whose destructor would deliver reports.
    // Clearing pendingReports here drops the ones queued so far.
    lock();
    timerStopped = false;
    running = false;
    pendingReports.clear();
    unlock();
    // A node started without threads, or never started, has nothing to wait for.
    if (!ioThread && !receiveThread) {
        logLimits.WriteLeftOut(true);
        return;
    }

    // The cancelled wait's handler runs on the I/O thread and says when it is done.
    boost::asio::post(ioService, [this] { timer.cancel(); });
    {
        // Waits at most ten seconds for handleTimer to set timerStopped.
        std::unique_lock<std::mutex> hold(stopMutex);
        stopSignal.wait_for(hold, std::chrono::seconds(10), [this] { return timerStopped.load(); });
    }

    // Wake the blocking receive: shut the socket down and, should that not be enough on this
    // system, send it one empty datagram. It is closed once its thread has ended.
    boost::system::error_code ec;
    // The port is read before the shutdown, because the wake datagram goes to that port on the
    // loopback address.
    const unsigned short port = LocalPort();
    socket.shutdown(boost::asio::socket_base::shutdown_both, ec);
    if (port) {
        // A separate service and socket send the empty datagram, so the node's own service is not
        // involved.
        boost::asio::io_context scratch;
        UdpSocket waker(scratch);
        waker.open(boost::asio::ip::udp::v4(), ec);
        if (!ec)
            waker.send_to(boost::asio::buffer(receiveBuffer, 0),
                          UdpEndpoint(boost::asio::ip::address_v4::loopback(), port), 0, ec);
    }
    // The socket is closed only after this join, so the blocking receive never runs on a closed
    // socket.
    if (receiveThread) receiveThread->join();
    socket.close(ec);

    // The sends that closing aborted complete on the I/O thread before this marker runs, so
    // none of their handlers is left behind for a later run of the service.
    {
        std::unique_lock<std::mutex> hold(stopMutex);
        // The marker is reset under the mutex before it is posted, so a flag left from an earlier
        // Stop cannot end the wait.
        drained = false;
    }
    boost::asio::post(ioService, [this] {
        std::lock_guard<std::mutex> hold(stopMutex);
        drained = true;
        stopSignal.notify_all();
    });
    {
        std::unique_lock<std::mutex> hold(stopMutex);
        stopSignal.wait_for(hold, std::chrono::seconds(10), [this] { return drained; });
    }
    // Dropping the work guard and stopping the service make run return so that the I/O thread can
    // be joined. Start calls restart later.
    work.reset();
    ioService.stop();
    if (ioThread) ioThread->join();
    ioThread.reset();
    // Both pointers are cleared, so a later Start or Stop finds no threads.
    receiveThread.reset();
    // What the last windows left out is told before the node goes.
    logLimits.WriteLeftOut(true);
}

template <class Con>
void LumoNode<Con>::armTimer() {
    // The period is timerPeriod, 250 ms unless changed.
    timer.expires_after(std::chrono::milliseconds(timerPeriod));
    timer.async_wait([this](const boost::system::error_code& error) { handleTimer(error); });
}

template <class Con>
void LumoNode<Con>::handleTimer(const boost::system::error_code& error) {
    {
        static const std::string label = Label("handleTimer");
        Operation op(*this, label.c_str());
        // operation_aborted comes from the cancel that Stop posts, so the timer is not rearmed.
        if (error == boost::asio::error::operation_aborted) {
            timerStopped = true;
        } else {
            // Other errors are logged, and the timer is still rearmed while running, so one failed
            // wait does not end the ticks.
            if (error) {
                debug_log(label.c_str(), DBG_NET, "error code %ld: \"%s\"\n",
                          static_cast<long>(error.value()), error.message().c_str());
            } else {
                tickConnections();
            }
            if (running)
                armTimer();
            else
                timerStopped = true;
        }
    }
    // Notified after the Operation has ended, with stopMutex held, so Stop cannot miss the change
    // between checking its predicate and waiting.
    if (timerStopped) {
        std::lock_guard<std::mutex> hold(stopMutex);
        stopSignal.notify_all();
    }
}

template <class Con>
void LumoNode<Con>::HandleTick() {
    // Reuses the timer handler's label, so lock diagnostics show both under one name.
    static const std::string label = Label("handleTimer");
    Operation op(*this, label.c_str());
    if (!running) return;
    tickConnections();
}

template <class Con>
void LumoNode<Con>::tickConnections() {
    // First writes how many log lines were left out, then ticks every connection with one network
    // time.
    logLimits.WriteLeftOut();
    const NetTime now = clock.Now();
    conPool.ForEach([this, &now](const ConHandle& con) {
        con->Tick(now);
        // Live connections stay (answer 0). Dead ones are reported and then removed (answer 2),
        // and the walk never ends early.
        if (con->alive) return 0;
        OnConRemoved(con, con->deathReason);
        return 2;
    });
}

template <class Con>
void LumoNode<Con>::receiveLoop() {
    static const std::string label = Label("receiveLoop");
    for (;;) {
        boost::system::error_code error;
        // Blocks on the receive thread until a datagram, an error, or Stop's shutdown or wake
        // datagram.
        const std::size_t length =
            socket.receive_from(boost::asio::buffer(receiveBuffer), senderEndpoint, 0, error);
        if (error) {
            debug_log(label.c_str(), DBG_NET, "error code %ld: \"%s\"\n",
                      static_cast<long>(error.value()), error.message().c_str());
            // Ends on an aborted connection or once running is false. Any other error is followed
            // by a short sleep before the loop goes on.
            if (error == boost::asio::error::connection_aborted || !running) break;
            // A lasting error must not spin the thread.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // The error is passed on as well, and _handleReceiveFrom logs it again and decides a
        // second time whether the loop continues.
        if (!_handleReceiveFrom(error, length)) break;
    }
}

template <class Con>
bool LumoNode<Con>::_handleReceiveFrom(const boost::system::error_code& error, std::size_t length) {
    if (error) {
        debug_log(Label("_handleReceiveFrom").c_str(), DBG_NET, "error code %ld: \"%s\"\n",
                  static_cast<long>(error.value()), error.message().c_str());
        // connection_aborted ends the loop; any other error continues it only while running.
        return error == boost::asio::error::connection_aborted ? false : running.load();
    }
    return handleOne(receiveBuffer, length, senderEndpoint);
}

template <class Con>
bool LumoNode<Con>::HandleDatagram(const std::uint8_t* data, std::size_t length,
                                   const UdpEndpoint& from) {
    // Takes the same path as the receive thread, for an owner that feeds datagrams itself.
    return handleOne(data, length, from);
}

template <class Con>
bool LumoNode<Con>::handleOne(const std::uint8_t* data, std::size_t length,
                              const UdpEndpoint& from) {
    static const std::string label = Label("_handleReceiveFrom");
    Operation op(*this, label.c_str());
    if (!running) return false;
    // Clamps the length to the largest int, the type the reader takes. This matters only for
    // HandleDatagram, since receiveBuffer holds 4096 bytes.
    const int len = length > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(length);
    // A datagram the reader rejects is dropped, and the loop goes on while running.
    if (!PacketReader::Read(data, len, receivedPacket, &logLimits)) return running;
    UdpPacket& packet = *receivedPacket.get();
    ConHandle con = conPool.FindByEndpoint(from);
    // Records whether the connection existed before this datagram, because a newly made one may
    // not move the clock.
    const bool existed = static_cast<bool>(con);
    if (!con) {
        // Anyone can send from as many ports as they like, and each new endpoint costs a
        // connection for its silence time: past the limit new endpoints are only refused.
        if (conPool.size() >= NODE_CON_LIMIT) {
            debug_log_limited(
                &logLimits, label.c_str(), DBG_NET,
                "Too many con(nection)s: datagrams from new endpoints are refused.\n");
            return running;
        }
        // addCon also runs the OnConAdded hook.
        con = addCon(from);
        if (!con) {
            debug_log_limited(&logLimits, label.c_str(), DBG_NET,
                              "Failed to add a new con(nection)!!\n");
            return running;
        }
        con->OnCreated(2);
    }
    // Only the peer that keeps this node's time may move it: a stranger's stamps never do.
    if (existed && clockSyncOn && TrustsClockOf(con) && packet.IsAck() &&
        is_valid_time(packet.orig) && is_valid_time(packet.sent))
        clock.Update(packet.orig, packet.sent, clock.Now());
    // If Dispatch leaves the connection dead, it is reported and removed now rather than at the
    // next tick.
    con->Dispatch(packet);
    if (!con->alive) {
        OnConRemoved(con, con->deathReason);
        remCon(con);
    }
    // Returns running, so the receive loop ends after Stop even when the datagram was handled.
    return running;
}

template <class Con>
bool LumoNode<Con>::Send(NodeCon* connection, UdpPacket& packet, bool stamp) {
    static const std::string label = Label("Send");
    if (!connection) {
        debug_log(label.c_str(), DBG_NET,
                  "Can't send a packet to the NULL con(nection)! Why would you want to do that "
                  "anyway?!\n");
        return false;
    }
    // For an acknowledgement, the stamp in sent moves to orig, and with stamp set, sent then gets
    // this node's network time. The receiver's ClockSync::Update reads these two fields as orig
    // and ackSent.
    if (packet.IsAck()) packet.orig = packet.sent;
    if (stamp) packet.sent = clock.Now();
    // With a wire set, the packet is serialised into a stack buffer of the largest datagram size
    // and handed to the wire instead of the socket.
    if (wire) {
        std::uint8_t datagram[UDP_MAX_DATAGRAM];
        const int length = SerializePacket(datagram, packet);
        if (length < 0) {
            debug_log(label.c_str(), DBG_NET, "FAILED to allocate OutPacket!\n");
            return false;
        }
        return wire->Transmit(connection->endpoint, datagram, length);
    }
    return outPool.SendPacket(socket, connection->endpoint, &packet, label.c_str());
}

template <class Con>
typename LumoNode<Con>::ConHandle LumoNode<Con>::addCon(const UdpEndpoint& endpoint) {
    // Asking for an endpoint already in the pool returns that connection instead of a new one.
    ConHandle existing = conPool.FindByEndpoint(endpoint);
    if (existing) {
        debug_log(Label("addCon").c_str(), DBG_NET,
                  "Cannot add two con(nection)s from the same endpoint (%s).\n",
                  endpoint_to_text(endpoint).c_str());
        return existing;
    }
    ConHandle con = conPool.AddCon(endpoint);
    OnConAdded(con);
    return con;
}

template <class Con>
void LumoNode<Con>::remCon(const ConHandle& connection) {
    if (!connection) {
        debug_log(NodeConPool<Con>::Label("RemCon").c_str(), DBG_NET,
                  "Trying to delete a NULL con(nection).\n");
        return;
    }
    // Removes by endpoint. If that endpoint is no longer in the pool, RemCon logs it and nothing
    // else happens.
    conPool.RemCon(connection->endpoint);
}

template <class Con>
bool LumoNode<Con>::Login(const ConHandle& connection, const std::string& name,
                          const std::string& password) {
    static const std::string label = Label("Login");
    if (!connection) return false;
    std::string bare = name;
    // Works on a copy, so the caller's name keeps its prefix.
    const int version = ParseProtocolVersion(bare);
    // Only versions 1 and 2 log in; for example "{0}" and "{3}" prefixes fail.
    if (version != 1 && version != 2) {
        debug_log(label.c_str(), DBG_NET, "Unknown protocol version: %i!\n", version);
        return false;
    }
    NodeUser* user = userPool.FindUser(bare);
    if (!user) {
        debug_log(label.c_str(), DBG_NET, "Cannot log in an unknown user: \"%s\".\n", bare.c_str());
        return false;
    }
    // The stored password and the given one must match exactly.
    if (user->password != password) {
        debug_log(label.c_str(), DBG_NET, "Bad password for user \"%s\".\n", bare.c_str());
        return false;
    }
    // Once user is set, the default TrustsClockOf lets this connection's acknowledgements move the
    // clock.
    connection->user = user;
    connection->protocolVersion = version;
    OnLogin(connection);
    return true;
}

// Explicit instantiations for ClientCon. They match the extern declarations in the header, which
// keep other units from instantiating these templates.
template class NodeConPool<ClientCon>;
template class LumoNode<ClientCon>;
