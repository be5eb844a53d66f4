/*
 * Runs one HTTP/1.1 exchange at a time over asio. MakeRequest starts resolving the server or
 * overrideAddress, and each completion handler moves the request's progress on through connecting,
 * writing, and reading the status line, headers and body. finish then closes the socket, sets the
 * final progress and calls the listener. Every handler takes the client's lock and checks the
 * request's progress before acting, and a completion arriving after the client is destroyed does
 * nothing because it holds only a weak pointer to alive_. HttpRequest holds the request text, the
 * response buffer and the parsing, and Setup prepares it for each exchange.
 */
#include "tunnel/http_client.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/write.hpp>
#include <cstdio>
#include <ostream>

#include "model/debug_log.h"
#include "model/string_helpers.h"

namespace asio = boost::asio;
using boost::asio::ip::tcp;

namespace {

// Copies the readable bytes without consuming them; each parser consumes only what it used, so
// later stages find the rest.
std::string buffer_text(const asio::streambuf& buffer) {
    auto data = buffer.data();
    return std::string(asio::buffers_begin(data), asio::buffers_end(data));
}

bool is_hex_digit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Removes the chunked transfer coding. A malformed or cut size line, or a chunk cut short,
// ends the text there: what came before it is kept.
std::string dechunk(const std::string& data) {
    std::string out;
    std::size_t pos = 0;
    // Example: "5\r\nhello\r\n0\r\n\r\n" reads the size line "5", appends "hello", skips the CRLF,
    // then stops at size 0, giving "hello".
    while (pos < data.size()) {
        std::size_t eol = data.find('\n', pos);
        if (eol == std::string::npos) break;
        std::string line = data.substr(pos, eol - pos);
        std::size_t semi = line.find(';');
        if (semi != std::string::npos) line.erase(semi);
        trim(line);
        // At most 15 hex digits, so size stays below 16^15 and size * 16 never overflows.
        if (line.empty() || line.size() > 15) break;
        unsigned long long size = 0;
        bool ok = true;
        for (char c : line) {
            if (!is_hex_digit(c)) {
                ok = false;
                break;
            }
            // Or-ing 0x20 lowercases a letter: 'B' becomes 'b', giving 11.
            size = size * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
        }
        if (!ok) break;
        pos = eol + 1;
        if (size == 0) break;  // trailer lines are not part of the body
        std::size_t left = data.size() - pos;
        // A chunk longer than what arrived keeps the bytes that did.
        if (size > left) {
            out.append(data, pos, left);
            break;
        }
        out.append(data, pos, static_cast<std::size_t>(size));
        pos += static_cast<std::size_t>(size);
        // Data not followed by a line end is tolerated; whatever follows is read as the next size
        // line.
        if (data.compare(pos, 2, "\r\n") == 0)
            pos += 2;
        else if (pos < data.size() && data[pos] == '\n')
            pos += 1;
    }
    return out;
}

// Printable, bounded copy of peer text for a log line.
std::string loggable(const std::string& text) {
    std::string out;
    for (char c : text) {
        // At most 80 characters, then "..."; non-printable bytes become '?', so peer text cannot
        // put control characters into the log.
        if (out.size() >= 80) {
            out += "...";
            break;
        }
        unsigned char u = static_cast<unsigned char>(c);
        out += (u >= 0x20 && u < 0x7f) ? c : '?';
    }
    return out;
}

}  // namespace

const char* HttpMethodName(int method) {
    switch (method) {
        case HTTP_GET:
            return "GET";
        case HTTP_PUT:
            return "PUT";
        default:
            return "";
    }
}

std::string HttpHeadersToText(const HttpHeaders& headers) {
    std::string out;
    for (const auto& h : headers) {
        out += h.first;
        out += ": ";
        out += h.second;
        out += "\r\n";
    }
    return out;
}

HttpRequest::HttpRequest(const std::string& host_, const std::string& path_,
                         const HttpHeaders& headers_, const std::string& body_) {
    // The string body goes through the pointer overload; a request built here is a GET until Setup
    // is called again.
    Setup(HTTP_GET, host_, path_, headers_, body_);
}

