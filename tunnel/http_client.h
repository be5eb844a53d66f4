// A small asynchronous HTTP/1.1 client: one request at a time, each over a new TCP connection
// that the server is asked to close, straight to the request's host or through an HTTP proxy.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/streambuf.hpp>
#include <cstddef>
#include <map>
#include <memory>
#include <string>

#include "model/ms_time.h"
#include "net/lock.h"

typedef std::map<std::string, std::string> HttpHeaders;

// Method numbers of HttpRequest::method.
constexpr int HTTP_GET = 0;
constexpr int HTTP_PUT = 1;

// Progress of an exchange. 1..7 keep the client busy; 8 and the negative values end it.
constexpr int HTTP_READY = 0;
constexpr int HTTP_RESOLVING = 1;
constexpr int HTTP_CONNECTING = 2;
constexpr int HTTP_WRITING = 3;
constexpr int HTTP_READING_STATUS = 5;
constexpr int HTTP_READING_HEADERS = 6;
constexpr int HTTP_READING_BODY = 7;
constexpr int HTTP_DONE = 8;
constexpr int HTTP_ERR_RESOLVE = -1;
constexpr int HTTP_ERR_CONNECT = -2;
constexpr int HTTP_ERR_WRITE = -3;
constexpr int HTTP_ERR_READ = -4;
constexpr int HTTP_ERR_METHOD = -5;
constexpr int HTTP_ERR_STATUS = -6;

// A hostile or broken server must not make the client hold unbounded memory: a response
// (status line, headers and body together) longer than this ends the exchange with -4.
constexpr std::size_t HTTP_MAX_RESPONSE = 4 * 1024 * 1024;

// "GET", "PUT", or "" for any other method number.
const char* HttpMethodName(int method);

// One "name: value\r\n" line per header, in the map's order.
std::string HttpHeadersToText(const HttpHeaders& headers);

// Source of "now" for the start time of an exchange; tests give their own.
typedef NetTime (*HttpClock)();

// The request and its response. Owned by the caller, which reuses it for later requests; the
// client only points at the one in progress.
class HttpRequest {
public:
    explicit HttpRequest(const std::string& host = std::string(),
                         const std::string& path = std::string(),
                         const HttpHeaders& headers = HttpHeaders(),
                         const std::string& body = std::string());

    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    // Prepares the record for a new exchange; false (progress -5) for a method other than
    // GET or PUT.
    bool Setup(int method, const std::string& host, const std::string& path,
               const HttpHeaders& headers, const void* body, std::size_t bodyLength);
    bool Setup(int method, const std::string& host, const std::string& path,
               const HttpHeaders& headers, const std::string& body);

    // Entering 1..7 from outside that range stamps the start time.
    void SetProgress(int newProgress);

    // host + "/" + path, with exactly one "/".
    std::string Url() const;

    // Request line with the absolute URL, the headers in name order, an empty line, the body.
    const std::string& BuildRequestText();

    // Response parsing, from what responseBuffer holds; the client calls these as the bytes
    // arrive and they are usable on their own (fuzzing, tests).
    // The status line up to "\n": version, status code (0 when not a number), message.
    // False when the line is not "word number ..." (the status code stays 0). The line is
    // kept in headerText for the log.
    bool ParseStatusLine();
    // Header lines up to the empty line; true when the empty line was found. Also takes
    // contentLength from "Content-Length".
    bool ParseHeaders();
    // The body from every byte still in responseBuffer (cut to contentLength when that is
    // known): raw bytes, or for a "text..." content type, "\n"-ended lines, after removing a
    // chunked transfer coding.
    void ParseBody();

    std::string host;
    std::string path;
    int method = HTTP_GET;
    int progress = HTTP_READY;
    HttpHeaders headers;
    std::string body;
    HttpHeaders responseHeaders;
    std::string responseBody;
    int contentLength = -1;
    int bytesRead = 0;
    int statusCode = 0;
    std::string statusMessage;
    std::string version;
    NetTime startTime;
    std::string requestText;
    std::string headerText;
    // Shared with the reads and writes in flight, which may finish after the record is gone.
    std::shared_ptr<boost::asio::streambuf> responseBuffer =
        std::make_shared<boost::asio::streambuf>(HTTP_MAX_RESPONSE);
    std::shared_ptr<boost::asio::streambuf> requestBuffer =
        std::make_shared<boost::asio::streambuf>();
    HttpClock clock = &utc_now;
};

// Told once when an exchange has ended (progress 8 or negative).
class HttpReceiver {
public:
    virtual void RequestDone(HttpRequest* request);

protected:
    ~HttpReceiver() = default;
};

// Shared between threads: MakeRequest and CancelRequest may be called from any thread; the
// completions run on the thread that runs the I/O service. The listener is called with the
// client's lock held, so it must not call MakeRequest or CancelRequest.
class HttpClient {
public:
    explicit HttpClient(boost::asio::io_context& ioService);
    ~HttpClient();

    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // A current request whose progress lies in 1..7.
    bool IsBusy() const;

    // Starts an exchange; false when busy, when the request was already used, or when the
    // address to connect to has no host (then progress -1 and no listener call).
    bool MakeRequest(HttpRequest* request, HttpReceiver* listener);

    // Shuts the connection down; the pending step then fails and ends the exchange.
    void CancelRequest();

    HttpRequest* CurrentRequest() const { return request_; }

    // "host[:port]" of an HTTP proxy; empty connects to the request's own host.
    std::string overrideAddress;

private:
    void handleResolve(const boost::system::error_code& error,
                       const boost::asio::ip::tcp::resolver::results_type& results);
    void handleConnect(const boost::system::error_code& error);
    void handleWriteRequest(const boost::system::error_code& error);
    void handleReadContent(const boost::system::error_code& error, std::size_t bytes);

    void readUntil(const char* delimiter);
    void afterStatusLine(const char* label);
    void afterHeaders(const char* label);
    void checkBody(const char* label);
    void handleEndOfStream(const char* label);
    void readMore(const char* label);
    void finish(int progress);
    void fail(int progress, const char* label, const char* message);
    void closeSocket();

    // Completions that outlive the client (its I/O service ran on after it was destroyed)
    // see this expire and do nothing.
    std::shared_ptr<char> alive_;
    // Shared with the operations in flight, which may finish after the client is gone.
    std::shared_ptr<boost::asio::ip::tcp::socket> socket_;
    Lockable lock_;
    boost::asio::ip::tcp::resolver resolver_;
    HttpRequest* request_ = nullptr;
    HttpReceiver* listener_ = nullptr;
    bool cancelled_ = false;
};
