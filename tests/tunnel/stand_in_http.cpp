#include "stand_in_http.h"

#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>

namespace asio = boost::asio;
using asio::ip::tcp;

// For example, body "hi" with no type gives the status line, "Content-Length: 2" and a blank line,
// followed by "hi".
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

// Port 0 lets the OS pick a free port, which is read back. Accepting starts at once, so a client
// may connect right after construction.
StandInHttpServer::StandInHttpServer(asio::io_context& io)
    : io_(io),
      acceptor_(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)),
      alive_(std::make_shared<char>(0)) {
    port_ = acceptor_.local_endpoint().port();
    accept();
}

// Closing the acceptor and sockets makes pending operations complete with errors, so their
// handlers stop instead of starting new work.
StandInHttpServer::~StandInHttpServer() {
    boost::system::error_code ignored;
    acceptor_.close(ignored);
    DropAll();
    held_.clear();
}

// A session counts only while some handler or held_ still owns it and its socket is open.
int StandInHttpServer::open() const {
    int n = 0;
    for (const auto& w : sessions_)
        if (auto s = w.lock())
            if (s->socket.is_open()) ++n;
    return n;
}

// Clearing held_ releases the last owners of hanging and kept-open sessions, which nothing else
// references.
void StandInHttpServer::DropAll() {
    for (const auto& w : sessions_)
        if (auto s = w.lock()) {
            boost::system::error_code ignored;
            s->timer.cancel();
            s->socket.close(ignored);
        }
    held_.clear();
}

// Each accept gets a fresh Session, kept alive by the capture until completion. An error, such as
// the acceptor being closed, ends the accept loop.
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

// serve runs once per connection; after the answer, nothing reads from it again.
void StandInHttpServer::serve(std::shared_ptr<Session> s) {
    std::weak_ptr<char> alive = alive_;
    asio::async_read_until(
        s->socket, s->in, "\r\n\r\n",
        [this, s, alive](const boost::system::error_code& e, std::size_t n) {
            if (alive.expired() || e) return;
            auto data = s->in.data();
            std::string all(asio::buffers_begin(data), asio::buffers_end(data));
            // n ends just past the blank line; async_read_until may already have pulled body bytes
            // beyond it into the streambuf.
            s->head = all.substr(0, n);
            s->in.consume(n);
            std::size_t length = 0;
            std::size_t at = s->head.find("\r\nContent-Length: ");
            // The 18 skipped characters are the "\r\nContent-Length: " just matched, which must
            // appear in exactly this case.
            if (at != std::string::npos) length = std::stoul(s->head.substr(at + 18));
            std::size_t have = s->in.size();
            // Only the missing body bytes are read. For example, with Content-Length 10 and 4
            // bytes already buffered, 6 more are read.
            std::size_t need = length > have ? length - have : 0;
            asio::async_read(
                s->socket, s->in, asio::transfer_exactly(need),
                [this, s, alive, length](const boost::system::error_code& e2, std::size_t) {
                    if (alive.expired() || e2) return;
                    auto d = s->in.data();
                    std::string body(asio::buffers_begin(d), asio::buffers_end(d));
                    // Bytes past the announced length are cut, so the recorded request is head
                    // plus exactly the body.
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
                        // No operation stays pending on a hanging session, so without this
                        // reference it would be freed and its socket closed.
                        held_.push_back(s);  // nothing else keeps it open
                        return;
                    }
                    answer(s, a, 0);
                });
        });
}

// Writes a.parts one at a time: delayMs before part 0 and gapMs before each later one. Once part
// reaches the end, the socket is closed or parked in held_ as a.close says. With slow_answer(x,
// 200), the first wait is 200 ms, x is written, then part 1 finds nothing left and the session is
// held open.
void StandInHttpServer::answer(std::shared_ptr<Session> s, StandInAnswer a, std::size_t part) {
    std::weak_ptr<char> alive = alive_;
    int wait = part == 0 ? a.delayMs : a.gapMs;
    s->timer.expires_after(std::chrono::milliseconds(wait));
    s->timer.async_wait([this, s, a, part, alive](const boost::system::error_code& e) {
        // A socket closed meanwhile, for example by DropAll, ends the sequence.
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
        // The shared string keeps the written buffer alive until async_write completes.
        auto text = std::make_shared<std::string>(a.parts[part]);
        asio::async_write(
            s->socket, asio::buffer(*text),
            [this, s, a, part, alive, text](const boost::system::error_code& e2, std::size_t) {
                if (alive.expired() || e2) return;
                answer(s, a, part + 1);
            });
    });
}

