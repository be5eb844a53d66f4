// A stand-in HTTP server on 127.0.0.1 (ephemeral port) for the tunnel tests. It runs on the
// test's own I/O service, so a test drives client and server on one thread, step by step.
#pragma once

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct StandInAnswer {
    StandInAnswer() = default;
    // Implicit on purpose: tables of answers read best as plain texts.
    StandInAnswer(std::string bytes) : parts{std::move(bytes)} {}
    StandInAnswer(const char* bytes) : parts{std::string(bytes)} {}
    std::vector<std::string> parts;  // written one after another
    int delayMs = 0;                 // before the first part
    int gapMs = 0;                   // between parts
    bool close = true;               // close after the last part (else keep the socket open)
    bool hang = false;               // never answer, keep the socket open
};

// "HTTP/1.1 200 OK" with Content-Length, an optional Content-Type and the body.
std::string http_ok(const std::string& body, const std::string& contentType = std::string());

// Answers of a server that misbehaves in time; the connection stays open after each.
// The whole answer, after delayMs.
StandInAnswer slow_answer(const std::string& bytes, int delayMs);
// Status line and headers without a length, then body bytes, and never an end.
StandInAnswer never_ending_answer(const std::string& someBody = std::string());
// Content-Length announces more than the body that follows.
StandInAnswer short_answer(const std::string& body, int announced);

class StandInHttpServer {
public:
    explicit StandInHttpServer(boost::asio::io_context& io);
    ~StandInHttpServer();

    unsigned short port() const { return port_; }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

    // Answers in order; when none is queued, the handler (if set) answers, else an empty 200.
    void Queue(StandInAnswer answer) { answers_.push_back(std::move(answer)); }
    std::function<StandInAnswer(const std::string& request)> handler;

    // Every complete request received (request line, headers and body), in order.
    std::vector<std::string> requests;
    int accepted = 0;
    // Connections open at the moment (answered-but-open and hanging ones included).
    int open() const;

    // Closes every connection the server holds (a hanging one included).
    void DropAll();

private:
    struct Session;
    void accept();
    void serve(std::shared_ptr<Session> s);
    void answer(std::shared_ptr<Session> s, StandInAnswer a, std::size_t part);

    boost::asio::io_context& io_;
    boost::asio::ip::tcp::acceptor acceptor_;
    unsigned short port_ = 0;
    std::deque<StandInAnswer> answers_;
    std::vector<std::weak_ptr<Session>> sessions_;
    std::vector<std::shared_ptr<Session>> held_;
    std::shared_ptr<char> alive_;
};

// A forwarding HTTP proxy on 127.0.0.1 (ephemeral port), on the given I/O service: it takes a
// request in absolute form, sends it on in origin form ("PUT /path HTTP/1.1", the headers
// unchanged) and passes the answer back byte for byte until the server closes; a client that
// goes away closes the server side too. Only loopback servers are reached: a request for any
// other host is answered 502 and counted in refused.
class StandInHttpProxy {
public:
    explicit StandInHttpProxy(boost::asio::io_context& io);
    ~StandInHttpProxy();

    unsigned short port() const { return port_; }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

    // When set, every request goes to 127.0.0.1 on this port, whatever port its URL names
    // (the tunnel always asks for port 80).
    unsigned short forwardPort = 0;

    std::vector<std::string> requests;   // as received, request line and headers
    std::vector<std::string> forwarded;  // the request lines sent on
    int refused = 0;

    // Closes every connection, both sides.
    void DropAll();

private:
    struct Session;
    void accept();
    void readRequest(std::shared_ptr<Session> s);
    void forward(std::shared_ptr<Session> s, const std::string& request);
    void pump(std::shared_ptr<Session> s);
    void relayDown(std::shared_ptr<Session> s);
    void refuse(std::shared_ptr<Session> s, const std::string& status);

    boost::asio::io_context& io_;
    boost::asio::ip::tcp::acceptor acceptor_;
    unsigned short port_ = 0;
    std::vector<std::weak_ptr<Session>> sessions_;
    std::shared_ptr<char> alive_;
};

// Runs io until done() holds or the time is up; true when done() holds.
bool run_until(boost::asio::io_context& io, const std::function<bool()>& done, int ms = 3000);
// Runs io for about ms milliseconds.
void run_for(boost::asio::io_context& io, int ms);

// A port on 127.0.0.1 on which nothing listens (bound once, then released).
unsigned short closed_port();
