#include "stand_in_http.h"

#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>

namespace asio = boost::asio;
using asio::ip::tcp;

std::string http_ok(const std::string& body, const std::string& contentType) {
    std::string out = "HTTP/1.1 200 OK\r\n";
    if (!contentType.empty()) out += "Content-Type: " + contentType + "\r\n";
    out += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    return out + body;
}

struct StandInHttpServer::Session {
    explicit Session(asio::io_context& io) : socket(io), timer(io) {}
    tcp::socket socket;
    asio::steady_timer timer;
    asio::streambuf in;
    std::string head;
};

StandInHttpServer::StandInHttpServer(asio::io_context& io)
    : io_(io),
      acceptor_(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)),
      alive_(std::make_shared<char>(0)) {
    port_ = acceptor_.local_endpoint().port();
    accept();
}

StandInHttpServer::~StandInHttpServer() {
    boost::system::error_code ignored;
    acceptor_.close(ignored);
    DropAll();
    held_.clear();
}

int StandInHttpServer::open() const {
    int n = 0;
    for (const auto& w : sessions_)
        if (auto s = w.lock())
            if (s->socket.is_open()) ++n;
    return n;
}

void StandInHttpServer::DropAll() {
    for (const auto& w : sessions_)
        if (auto s = w.lock()) {
            boost::system::error_code ignored;
            s->timer.cancel();
            s->socket.close(ignored);
        }
    held_.clear();
}

void StandInHttpServer::accept() {
    auto s = std::make_shared<Session>(io_);
    std::weak_ptr<char> alive = alive_;
    acceptor_.async_accept(s->socket, [this, s, alive](const boost::system::error_code& e) {
        if (alive.expired() || e) return;
        ++accepted;
        sessions_.push_back(s);
        serve(s);
        accept();
    });
}

void StandInHttpServer::serve(std::shared_ptr<Session> s) {
    std::weak_ptr<char> alive = alive_;
    asio::async_read_until(
        s->socket, s->in, "\r\n\r\n",
        [this, s, alive](const boost::system::error_code& e, std::size_t n) {
            if (alive.expired() || e) return;
            auto data = s->in.data();
            std::string all(asio::buffers_begin(data), asio::buffers_end(data));
            s->head = all.substr(0, n);
            s->in.consume(n);
            std::size_t length = 0;
            std::size_t at = s->head.find("\r\nContent-Length: ");
            if (at != std::string::npos) length = std::stoul(s->head.substr(at + 18));
            std::size_t have = s->in.size();
            std::size_t need = length > have ? length - have : 0;
            asio::async_read(
                s->socket, s->in, asio::transfer_exactly(need),
                [this, s, alive, length](const boost::system::error_code& e2, std::size_t) {
                    if (alive.expired() || e2) return;
                    auto d = s->in.data();
                    std::string body(asio::buffers_begin(d), asio::buffers_end(d));
                    body.resize(std::min(body.size(), length));
                    std::string request = s->head + body;
                    requests.push_back(request);
                    StandInAnswer a;
                    if (!answers_.empty()) {
                        a = answers_.front();
                        answers_.pop_front();
                    } else if (handler) {
                        a = handler(request);
                    } else {
                        a = StandInAnswer(http_ok(""));
                    }
                    if (a.hang) {
                        held_.push_back(s);  // nothing else keeps it open
                        return;
                    }
                    answer(s, a, 0);
                });
        });
}

void StandInHttpServer::answer(std::shared_ptr<Session> s, StandInAnswer a, std::size_t part) {
    std::weak_ptr<char> alive = alive_;
    int wait = part == 0 ? a.delayMs : a.gapMs;
    s->timer.expires_after(std::chrono::milliseconds(wait));
    s->timer.async_wait([this, s, a, part, alive](const boost::system::error_code& e) {
        if (alive.expired() || e || !s->socket.is_open()) return;
        if (part >= a.parts.size()) {
            if (a.close) {
                boost::system::error_code ignored;
                s->socket.shutdown(tcp::socket::shutdown_both, ignored);
                s->socket.close(ignored);
            } else {
                held_.push_back(s);
            }
            return;
        }
        auto text = std::make_shared<std::string>(a.parts[part]);
        asio::async_write(
            s->socket, asio::buffer(*text),
            [this, s, a, part, alive, text](const boost::system::error_code& e2, std::size_t) {
                if (alive.expired() || e2) return;
                answer(s, a, part + 1);
            });
    });
}

bool run_until(asio::io_context& io, const std::function<bool()>& done, int ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        io.restart();
        io.run_one_for(std::chrono::milliseconds(5));
    }
    return done();
}

void run_for(asio::io_context& io, int ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < deadline) {
        io.restart();
        io.run_one_for(std::chrono::milliseconds(5));
    }
}

unsigned short closed_port() {
    asio::io_context io;
    tcp::acceptor a(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    return a.local_endpoint().port();
}
