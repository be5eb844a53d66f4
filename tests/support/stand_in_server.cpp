#include "support/stand_in_server.h"

#include <poll.h>

#include "model/ms_time.h"
#include "net/auto_packet.h"
#include "net/packet.h"
#include "net/packet_reader.h"

using boost::asio::ip::udp;

StandInServer::StandInServer(const std::vector<Account>& accounts)
    : accounts_(accounts), socket_(io_, udp::endpoint(boost::asio::ip::address_v4::loopback(), 0)) {
    port_ = socket_.local_endpoint().port();
    thread_ = std::thread([this] { loop(); });
}

StandInServer::~StandInServer() {
    stop_ = true;
    thread_.join();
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

void StandInServer::loop() {
    std::uint8_t buffer[4096];
    while (!stop_) {
        pollfd p{socket_.native_handle(), POLLIN, 0};
        if (poll(&p, 1, 20) != 1) continue;  // wakes often enough to notice the stop
        udp::endpoint from;
        boost::system::error_code ec;
        const std::size_t n = socket_.receive_from(boost::asio::buffer(buffer), from, 0, ec);
        if (ec) continue;
        std::lock_guard<std::mutex> hold(mutex_);
        handle(buffer, n, from);
    }
}

void StandInServer::send(UdpPacket& packet, const udp::endpoint& to) {
    std::uint8_t buf[UDP_MAX_DATAGRAM];
    packet.sent = utc_now();
    const int n = SerializePacket(buf, packet);
    if (n < 0) return;
    boost::system::error_code ec;
    socket_.send_to(boost::asio::buffer(buf, n), to, 0, ec);
}

void StandInServer::ack(UdpPacket& packet, const udp::endpoint& to) {
    packet.flags |= PACKET_FLAG_ACK;
    packet.orig = packet.sent;
    send(packet, to);
}

void StandInServer::handle(const std::uint8_t* data, std::size_t length,
                           const udp::endpoint& from) {
    PacketSlot slot;
    const int type = PacketReader::Read(data, static_cast<int>(length), slot);
    if (!type) return;
    ++received_[type];
    UdpPacket& p = *slot.get();
    if (p.IsAck()) return;
    auto known = clients_.find(from);
    if (type == PT_HI) {
        auto& hi = static_cast<UdpPacketHi&>(p);
        std::string name = hi.loginName;
        if (name.size() > 2 && name[0] == '{') {
            const std::size_t close = name.find('}');
            if (close != std::string::npos) name.erase(0, close + 1);
        }
        const Account* account = nullptr;
        for (const Account& a : accounts_)
            if (a.name == name && a.password == hi.loginPwd) account = &a;
        if (!account) return;  // a bad login is not answered
        const bool fresh = known == clients_.end();
        Client& c = clients_[from];
        c.account = account;
        ack(p, from);
        if (fresh) {
            UdpPacketPerms perms(c.nextNumber++, account->perms);
            send(perms, from);
        }
        return;
    }
    if (known == clients_.end()) return;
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
            const bool newer = last == 0xFFFFFFFFu || p.number > last;
            PacketSlot copy;
            PacketReader::Copy(p, copy);
            ack(p, from);
            if (!newer || !(c.account->perms & 0x1)) return;
            last = copy->number;
            for (auto& other : clients_) {
                if (other.first == from) continue;
                copy->flags = 0;
                copy->number = other.second.nextNumber++;
                send(*copy.get(), other.first);
            }
            return;
        }
        case PT_FILE_HEADER: {
            auto& h = static_cast<UdpPacketFileHeader&>(p);
            c.fileId = h.id;
            c.fileLength = static_cast<std::uint32_t>(h.length);
            c.pieces.clear();
            ack(p, from);
            return;
        }
        case PT_FILE_BODY: {
            auto& b = static_cast<UdpPacketFileBody&>(p);
            if (b.id == c.fileId && b.data.data)
                c.pieces[b.data.dstOffset].assign(reinterpret_cast<const char*>(b.data.data),
                                                  b.data.length);
            ack(p, from);
            std::string whole;
            for (auto& piece : c.pieces) {
                if (piece.first != whole.size()) return;
                whole += piece.second;
            }
            if (whole.size() == c.fileLength) uploaded_ = whole;
            return;
        }
        default:
            return;
    }
}

void StandInServer::sendFileToAll(const std::string& bytes) {
    std::lock_guard<std::mutex> hold(mutex_);
    static std::uint32_t nextId = 101;
    const std::uint32_t id = nextId += 2;
    for (auto& c : clients_) {
        UdpPacketFileHeader header(id, 1, static_cast<std::int32_t>(bytes.size()));
        header.number = c.second.nextNumber++;
        send(header, c.first);
        std::uint32_t piece = 0;
        for (std::size_t at = 0; at < bytes.size(); at += 460, ++piece) {
            NetChunk chunk;
            chunk.dstOffset = static_cast<std::uint32_t>(at);
            chunk.SetBorrowed(
                reinterpret_cast<const std::uint8_t*>(bytes.data()) + at,
                static_cast<std::uint32_t>(std::min<std::size_t>(460, bytes.size() - at)));
            UdpPacketFileBody body(id, &chunk);
            body.number = piece;
            send(body, c.first);
        }
    }
}
