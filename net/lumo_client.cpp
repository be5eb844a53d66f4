/*
 * Resolves a server address to a UDP endpoint and drives the client's single connection to that
 * server. ResolveToUdp starts an asynchronous lookup whose completion reaches handleUdpResolve
 * through a shared Target, so a completion arriving after the resolver is destroyed finds a null
 * pointer and does nothing. A successful lookup goes through OnServerResolved to
 * connectToEndpoint. The LumoClient methods find the server connection as the pool's first one
 * logged in as "server", and every state change goes through SetState so the connection hears
 * StateChanged.
 */
#include "net/lumo_client.h"

#include "model/debug_log.h"
#include "model/string_helpers.h"

// ---- DNSResolver

DNSResolver::DNSResolver(boost::asio::io_context& io)
    : resolver(io), target(std::make_shared<Target>()) {
    // The back pointer lives in the Target, which completion handlers share, so the handlers never
    // point at the resolver itself.
    target->resolver = this;
}

DNSResolver::~DNSResolver() {
    {
        // The handler takes this same mutex. A handler that is already running therefore finishes
        // before destruction goes on, and any later one sees null.
        std::lock_guard<std::mutex> hold(target->mutex);
        target->resolver = nullptr;
    }
    // Cancelling makes pending lookups complete with an error; they reach the cleared Target and
    // call nothing.
    resolver.cancel();
}

bool DNSResolver::ResolveToUdp(const std::string& text, ResolvedFn fn, void* data) {
    if (!fn) {
        debug_log("DNSResolver::ResolveToUdp", DBG_NET, "_resolvedFn == NULL.\n");
        return false;
    }
    // The callback and data are stored before the address is checked, so a text that fails to
    // parse still replaces the previous ones.
    _resolvedFn = fn;
    userData = data;
    std::string host, port;
    if (!split_host_port(text, host, port)) {
        debug_log("DNSResolver::ResolveToUdp", DBG_NET,
                  "This doesn't look like a valid address: \"%s\".\n", text.c_str());
        return false;
    }
    // For example, "example.org" gives an empty port, so the lookup uses "9876".
    if (port.empty()) port = DEFAULT_SERVER_PORT;
    // The lambda captures its own copy of the shared pointer, so the Target stays alive while a
    // lookup is pending, even after the resolver is gone.
    std::shared_ptr<Target> t = target;
    resolver.async_resolve(host, port,
                           [t](const boost::system::error_code& error,
                               const boost::asio::ip::udp::resolver::results_type& results) {
                               std::lock_guard<std::mutex> hold(t->mutex);
                               if (t->resolver) t->resolver->handleUdpResolve(error, results);
                           });
    return true;
}

void DNSResolver::handleUdpResolve(const boost::system::error_code& error,
                                   const boost::asio::ip::udp::resolver::results_type& results) {
    // A failure, or a lookup that found no address, reports the any-address endpoint with port 0
    // and success false.
    if (error || results.empty()) {
        if (error)
            debug_log("DNSResolver::handleUdpResolve", DBG_NET,
                      "error code %ld: \"%s\" trying to resolve host.\n",
                      static_cast<long>(error.value()), error.message().c_str());
        if (_resolvedFn)
            _resolvedFn(UdpEndpoint(boost::asio::ip::address_v4::any(), 0), false, userData);
        return;
    }
    // The node's socket is IPv4: an IPv4 address of the name is taken first ("localhost" may
    // list ::1 before 127.0.0.1), otherwise the first address found.
    UdpEndpoint chosen = results.begin()->endpoint();
    for (const auto& entry : results) {
        if (entry.endpoint().address().is_v4()) {
            chosen = entry.endpoint();
            break;
        }
    }
    if (_resolvedFn) _resolvedFn(chosen, true, userData);
}

// ---- LumoClient

LumoClient::LumoClient(boost::asio::io_context& io, const std::string& identity_)
    : LumoNode<ClientCon>(io),
      identity(identity_),
      listener(&defaultListener),
      resolver(io),
      ioService(io) {
    // Login and GetServerCon both look the server up by this "server" name.
    userPool.AddUser(NodeUser{"server", "", 15});
}

LumoClient::~LumoClient() {
    // Stops the node in the destructor body, which runs before members such as the resolver are
    // destroyed.
    Stop();
}

void LumoClient::OnServerResolved(const UdpEndpoint& endpoint, bool success, void* data) {
    LumoClient* client = static_cast<LumoClient*>(data);
    // data is the client pointer given to ResolveToUdp; a null pointer ends the call silently.
    if (!client) return;
    if (success) {
        // The user and password come from the client's fields, filled by SetLogin.
        client->connectToEndpoint(endpoint, client->loginUser, client->loginPassword);
        return;
    }
    // Reported like the node's own reports: after no lock, and only while it runs.
    if (client->IsRunning()) client->ReportListener().ConnectionStateChanged(CON_DISCONNECTED);
}

