/*
 * Stands in for the subtitle server on the loopback. One thread reads datagrams from a UDP socket,
 * keeps a client entry per logged-in peer, acks what arrives, relays shows, plays and uploaded
 * files between clients, and resends its own reliable packets until they are acked. A second,
 * optional thread serves HTTP, one request per connection; each tunnel session's posted body
 * carries datagrams for the same handling, and the answer carries back the records queued for that
 * session. Every handler and accessor runs under mutex_, so the two threads never touch clients_
 * or tunnelOut_ at once. stop() and start() simulate a restart on the same port.
 */
#include "support/stand_in_server.h"

#include <poll.h>

#include <boost/asio/write.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "model/ms_time.h"
#include "net/auto_packet.h"
#include "net/packet.h"
#include "net/packet_reader.h"

using boost::asio::ip::tcp;
using boost::asio::ip::udp;

namespace {

// An unacked packet is sent again every second, at most 30 times in all, and then dropped.
constexpr std::int64_t RESEND_MS = 1000;
constexpr int MAX_TRIES = 30;
// A request is read up to 1 MiB; one tunnel answer holds about 8000 bytes of records.
constexpr std::size_t MAX_HTTP_REQUEST = 1 << 20;
constexpr std::size_t MAX_ANSWER_RECORDS = 8000;

std::int64_t steady_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Little-endian: 0x01020304 is appended as the bytes 04 03 02 01.
void put_u32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Reads the four bytes from at back in the order put_u32 wrote them; the caller checks that at + 4
// fits.
std::uint32_t get_u32(const std::string& in, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
    return v;
}

}  // namespace

// Port 0 lets the system choose a free port, which is kept in port_ so that start() can bind it
// again.
StandInServer::StandInServer(const std::vector<Account>& accounts) : accounts_(accounts) {
    socket_.reset(new udp::socket(io_, udp::endpoint(boost::asio::ip::address_v4::loopback(), 0)));
    port_ = socket_->local_endpoint().port();
    thread_ = std::thread([this] { loop(); });
}

// The UDP thread is stopped first, then the HTTP thread, which is only running if startHttp() was
// called.
StandInServer::~StandInServer() {
    stop();
    httpStop_ = true;
    if (httpThread_.joinable()) httpThread_.join();
}

void StandInServer::stop() {
    stop_ = true;
    // The thread is joined before the socket is closed, so loop() is never left polling a closed
    // handle.
    if (thread_.joinable()) thread_.join();
    std::lock_guard<std::mutex> hold(mutex_);
    boost::system::error_code ec;
    if (socket_) socket_->close(ec);
    socket_.reset();
    // Forgetting every client is what makes peers that keep sending after a restart get a Bye and
    // log in afresh.
    clients_.clear();
    tunnelOut_.clear();
}

bool StandInServer::start() {
    // Already running: nothing to do.
    if (thread_.joinable()) return true;
    boost::system::error_code ec;
    std::unique_ptr<udp::socket> s(new udp::socket(io_));
    s->open(udp::v4(), ec);
    // The same port as before, so clients reach the restarted server at the address they already
    // have.
    if (!ec) s->bind(udp::endpoint(boost::asio::ip::address_v4::loopback(), port_), ec);
    if (ec) return false;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        socket_ = std::move(s);
    }
    stop_ = false;
    thread_ = std::thread([this] { loop(); });
    return true;
}

// chance is the probability, from 0 to 1, that any one datagram is dropped; the seed makes the
// drops repeatable.
void StandInServer::setLoss(double chance, unsigned seed) {
    std::lock_guard<std::mutex> hold(mutex_);
    loss_ = chance;
    random_.seed(seed);
}

// Called with mutex_ held, from both the receiving and the sending side, so losses hit both
// directions.
bool StandInServer::lose() {
    if (loss_ <= 0) return false;
    return std::uniform_real_distribution<double>(0, 1)(random_) < loss_;
}

int StandInServer::received(int type) {
    std::lock_guard<std::mutex> hold(mutex_);
    return received_[type];
}

int StandInServer::loggedIn() {
    std::lock_guard<std::mutex> hold(mutex_);
    return static_cast<int>(clients_.size());
}