bool HttpRequest::Setup(int method_, const std::string& host_, const std::string& path_,
                        const HttpHeaders& headers_, const void* body_, std::size_t bodyLength) {
    // A null pointer or a zero length gives an empty body.
    if (bodyLength > 0 && body_)
        body.assign(static_cast<const char*>(body_), bodyLength);
    else
        body.clear();
    method = method_;
    host = trimmed(host_);
    path = trimmed(path_);
    headers = headers_;

    // All response state is reset so the same object can carry the next exchange; MakeRequest
    // takes only a request left in HTTP_READY.
    responseHeaders.clear();
    responseBody.clear();
    contentLength = -1;
    bytesRead = 0;
    progress = HTTP_READY;
    statusCode = 0;
    statusMessage.clear();
    version.clear();
    requestText.clear();
    headerText.clear();
    responseBuffer->consume(responseBuffer->size());
    requestBuffer->consume(requestBuffer->size());

    // Set after copying the caller's headers, so they replace any given values; Content-Length is
    // always sent, "0" for an empty body and "12" for a 12-byte one.
    headers["Host"] = host;
    char length[32];
    std::snprintf(length, sizeof length, "%zu", body.size());
    headers["Content-Length"] = length;

    // An unknown method leaves HTTP_ERR_METHOD, which MakeRequest refuses as not HTTP_READY; the
    // headers are still filled in.
    if (method != HTTP_GET && method != HTTP_PUT) {
        progress = HTTP_ERR_METHOD;
        return false;
    }
    return true;
}

bool HttpRequest::Setup(int method_, const std::string& host_, const std::string& path_,
                        const HttpHeaders& headers_, const std::string& body_) {
    return Setup(method_, host_, path_, headers_, body_.data(), body_.size());
}

void HttpRequest::SetProgress(int newProgress) {
    // Progress 1 to 7 is a running exchange. startTime is set only on entering that range from
    // outside it, so it marks the start of the whole exchange rather than of each stage; the
    // engine measures its request timeouts from it.
    bool wasRunning = progress >= 1 && progress <= 7;
    bool running = newProgress >= 1 && newProgress <= 7;
    if (!wasRunning && running) startTime = clock ? clock() : utc_now();
    progress = newProgress;
}

std::string HttpRequest::Url() const {
    std::string url = host;
    path_join(url, path);
    return url;
}

const std::string& HttpRequest::BuildRequestText() {
    requestText = HttpMethodName(method);
    requestText += " http://";
    requestText += Url();
    requestText += " HTTP/1.1\r\n";
    requestText += HttpHeadersToText(headers);
    requestText += "\r\n";
    requestText += body;
    return requestText;
}

bool HttpRequest::ParseStatusLine() {
    std::string data = buffer_text(*responseBuffer);
    // Consumes through the first newline, and headerText keeps the line for the log. "HTTP/1.1 200
    // OK" gives version "HTTP/1.1", code 200 and message "OK"; "HTTP/1.1 200" gives no message.
    std::size_t eol = data.find('\n');
    std::size_t used = eol == std::string::npos ? data.size() : eol + 1;
    std::string line = data.substr(0, eol == std::string::npos ? data.size() : eol);
    responseBuffer->consume(used);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    headerText = line;

    version.clear();
    statusMessage.clear();
    statusCode = 0;
    std::size_t p = line.find_first_not_of(' ');
    std::size_t e = line.find(' ', p == std::string::npos ? line.size() : p);
    if (p != std::string::npos) version = line.substr(p, e == std::string::npos ? e : e - p);
    // A line with no code leaves statusCode 0, which handleReadContent ends as HTTP_ERR_STATUS.
    if (e == std::string::npos) return false;
    p = line.find_first_not_of(' ', e);
    if (p == std::string::npos) return false;
    e = line.find(' ', p);
    std::string code = line.substr(p, e == std::string::npos ? e : e - p);
    if (e != std::string::npos) statusMessage = trimmed(line.substr(e));
    bool ok = false;
    int value = parse_int(code, 10, ok);
    if (!ok || value < 0) return false;
    statusCode = value;
    return true;
}