// The restart is needed because run_one_for leaves the context stopped when it runs out of work.
// The 5 ms slices let done() and the deadline be rechecked between events.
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
    // The acceptor is destroyed on return, releasing the port it bound.
    tcp::acceptor a(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    return a.local_endpoint().port();
}

StandInAnswer slow_answer(const std::string& bytes, int delayMs) {
    StandInAnswer a(bytes);
    a.delayMs = delayMs;
    a.close = false;
    return a;
}

StandInAnswer never_ending_answer(const std::string& someBody) {
    // No Content-Length and close left false, so the client can never find the body's end.
    StandInAnswer a("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n\r\n" + someBody);
    a.close = false;
    return a;
}

StandInAnswer short_answer(const std::string& body, int announced) {
    StandInAnswer a(
        "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
        "Content-Length: " +
        std::to_string(announced) + "\r\n\r\n" + body);
    a.close = false;
    return a;
}

// ---- StandInHttpProxy

struct StandInHttpProxy::Session {
    // The up buffer serves only to notice the client going away; down carries the answer back.
    explicit Session(asio::io_context& io) : client(io), server(io) {}
    void close() {
        boost::system::error_code ignored;
        client.shutdown(tcp::socket::shutdown_both, ignored);
        client.close(ignored);
        server.shutdown(tcp::socket::shutdown_both, ignored);
        server.close(ignored);
    }
    tcp::socket client;
    tcp::socket server;
    asio::streambuf in;
    char up[4096];
    char down[4096];
};

StandInHttpProxy::StandInHttpProxy(asio::io_context& io)
    : io_(io),
      acceptor_(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)),
      alive_(std::make_shared<char>(0)) {
    port_ = acceptor_.local_endpoint().port();
    accept();
}

StandInHttpProxy::~StandInHttpProxy() {
    boost::system::error_code ignored;
    acceptor_.close(ignored);
    DropAll();
}

void StandInHttpProxy::DropAll() {
    for (const auto& w : sessions_)
        if (auto s = w.lock()) s->close();
}

// Mirrors the server's accept loop; each connection gets its own client and server socket pair.
void StandInHttpProxy::accept() {
    auto s = std::make_shared<Session>(io_);
    std::weak_ptr<char> alive = alive_;
    acceptor_.async_accept(s->client, [this, s, alive](const boost::system::error_code& e) {
        if (alive.expired() || e) return;
        sessions_.push_back(s);
        readRequest(s);
        accept();
    });
}

void StandInHttpProxy::readRequest(std::shared_ptr<Session> s) {
    std::weak_ptr<char> alive = alive_;
    asio::async_read_until(
        s->client, s->in, "\r\n\r\n",
        [this, s, alive](const boost::system::error_code& e, std::size_t n) {
            if (alive.expired()) return;
            if (e) return s->close();
            auto data = s->in.data();
            // Unlike in the server, the head is not consumed, so the streambuf holds the head and
            // the body together.
            std::string head(asio::buffers_begin(data), asio::buffers_begin(data) + n);
            requests.push_back(head);
            std::size_t length = 0;
            std::size_t at = head.find("\r\nContent-Length: ");
            if (at != std::string::npos) length = std::stoul(head.substr(at + 18));
            std::size_t have = s->in.size();
            // The count covers head plus body. For example, with n = 100, Content-Length 10 and
            // 104 bytes buffered, 6 more are read.
            std::size_t need = length + n > have ? length + n - have : 0;
            asio::async_read(
                s->client, s->in, asio::transfer_exactly(need),
                [this, s, alive, n, length](const boost::system::error_code& e2, std::size_t) {
                    if (alive.expired()) return;
                    if (e2) return s->close();
                    auto d = s->in.data();
                    std::string all(asio::buffers_begin(d), asio::buffers_end(d));
                    s->in.consume(s->in.size());
                    // Only the first n + length bytes go on; anything the client sent beyond them
                    // is discarded with the rest of the buffer.
                    forward(s, all.substr(0, n + length));
                });
        });
}