std::string StandInServer::uploaded() {
    std::lock_guard<std::mutex> hold(mutex_);
    return uploaded_;
}

int StandInServer::tunnelRequests() {
    std::lock_guard<std::mutex> hold(mutex_);
    return tunnelRequests_;
}

// Each pass waits at most 20 ms for a datagram, then, with the lock held, resends what is due and
// handles what came in.
void StandInServer::loop() {
    std::uint8_t buffer[4096];
    while (!stop_) {
        pollfd p{socket_->native_handle(), POLLIN, 0};
        const bool readable = poll(&p, 1, 20) == 1;  // wakes often enough to notice the stop
        std::lock_guard<std::mutex> hold(mutex_);
        resendDue();
        if (!readable) continue;
        Peer from;
        boost::system::error_code ec;
        const std::size_t n = socket_->receive_from(boost::asio::buffer(buffer), from.udp, 0, ec);
        // A failed read or a simulated loss drops the datagram before anything is counted.
        if (ec || lose()) continue;
        handle(buffer, n, from);
    }
}

void StandInServer::transmit(const std::uint8_t* data, std::size_t length, const Peer& to) {
    if (lose()) return;
    // A peer reached through the tunnel gets a record queued for its next HTTP answer: length,
    // four zero bytes, the datagram.
    if (to.tunnel >= 0) {
        std::string& out = tunnelOut_[to.tunnel];
        put_u32(out, static_cast<std::uint32_t>(length));
        put_u32(out, 0);
        out.append(reinterpret_cast<const char*>(data), length);
        // Padding to an even size keeps every record starting on an even offset, e.g. a 13-byte
        // record becomes 14.
        if (out.size() & 1) out += '\0';
        return;
    }
    if (!socket_) return;
    boost::system::error_code ec;
    socket_->send_to(boost::asio::buffer(data, length), to.udp, 0, ec);
}

void StandInServer::send(UdpPacket& packet, const Peer& to, bool reliable) {
    std::uint8_t buf[UDP_MAX_DATAGRAM];
    // The send time is stamped before serializing, so a resend repeats the first stamp.
    packet.sent = utc_now();
    const int n = SerializePacket(buf, packet);
    if (n < 0) return;
    transmit(buf, static_cast<std::size_t>(n), to);
    // Only known clients get a resend entry, keyed by type and number, which is what their ack
    // carries back to erase it.
    if (!reliable) return;
    auto c = clients_.find(to);
    if (c == clients_.end()) return;
    Outstanding& o = c->second.unacked[{packet.type, packet.number}];
    o.bytes.assign(buf, buf + n);
    o.nextMs = steady_ms() + RESEND_MS;
    o.tries = 1;
}

// A due entry that has been sent MAX_TRIES times is erased instead of sent; the others are sent
// and pushed a second on.
void StandInServer::resendDue() {
    const std::int64_t now = steady_ms();
    for (auto& c : clients_) {
        for (auto it = c.second.unacked.begin(); it != c.second.unacked.end();) {
            Outstanding& o = it->second;
            if (o.nextMs > now) {
                ++it;
                continue;
            }
            if (o.tries >= MAX_TRIES) {
                it = c.second.unacked.erase(it);
                continue;
            }
            transmit(o.bytes.data(), o.bytes.size(), c.first);
            o.nextMs = now + RESEND_MS;
            ++o.tries;
            ++it;
        }
    }
}

// The incoming packet itself is echoed back, marked as an ack, with its send time in orig; acks
// are never resent.
void StandInServer::ack(UdpPacket& packet, const Peer& to) {
    packet.flags |= PACKET_FLAG_ACK;
    packet.orig = packet.sent;
    send(packet, to, false);
}