bool HttpRequest::ParseHeaders() {
    std::string data = buffer_text(*responseBuffer);
    std::size_t pos = 0;
    bool ended = false;
    headerText.clear();
    // Consumes up to and including the empty line, leaving body bytes in the buffer; without an
    // empty line every complete line is consumed and false is returned.
    while (pos < data.size()) {
        std::size_t eol = data.find('\n', pos);
        if (eol == std::string::npos) break;
        std::string line = data.substr(pos, eol - pos);
        pos = eol + 1;
        if (line == "\r" || line.empty()) {
            ended = true;
            break;
        }
        headerText += line;
        headerText += '\n';
        std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string name = trimmed(line.substr(0, colon));
        std::string value = trimmed(line.substr(colon + 1));
        responseHeaders.emplace(name, value);  // the first occurrence counts
    }
    responseBuffer->consume(pos);

    // A missing, malformed or negative Content-Length stays -1, and the body then ends only with
    // the stream.
    contentLength = -1;
    auto it = responseHeaders.find("Content-Length");
    if (it != responseHeaders.end()) {
        bool ok = false;
        int value = parse_int(it->second, 10, ok);
        if (ok && value >= 0) contentLength = value;
    }
    return ended;
}

void HttpRequest::ParseBody() {
    std::string data = buffer_text(*responseBuffer);
    responseBuffer->consume(responseBuffer->size());
    // Bytes past the announced length are not part of this response.
    if (contentLength >= 0 && data.size() > static_cast<std::size_t>(contentLength))
        data.resize(static_cast<std::size_t>(contentLength));

    auto type = responseHeaders.find("Content-Type");
    // Only a Content-Type beginning with "text" is reshaped; other bodies are kept byte for byte.
    bool text = type != responseHeaders.end() && type->second.size() >= 4 &&
                type->second.compare(0, 4, "text") == 0;
    if (!text) {
        responseBody = std::move(data);
        return;
    }
    auto coding = responseHeaders.find("Transfer-Encoding");
    if (coding != responseHeaders.end() && coding->second == "chunked") data = dechunk(data);

    responseBody.clear();
    std::size_t pos = 0;
    // Each line is stored without its "\r" and with a "\n" added, so "a\r\nb" becomes "a\nb\n".
    while (pos < data.size()) {
        std::size_t eol = data.find('\n', pos);
        std::size_t end = eol == std::string::npos ? data.size() : eol;
        std::size_t len = end - pos;
        if (len > 0 && data[end - 1] == '\r') --len;
        responseBody.append(data, pos, len);
        responseBody += '\n';
        pos = end + 1;
    }
}

void HttpReceiver::RequestDone(HttpRequest*) {}

// The socket is held through a shared pointer so pending handlers can keep it alive by copying it.
HttpClient::HttpClient(asio::io_context& ioService)
    : alive_(std::make_shared<char>(0)),
      socket_(std::make_shared<tcp::socket>(ioService)),
      resolver_(ioService) {}

HttpClient::~HttpClient() {
    closeSocket();
}

bool HttpClient::IsBusy() const {
    return request_ && request_->progress >= 1 && request_->progress <= 7;
}

bool HttpClient::MakeRequest(HttpRequest* request, HttpReceiver* listener) {
    LockGuard guard(&lock_, "HttpClient::MakeRequest", "HttpClient", this);
    // A busy client or a finished request is refused; a request must be set up again before each
    // exchange.
    if (!request || IsBusy() || request->progress != HTTP_READY) return false;
    // The server closes after answering, so the end of the stream can end a body without
    // Content-Length.
    request->headers["Connection"] = "close";
    listener_ = listener;
    request_ = request;
    cancelled_ = false;
    request->SetProgress(HTTP_RESOLVING);

    std::string host, port;
    // With overrideAddress set, the connection goes there while the request line still names the
    // server. A failed split returns false with HTTP_ERR_RESOLVE and no call to the listener.
    if (!split_host_port(overrideAddress.empty() ? request->host : overrideAddress, host, port)) {
        request->SetProgress(HTTP_ERR_RESOLVE);
        return false;
    }
    // With no port given, the service name "http" resolves to port 80.
    if (port.empty()) port = "http";
    std::weak_ptr<char> alive = alive_;
    resolver_.async_resolve(
        host, port,
        [this, alive](const boost::system::error_code& error, tcp::resolver::results_type results) {
            if (!alive.expired()) handleResolve(error, results);
        });
    return true;
}

void HttpClient::CancelRequest() {
    LockGuard guard(&lock_, "HttpClient::CancelRequest", "HttpClient", this);
    // A resolution that finishes after this must not go on to connect.
    cancelled_ = true;
    // Both make pending operations complete with an error, and their handlers then fail the
    // exchange and report it.
    resolver_.cancel();
    closeSocket();
}