void StandInHttpProxy::refuse(std::shared_ptr<Session> s, const std::string& status) {
    auto text =
        std::make_shared<std::string>("HTTP/1.1 " + status + "\r\nContent-Length: 0\r\n\r\n");
    std::weak_ptr<char> alive = alive_;
    // The connection closes after the write, whether or not the write succeeded.
    asio::async_write(s->client, asio::buffer(*text),
                      [s, text, alive](const boost::system::error_code&, std::size_t) {
                          if (!alive.expired()) s->close();
                      });
}

// "METHOD http://host[:port]/path HTTP/1.1" becomes "METHOD /path HTTP/1.1" to host:port.
void StandInHttpProxy::forward(std::shared_ptr<Session> s, const std::string& request) {
    std::size_t eol = request.find("\r\n");
    std::string line = request.substr(0, eol);
    std::size_t sp1 = line.find(' ');
    std::size_t sp2 = line.rfind(' ');
    const std::string scheme = "http://";
    if (sp1 == std::string::npos || sp2 <= sp1 || line.compare(sp1 + 1, scheme.size(), scheme))
        return refuse(s, "400 Bad Request");
    std::string url = line.substr(sp1 + 1 + scheme.size(), sp2 - sp1 - 1 - scheme.size());
    std::size_t slash = url.find('/');
    std::string hostPort = url.substr(0, slash);
    std::string path = slash == std::string::npos ? "/" : url.substr(slash);
    std::size_t colon = hostPort.rfind(':');
    std::string host = hostPort.substr(0, colon);
    // Without a colon, all of hostPort is the host and port 80 is used.
    unsigned long port = colon == std::string::npos ? 80 : std::stoul(hostPort.substr(colon + 1));
    if (host != "127.0.0.1" && host != "localhost") {
        ++refused;
        return refuse(s, "502 Bad Gateway");
    }
    if (forwardPort) port = forwardPort;
    std::string originLine = line.substr(0, sp1 + 1) + path + line.substr(sp2);
    forwarded.push_back(originLine);
    // Everything after the request line, headers and body included, is sent on unchanged.
    auto text = std::make_shared<std::string>(originLine + request.substr(eol));
    std::weak_ptr<char> alive = alive_;
    tcp::endpoint to(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port));
    s->server.async_connect(to, [this, s, text, alive](const boost::system::error_code& e) {
        if (alive.expired()) return;
        if (e) return refuse(s, "502 Bad Gateway");
        asio::async_write(s->server, asio::buffer(*text),
                          [this, s, text, alive](const boost::system::error_code& e2, std::size_t) {
                              if (alive.expired()) return;
                              if (e2) return s->close();
                              pump(s);
                          });
    });
}

// The answer flows back until the server closes; the client going away ends it too.
void StandInHttpProxy::pump(std::shared_ptr<Session> s) {
    std::weak_ptr<char> alive = alive_;
    // Posts a single read whose only effect is to close both sides when it fails, as on client
    // EOF; bytes arriving from the client are not relayed.
    s->client.async_read_some(asio::buffer(s->up),
                              [s, alive](const boost::system::error_code& e, std::size_t) {
                                  if (!alive.expired() && e) s->close();
                              });
    relayDown(s);
}

void StandInHttpProxy::relayDown(std::shared_ptr<Session> s) {
    std::weak_ptr<char> alive = alive_;
    // Relays one chunk of at most 4096 bytes at a time, writing exactly n before reading again.
    // The server closing arrives as an error and closes both sides.
    s->server.async_read_some(
        asio::buffer(s->down), [this, s, alive](const boost::system::error_code& e, std::size_t n) {
            if (alive.expired()) return;
            if (e) return s->close();
            asio::async_write(s->client, asio::buffer(s->down, n),
                              [this, s, alive](const boost::system::error_code& e2, std::size_t) {
                                  if (alive.expired()) return;
                                  if (e2) return s->close();
                                  relayDown(s);
                              });
        });
}