void StandInServer::handle(const std::uint8_t* data, std::size_t length, const Peer& from) {
    PacketSlot slot;
    const int type = PacketReader::Read(data, static_cast<int>(length), slot);
    if (!type) return;
    // Counted before any check, so acks and packets from unknown peers are counted too.
    ++received_[type];
    UdpPacket& p = *slot.get();
    auto known = clients_.find(from);
    if (p.IsAck()) {
        if (known != clients_.end()) known->second.unacked.erase({type, p.number});
        return;
    }
    if (type == PT_HI) {
        auto& hi = static_cast<UdpPacketHi&>(p);
        std::string name = hi.loginName;
        // A leading "{...}" is stripped before matching, e.g. "{x}driver" is looked up as
        // "driver".
        if (name.size() > 2 && name[0] == '{') {
            const std::size_t close = name.find('}');
            if (close != std::string::npos) name.erase(0, close + 1);
        }
        const Account* account = nullptr;
        // No break: if two accounts match, the later one wins.
        for (const Account& a : accounts_)
            if (a.name == name && a.password == hi.loginPwd) account = &a;
        if (!account) return;  // a bad login is not answered
        // A repeated Hi from a known peer is acked again, but the permissions go out only once, at
        // the first login.
        const bool fresh = known == clients_.end();
        Client& c = clients_[from];
        c.account = account;
        ack(p, from);
        if (fresh) {
            UdpPacketPerms perms(c.nextNumber++, account->perms);
            send(perms, from, true);
        }
        return;
    }
    if (known == clients_.end()) {
        // Somebody this server does not know (it was restarted): told to go, so that it logs
        // in again at once. A Bye sent again because its ack was lost is acked again.
        if (type == PT_BYE) {
            ack(p, from);
        } else {
            // The Bye is not kept for resending, since the peer has no client entry here.
            UdpPacketBye bye(0);
            send(bye, from, false);
        }
        return;
    }
    Client& c = known->second;
    switch (type) {
        case PT_BYE:
            ack(p, from);
            clients_.erase(known);
            return;
        case PT_TOUCH:
            ack(p, from);
            return;
        case PT_SHOW:
        case PT_PLAY: {
            std::uint32_t& last = type == PT_SHOW ? c.lastShow : c.lastPlay;
            // 0xFFFFFFFF means nothing received yet, so any first number counts as newer; older or
            // repeated numbers are acked but not relayed.
            const bool newer = last == 0xFFFFFFFFu || p.number > last;
            PacketSlot copy;
            // The copy is taken before ack() changes the packet's flags and orig.
            PacketReader::Copy(p, copy);
            ack(p, from);
            // Only an account with bit 0x1 in its permissions may drive the others.
            if (!newer || !(c.account->perms & 0x1)) return;
            last = copy->number;
            for (auto& other : clients_) {
                if (other.first == from) continue;
                copy->flags = 0;
                // Each recipient gets the packet under its own next number, so its acks match its
                // own resend entries.
                copy->number = other.second.nextNumber++;
                send(*copy.get(), other.first, true);
            }
            return;
        }
        case PT_FILE_HEADER: {
            auto& h = static_cast<UdpPacketFileHeader&>(p);
            // A new file id starts a fresh assembly; a repeated header for the same id keeps the
            // pieces gathered so far.
            if (h.id != c.fileId) {
                c.fileId = h.id;
                c.fileLength = static_cast<std::uint32_t>(h.length);
                c.fileDone = false;
                c.pieces.clear();
            }
            ack(p, from);
            return;
        }
        case PT_FILE_BODY: {
            auto& b = static_cast<UdpPacketFileBody&>(p);
            // A body for another file id is acked but not stored.
            if (b.id == c.fileId && b.data.data)
                c.pieces[b.data.dstOffset].assign(reinterpret_cast<const char*>(b.data.data),
                                                  b.data.length);
            ack(p, from);
            std::string whole;
            // Pieces are joined while each starts where the text so far ends; at a gap the file
            // waits for more pieces.
            for (auto& piece : c.pieces) {
                if (piece.first != whole.size()) return;
                whole += piece.second;
            }
            // Complete only when the joined length equals the header's; fileDone keeps a late
            // duplicate body from relaying it twice.
            if (whole.size() != c.fileLength || c.fileDone) return;
            c.fileDone = true;
            uploaded_ = whole;
            // Only an account with bit 0x8 has its upload passed on to the other clients.
            if (c.account->perms & 0x8) relayFile(from, whole);
            return;
        }
        default:
            return;
    }
}