void HttpClient::closeSocket() {
    boost::system::error_code ignored;
    // Errors are ignored because the socket may never have connected.
    socket_->shutdown(tcp::socket::shutdown_both, ignored);
    socket_->close(ignored);
}

void HttpClient::fail(int progress, const char* label, const char* message) {
    debug_log(label, DBG_HTTP, "Error: %s\n", message);
    finish(progress);
}

void HttpClient::finish(int progress) {
    // The socket is closed and the final progress set before the listener runs, so the listener
    // sees the client no longer busy.
    closeSocket();
    request_->SetProgress(progress);
    if (listener_) listener_->RequestDone(request_);
}

void HttpClient::handleResolve(const boost::system::error_code& error,
                               const tcp::resolver::results_type& results) {
    static const char* label = "HttpClient::handleResolve";
    LockGuard guard(&lock_, label, "HttpClient", this);
    // A completion that finds the request in another stage, such as after a new Setup, does
    // nothing.
    if (!request_ || request_->progress != HTTP_RESOLVING) return;
    if (error) return fail(HTTP_ERR_RESOLVE, label, error.message().c_str());
    if (cancelled_) return fail(HTTP_ERR_RESOLVE, label, "Operation canceled");
    request_->SetProgress(HTTP_CONNECTING);
    std::weak_ptr<char> alive = alive_;
    // The lambda keeps its own copy of the socket pointer, so the socket outlives the operation.
    auto socket = socket_;
    asio::async_connect(
        *socket, results,
        [this, alive, socket](const boost::system::error_code& e, const tcp::endpoint&) {
            if (!alive.expired()) handleConnect(e);
        });
}

void HttpClient::handleConnect(const boost::system::error_code& error) {
    static const char* label = "HttpClient::handleConnect";
    LockGuard guard(&lock_, label, "HttpClient", this);
    if (!request_ || request_->progress != HTTP_CONNECTING) return;
    if (error) return fail(HTTP_ERR_CONNECT, label, error.message().c_str());
    if (cancelled_) return fail(HTTP_ERR_CONNECT, label, "Operation canceled");
    request_->SetProgress(HTTP_WRITING);
    // The request text is written into requestBuffer, which the write handler also keeps alive.
    const std::string& text = request_->BuildRequestText();
    auto buffer = request_->requestBuffer;
    std::ostream out(buffer.get());
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    std::weak_ptr<char> alive = alive_;
    auto socket = socket_;
    asio::async_write(
        *socket, *buffer,
        [this, alive, socket, buffer](const boost::system::error_code& e, std::size_t) {
            if (!alive.expired()) handleWriteRequest(e);
        });
}

void HttpClient::handleWriteRequest(const boost::system::error_code& error) {
    static const char* label = "HttpClient::handleWriteRequest";
    LockGuard guard(&lock_, label, "HttpClient", this);
    if (!request_ || request_->progress != HTTP_WRITING) return;
    if (error) return fail(HTTP_ERR_WRITE, label, error.message().c_str());
    request_->SetProgress(HTTP_READING_STATUS);
    // async_read_until may read past the delimiter; the extra bytes stay in the buffer for the
    // header and body stages.
    readUntil("\r\n");
}

void HttpClient::readUntil(const char* delimiter) {
    std::weak_ptr<char> alive = alive_;
    auto socket = socket_;
    auto buffer = request_->responseBuffer;
    asio::async_read_until(
        *socket, *buffer, delimiter,
        [this, alive, socket, buffer](const boost::system::error_code& e, std::size_t n) {
            if (!alive.expired()) handleReadContent(e, n);
        });
}

void HttpClient::readMore(const char* label) {
    // A response that has reached HTTP_MAX_RESPONSE buffered bytes fails before more is read.
    if (request_->responseBuffer->size() >= HTTP_MAX_RESPONSE)
        return fail(HTTP_ERR_READ, label, "response too large");
    std::weak_ptr<char> alive = alive_;
    auto socket = socket_;
    auto buffer = request_->responseBuffer;
    // transfer_at_least(1) completes on any data, so checkBody can end the exchange as soon as the
    // announced length is in.
    asio::async_read(
        *socket, *buffer, asio::transfer_at_least(1),
        [this, alive, socket, buffer](const boost::system::error_code& e, std::size_t n) {
            if (!alive.expired()) handleReadContent(e, n);
        });
}