bool LumoClient::connectToEndpoint(const UdpEndpoint& endpoint, const std::string& user,
                                   const std::string& password) {
    Operation op(*this, "LumoClient::connectToEndpoint");
    // The pool is emptied first, so after AddCon it holds only the new connection and GetServerCon
    // finds it first.
    conPool.Clear();
    clock.Reset();
    ConHandle con = conPool.AddCon(endpoint);
    if (!con) {
        debug_log("LumoClient::connectToEndpoint", DBG_NET,
                  "Failed to AddCon( %s ) to the con(nection) pool. Cannot connect to it.\n",
                  endpoint_to_text(endpoint).c_str());
        return false;
    }
    // A failed Login leaves the added connection in the pool and the state unchanged.
    if (!Login(con, "server", "")) {
        debug_log("LumoClient::connectToEndpoint", DBG_NET,
                  "Failed to Login() the server into my node.\n");
        return false;
    }
    // SetState comes after Login because it needs GetServerCon to find the logged-in connection.
    SetState(CON_CONNECTING);
    con->hiByeVar.SendHi(identity, user, password);
    return true;
}

bool LumoClient::Disconnect() {
    Operation op(*this, "LumoClient::Disconnect");
    const std::int32_t state = GetState();
    // A connected client keeps its connection so that it can carry the Bye, and the pool is not
    // cleared here.
    if (state == CON_CONNECTED) {
        SetState(CON_DISCONNECTING);
        if (ConHandle con = GetServerCon()) con->hiByeVar.SendBye();
        return true;
    }
    if (state != CON_DISCONNECTED && state != CON_CONNECTING && state != CON_DISCONNECTING) {
        debug_log("LumoClient::Disconnect", DBG_NET,
                  "Weird! Asked to disconnect in an unknown state (%d)! I'll do it anyway...\n",
                  state);
    }
    // With no server connection, SetState does nothing and Clear only empties the pool.
    SetState(CON_DISCONNECTED);
    conPool.Clear();
    return true;
}

bool LumoClient::SendShow(int number, const std::string& text) {
    Operation op(*this, "LumoClient::SendShow");
    ConHandle con = GetServerCon();
    // Sending is refused both when there is no server connection and when it is not yet connected.
    if (!con || con->state != CON_CONNECTED) {
        debug_log("LumoClient::SendShow", DBG_NET,
                  "Asked to send Show message but not connected.\n");
        return false;
    }
    return con->showVar.SendShow(number, text);
}

bool LumoClient::SendPlayerState(const PlayerState& state) {
    Operation op(*this, "LumoClient::SendPlayerState");
    ConHandle con = GetServerCon();
    if (!con || con->state != CON_CONNECTED) {
        debug_log("LumoClient::SendPlayerState", DBG_NET,
                  "Asked to send Play message but not connected.\n");
        return false;
    }
    con->playVar.SendPlay(state);
    return true;
}

bool LumoClient::SendSubtitles(const std::string& text) {
    Operation op(*this, "LumoClient::SendSubtitles");
    ConHandle con = GetServerCon();
    if (!con || con->state != CON_CONNECTED) {
        debug_log("LumoClient::SendSubtitles", DBG_NET,
                  "Asked to send Subtitles but not connected.\n");
        return false;
    }
    // The text with its terminating NUL; false when it is too long to be sent.
    const std::uint32_t length =
        text.size() >= 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(text.size() + 1);
    return con->fileOutVar.SendData(length, reinterpret_cast<const std::uint8_t*>(text.c_str()));
}

std::int32_t LumoClient::GetState() {
    ConHandle con = GetServerCon();
    return con ? con->state : CON_DISCONNECTED;
}

void LumoClient::SetState(std::int32_t state) {
    ConHandle con = GetServerCon();
    if (!con) return;
    const std::int32_t old = con->state;
    con->state = state;
    // StateChanged is called even when the new state equals the old one.
    con->StateChanged(old, state);
}

LumoClient::ConHandle LumoClient::GetServerCon() {
    // Only the first connection is checked; a first connection with no user, or with another user
    // name, yields an empty handle.
    ConHandle con = conPool.First();
    if (con && con->user && con->user->name == "server") return con;
    return ConHandle();
}

std::int32_t LumoClient::CurrentState() {
    Operation op(*this, "LumoClient::CurrentState");
    return GetState();
}