void StandInServer::sendFile(const Peer& to, Client& c, std::uint32_t id,
                             const std::string& bytes) {
    // The header is numbered from the client's counter and sent reliably like the bodies.
    UdpPacketFileHeader header(id, 1, static_cast<std::int32_t>(bytes.size()));
    header.number = c.nextNumber++;
    send(header, to, true);
    std::uint32_t piece = 0;
    // Bodies of at most 460 bytes: 1000 bytes go out as pieces at 0, 460 and 920 of 460, 460 and
    // 80 bytes.
    for (std::size_t at = 0; at < bytes.size(); at += 460, ++piece) {
        NetChunk chunk;
        chunk.dstOffset = static_cast<std::uint32_t>(at);
        // The chunk borrows from bytes, which only has to last through send(), since send()
        // serializes into its own buffer and keeps that copy for resending.
        chunk.SetBorrowed(
            reinterpret_cast<const std::uint8_t*>(bytes.data()) + at,
            static_cast<std::uint32_t>(std::min<std::size_t>(460, bytes.size() - at)));
        UdpPacketFileBody body(id, &chunk);
        // Bodies are numbered by piece index, not from the client's counter.
        body.number = piece;
        send(body, to, true);
    }
}

void StandInServer::relayFile(const Peer& from, const std::string& bytes) {
    // Ids advance by two per file; the uploader is skipped. Called from handle(), which already
    // holds the lock.
    const std::uint32_t id = nextFileId_ += 2;
    for (auto& other : clients_)
        if (!(other.first == from)) sendFile(other.first, other.second, id, bytes);
}

// The same, started by the test itself, so it takes the lock and includes every client.
void StandInServer::sendFileToAll(const std::string& bytes) {
    std::lock_guard<std::mutex> hold(mutex_);
    const std::uint32_t id = nextFileId_ += 2;
    for (auto& c : clients_) sendFile(c.first, c.second, id, bytes);
}

// ---- the HTTP end of the web tunnel

bool StandInServer::startHttp(unsigned short port) {
    // A second call keeps the running listener.
    if (acceptor_) return true;
    boost::system::error_code ec;
    std::unique_ptr<tcp::acceptor> a(new tcp::acceptor(io_));
    a->open(tcp::v4(), ec);
    if (!ec) a->set_option(tcp::acceptor::reuse_address(true), ec);
    // Bound to the loopback only; with port 0 the system picks the port, read back into httpPort_.
    if (!ec) a->bind(tcp::endpoint(boost::asio::ip::address_v4::loopback(), port), ec);
    if (!ec) a->listen(16, ec);
    if (ec) return false;
    httpPort_ = a->local_endpoint().port();
    acceptor_ = std::move(a);
    httpThread_ = std::thread([this] { httpLoop(); });
    return true;
}

void StandInServer::httpLoop() {
    while (!httpStop_) {
        pollfd p{acceptor_->native_handle(), POLLIN, 0};
        if (poll(&p, 1, 20) != 1) continue;
        tcp::socket socket(io_);
        boost::system::error_code ec;
        acceptor_->accept(socket, ec);
        if (ec) continue;
        // Connections are served one after another on this thread; a slow client holds up the
        // next.
        serveHttp(socket);
    }
}