// The status line has been parsed with status 200: read the headers unless they are
// already complete (a response without headers has its empty line right here).
void HttpClient::afterStatusLine(const char* label) {
    request_->SetProgress(HTTP_READING_HEADERS);
    const asio::streambuf& buffer = *request_->responseBuffer;
    if (buffer.size() >= 2) {
        auto begin = asio::buffers_begin(buffer.data());
        if (begin[0] == '\r' && begin[1] == '\n') return afterHeaders(label);
    }
    readUntil("\r\n\r\n");
}

void HttpClient::afterHeaders(const char* label) {
    request_->ParseHeaders();
    request_->SetProgress(HTTP_READING_BODY);
    // Body bytes that came in with the headers are counted from the start.
    request_->bytesRead = static_cast<int>(request_->responseBuffer->size());
    checkBody(label);
}

// Ends the exchange once the announced length has arrived; otherwise reads on.
void HttpClient::checkBody(const char* label) {
    // Example: Content-Length 10, with 4 bytes read alongside the headers and 6 in the next read,
    // gives 10 >= 10, so the body is parsed and the exchange done.
    if (request_->contentLength >= 0 && request_->bytesRead >= request_->contentLength) {
        request_->ParseBody();
        return finish(HTTP_DONE);
    }
    readMore(label);
}

void HttpClient::handleEndOfStream(const char* label) {
    char message[96];
    switch (request_->progress) {
        case HTTP_READING_STATUS:
            return fail(HTTP_ERR_READ, label, "connection closed before the status line");
        case HTTP_READING_HEADERS:
            // At end of stream the headers count only if their empty line arrived; the bytes after
            // it start the body.
            if (!request_->ParseHeaders())
                return fail(HTTP_ERR_READ, label, "connection closed inside the headers");
            request_->bytesRead = static_cast<int>(request_->responseBuffer->size());
            break;
        case HTTP_READING_BODY:
            break;
        default:
            debug_log(label, DBG_HTTP, "Read something but what? progress = %d\n",
                      request_->progress);
            return finish(HTTP_ERR_STATUS);
    }
    // Example: Content-Length 10 with 7 bytes read fails as "response body cut short (7 of 10
    // bytes)".
    if (request_->contentLength >= 0 && request_->bytesRead < request_->contentLength) {
        std::snprintf(message, sizeof message, "response body cut short (%d of %d bytes)",
                      request_->bytesRead, request_->contentLength);
        return fail(HTTP_ERR_READ, label, message);
    }
    request_->ParseBody();
    finish(HTTP_DONE);
}

void HttpClient::handleReadContent(const boost::system::error_code& error, std::size_t bytes) {
    static const char* label = "HttpClient::handleReadContent";
    LockGuard guard(&lock_, label, "HttpClient", this);
    if (!request_ || !IsBusy()) return;
    if (error == asio::error::eof) {
        // The last read's bytes are counted before the length check.
        if (request_->progress == HTTP_READING_BODY) request_->bytesRead += static_cast<int>(bytes);
        return handleEndOfStream(label);
    }
    // async_read_until gives not_found when the buffer fills to its maximum size without the
    // delimiter.
    if (error == asio::error::not_found) return fail(HTTP_ERR_READ, label, "response too large");
    if (error) return fail(HTTP_ERR_READ, label, error.message().c_str());
    if (cancelled_) return fail(HTTP_ERR_READ, label, "Operation canceled");

    switch (request_->progress) {
        case HTTP_READING_STATUS:
            // A bad status line is only logged; its statusCode of 0 ends the exchange below.
            if (!request_->ParseStatusLine())
                debug_log(label, DBG_HTTP, "Error: bad status line \"%s\"\n",
                          loggable(request_->headerText).c_str());
            // Any status but 200 ends the exchange without reading headers or body; the listener
            // finds the code in statusCode.
            if (request_->statusCode != 200) return finish(HTTP_ERR_STATUS);
            return afterStatusLine(label);
        case HTTP_READING_HEADERS:
            // The buffer now holds the headers' empty line.
            return afterHeaders(label);
        case HTTP_READING_BODY:
            request_->bytesRead += static_cast<int>(bytes);
            return checkBody(label);
        default:
            debug_log(label, DBG_HTTP, "Read something but what? progress = %d\n",
                      request_->progress);
            return finish(HTTP_ERR_STATUS);
    }
}