void StandInServer::serveHttp(tcp::socket& socket) {
    // One request per connection, read within two seconds.
    const std::int64_t deadline = steady_ms() + 2000;
    std::string in;
    std::size_t headEnd = std::string::npos, need = 0;
    char buf[4096];
    while (steady_ms() < deadline && in.size() < MAX_HTTP_REQUEST) {
        // Done once the head and Content-Length bytes of body are in; without that header the body
        // is taken as empty.
        if (headEnd != std::string::npos && in.size() >= headEnd + 4 + need) break;
        pollfd p{socket.native_handle(), POLLIN, 0};
        if (poll(&p, 1, 20) != 1) continue;
        boost::system::error_code ec;
        const std::size_t n = socket.read_some(boost::asio::buffer(buf), ec);
        if (ec || !n) return;
        in.append(buf, n);
        if (headEnd == std::string::npos && (headEnd = in.find("\r\n\r\n")) != std::string::npos) {
            std::string head = in.substr(0, headEnd);
            std::transform(head.begin(), head.end(), head.begin(), ::tolower);
            const std::size_t cl = head.find("content-length:");
            // The head is lowercased so any spelling of the header is found; 15 is the length of
            // "content-length:".
            need = cl == std::string::npos ? 0 : std::strtoul(head.c_str() + cl + 15, nullptr, 10);
        }
    }
    // A request cut off by the deadline or the size limit gets no answer at all.
    if (headEnd == std::string::npos || in.size() < headEnd + 4 + need) return;
    const std::string line = in.substr(0, in.find("\r\n"));
    // The target lies between the first and last space of the request line, e.g. "/t3" in "POST
    // /t3 HTTP/1.1".
    const std::size_t sp1 = line.find(' '), sp2 = line.rfind(' ');
    if (sp1 == std::string::npos || sp2 <= sp1) return;
    std::string target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    // Absolute form (through a proxy, or as the tunnel always asks) or origin form.
    const std::size_t scheme = target.find("://");
    if (scheme != std::string::npos) {
        const std::size_t slash = target.find('/', scheme + 3);
        target = slash == std::string::npos ? "/" : target.substr(slash);
    }
    std::string answer;
    std::string type = "application/octet-stream";
    std::string status = "200 OK";
    {
        std::lock_guard<std::mutex> hold(mutex_);
        ++tunnelRequests_;
        if (target == "/open") {
            // A new session number, returned as "tN" on a line of its own.
            answer = "t" + std::to_string(nextTunnel_++) + "\r\n";
            type = "text/plain";
        } else {
            answer = tunnelExchange(target, in.substr(headEnd + 4, need));
            // "?" is tunnelExchange's mark for an unknown path or session, sent as an empty 404.
            if (answer == "?") {
                status = "404 Not Found";
                answer.clear();
            }
        }
    }
    std::string out = "HTTP/1.1 " + status + "\r\nContent-Type: " + type +
                      "\r\nContent-Length: " + std::to_string(answer.size()) +
                      "\r\nConnection: close\r\n\r\n" + answer;
    boost::system::error_code ec;
    boost::asio::write(socket, boost::asio::buffer(out), ec);
    socket.shutdown(tcp::socket::shutdown_both, ec);
}

std::string StandInServer::tunnelExchange(const std::string& path, const std::string& body) {
    // "/tN": the session's datagrams in, the records waiting for it out.
    if (path.size() < 3 || path[1] != 't') return "?";
    char* end = nullptr;
    const long session = std::strtol(path.c_str() + 2, &end, 10);
    if (*end || session < 0 || session >= nextTunnel_) return "?";
    // While the UDP side is stopped, the posted datagrams are dropped and nothing queued is
    // returned.
    if (!socket_) return std::string();  // the server is down: nothing in, nothing out
    Peer from;
    from.tunnel = static_cast<int>(session);
    // Records use the layout transmit() writes; a record whose length runs past the body ends the
    // parsing.
    for (std::size_t at = 0; at + 8 <= body.size();) {
        const std::uint32_t length = get_u32(body, at);
        if (at + 8 + length > body.size()) break;
        if (!lose())
            handle(reinterpret_cast<const std::uint8_t*>(body.data()) + at + 8, length, from);
        at += 8 + length;
        if (at & 1) ++at;
    }
    std::string& waiting = tunnelOut_[static_cast<int>(session)];
    // Whole records only, up to the answer's limit.
    std::size_t cut = 0;
    // Whole records are taken until the answer would pass MAX_ANSWER_RECORDS, but the first is
    // always taken: 5008- and 4008-byte records give a 5008-byte answer, the second waiting for
    // the next request.
    while (cut + 8 <= waiting.size()) {
        std::size_t next = cut + 8 + get_u32(waiting, cut);
        if (next & 1) ++next;
        if (next > MAX_ANSWER_RECORDS && cut) break;
        cut = next;
    }
    std::string answer = waiting.substr(0, cut);
    waiting.erase(0, cut);
    return answer;
}
