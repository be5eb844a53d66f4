#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stand_in_http.h"
#include "tunnel/http_client.h"
#include "tunnel_test_util.h"

namespace {

using tunnel_test::captured;

// Counts RequestDone calls and keeps the request pointer with its progress at call time, so tests
// can tell that progress was already final when the listener ran.
struct Recorder : HttpReceiver {
    void RequestDone(HttpRequest* request) override {
        ++calls;
        last = request;
        progressSeen = request->progress;
    }
    int calls = 0;
    HttpRequest* last = nullptr;
    int progressSeen = 0;
};

// Members are built in declaration order and destroyed in reverse, so io must stay first: server
// and client are constructed from it and must be gone before it is.
struct Fixture {
    boost::asio::io_context io;
    StandInHttpServer server{io};
    HttpClient client{io};
    Recorder done;
    HttpRequest request;

    // One GET to the stand-in; true when the listener was called.
    bool exchange(const std::string& path = "/x") {
        // Setup runs on every call, so a second exchange on the same Fixture starts from a fresh
        // record rather than a used one.
        EXPECT_TRUE(request.Setup(HTTP_GET, server.address(), path, HttpHeaders(), ""));
        EXPECT_TRUE(client.MakeRequest(&request, &done));
        // run_until reports whether the predicate became true, so a false here means the listener
        // was never called.
        return run_until(io, [&] { return done.calls > 0; });
    }
};

}  // namespace

// Headers come out sorted by name, the host is trimmed of spaces, a slash joins host and path, and
// Content-Length is present even for an empty body.
TEST(HttpRequestText, AbsoluteFormWithHeadersInNameOrder) {
    HttpRequest r;
    ASSERT_TRUE(r.Setup(HTTP_PUT, " 127.0.0.1:80 ", "open", {{"Content-Type", "text/plain"}}, ""));
    // A header added after Setup still appears, so the text reflects the headers as they are when
    // it is built.
    r.headers["Connection"] = "close";
    EXPECT_EQ(r.BuildRequestText(),
              "PUT http://127.0.0.1:80/open HTTP/1.1\r\n"
              "Connection: close\r\n"
              "Content-Length: 0\r\n"
              "Content-Type: text/plain\r\n"
              "Host: 127.0.0.1:80\r\n"
              "\r\n");
    // requestText must match a fresh build even though the headers changed after Setup.
    EXPECT_EQ(r.requestText, r.BuildRequestText());

    // Given Host and Content-Length are replaced; the body follows the empty line.
    ASSERT_TRUE(r.Setup(HTTP_GET, "h", "p", {{"Host", "evil"}, {"Content-Length", "99"}}, "abc"));
    // "evil" and "99" are overwritten with the real host "h" and the body length 3.
    EXPECT_EQ(r.BuildRequestText(),
              "GET http://h/p HTTP/1.1\r\nContent-Length: 3\r\nHost: h\r\n\r\nabc");
}

// A slash is added only when the path is non-empty and lacks one, a trailing slash on the host is
// dropped, and spaces and CR LF around the path are trimmed: "h" + "  /p \r\n" gives "h/p".
TEST(HttpRequestText, UrlJoinsWithOneSlash) {
    struct Case {
        const char* host;
        const char* path;
        const char* url;
    } cases[] = {
        {"127.0.0.1:80", "/open", "127.0.0.1:80/open"},
        {"127.0.0.1:80", "", "127.0.0.1:80"},
        {"h:80", "open", "h:80/open"},
        {"h:80/", "/a/b", "h:80/a/b"},
        {"h", "  /p \r\n", "h/p"},
    };
    for (const Case& c : cases) {
        HttpRequest r(c.host, c.path);
        EXPECT_EQ(r.Url(), c.url) << c.host << " + " << c.path;
    }
}

// Method 2 and -1 have no name. Setup fails with HTTP_ERR_METHOD, and MakeRequest then refuses the
// record without changing its code or making the client busy.
TEST(HttpRequestSetup, BadMethodIsRefusedForGood) {
    HttpRequest r;
    EXPECT_FALSE(r.Setup(2, "h", "p", HttpHeaders(), ""));
    EXPECT_EQ(r.progress, HTTP_ERR_METHOD);
    EXPECT_STREQ(HttpMethodName(2), "");
    EXPECT_STREQ(HttpMethodName(-1), "");
    boost::asio::io_context io;
    HttpClient client(io);
    Recorder done;
    EXPECT_FALSE(client.MakeRequest(&r, &done));
    EXPECT_EQ(r.progress, HTTP_ERR_METHOD);
    EXPECT_FALSE(client.IsBusy());
}

TEST(HttpRequestSetup, StartTimeIsStampedOnEnteringTheExchange) {
    // Static so the captureless clock lambda can read it and the test can move the time
    // afterwards.
    static NetTime fake = ms_to_time(1000);
    HttpRequest r;
    r.clock = [] { return fake; };
    // Traced: entering RESOLVING stamps 1000; at clock 5000, READING_BODY keeps 1000; only after
    // DONE does CONNECTING stamp 5000.
    r.SetProgress(HTTP_RESOLVING);
    EXPECT_EQ(time_to_ms(r.startTime), 1000);
    fake = ms_to_time(5000);
    r.SetProgress(HTTP_READING_BODY);  // still inside: no new stamp
    EXPECT_EQ(time_to_ms(r.startTime), 1000);
    r.SetProgress(HTTP_DONE);
    r.SetProgress(HTTP_CONNECTING);
    EXPECT_EQ(time_to_ms(r.startTime), 5000);
}

// Each answer, sent whole or in parts and then closed (unless said), and what the client makes
// of it. Every exchange ends with exactly one listener call, whatever the server does.
TEST(HttpClientAnswers, EndAsExpected) {
    // progress and status are the final codes expected. logHas must appear in the captured log, or
    // the log must stay empty when it is "".
    struct Case {
        const char* name;
        StandInAnswer answer;
        int progress;
        int status;
        std::string body;
        const char* logHas;  // "" = no log line at all
    };
    // Ten bytes past HTTP_MAX_RESPONSE, so both a body and a single header line overflow the
    // limit.
    std::string big(HTTP_MAX_RESPONSE + 10, 'x');
    StandInAnswer split;
    // Breaks fall inside a header name and inside the body, 5 ms apart, so parsing has to resume
    // across several reads.
    split.parts = {"HTTP/1.1 200 OK\r\nContent-Le", "ngth: 6\r\n\r\nab", "cd", "ef"};
    split.gapMs = 5;
    StandInAnswer keptOpen(http_ok("hello"));
    // With the connection left open, the exchange can end only through Content-Length rather than
    // at close.
    keptOpen.close = false;
    StandInAnswer keptOpenNoHeaders("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    keptOpenNoHeaders.close = false;
    // Text types turn CR LF into LF and add a final newline unless one is there. Header names are
    // case-sensitive, so "content-length" is ignored and the body runs to close. A bad chunk size
    // keeps the chunks read so far. A negative length reads to the end. Each read error names its
    // cause, such as "5 of 10 bytes".
    std::vector<Case> cases = {
        {"raw", http_ok("hello", "application/octet-stream"), HTTP_DONE, 200, "hello", ""},
        {"no type is raw", http_ok("a\r\nb"), HTTP_DONE, 200, "a\r\nb", ""},
        {"text", http_ok("hello", "text/plain"), HTTP_DONE, 200, "hello\n", ""},
        {"text lines", http_ok("a\r\nb", "text/plain"), HTTP_DONE, 200, "a\nb\n", ""},
        {"text ends with line end", http_ok("a\n\nb\n", "text/html"), HTTP_DONE, 200, "a\n\nb\n",
         ""},
        {"chunked",
         "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: chunked\r\n\r\n"
         "5\r\nhello\r\n6;x=y\r\n world\r\n0\r\nTrailer: z\r\n\r\n",
         HTTP_DONE, 200, "hello world\n", ""},
        {"chunked cut short",
         "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: chunked\r\n\r\n"
         "5\r\nhello\r\nzz\r\nworld",
         HTTP_DONE, 200, "hello\n", ""},
        {"status 404", "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", HTTP_ERR_STATUS, 404,
         "", ""},
        {"bad status line", "garbage\r\n\r\n", HTTP_ERR_STATUS, 0, "",
         "bad status line \"garbage\""},
        {"status not a number", "HTTP/1.1 2OO OK\r\n\r\n", HTTP_ERR_STATUS, 0, "",
         "bad status line"},
        {"status without message", "HTTP/1.1 200\r\nContent-Length: 2\r\n\r\nok", HTTP_DONE, 200,
         "ok", ""},
        {"names are case-sensitive", "HTTP/1.1 200 OK\r\ncontent-length: 2\r\n\r\nabcdef",
         HTTP_DONE, 200, "abcdef", ""},
        {"first Content-Type counts",
         "HTTP/1.1 200 OK\r\nContent-Type: application/x\r\nContent-Type: text/plain\r\n"
         "Content-Length: 3\r\n\r\nx\r\n",
         HTTP_DONE, 200, "x\r\n", ""},
        {"line without colon skipped", "HTTP/1.1 200 OK\r\nnonsense\r\nContent-Length: 1\r\n\r\nz",
         HTTP_DONE, 200, "z", ""},
        {"no headers", "HTTP/1.1 200 OK\r\n\r\nhello", HTTP_DONE, 200, "hello", ""},
        {"no length reads to the end", "HTTP/1.1 200 OK\r\nX: 1\r\n\r\nuntil close", HTTP_DONE, 200,
         "until close", ""},
        {"bytes past the length are dropped", http_ok("hel") + "lo", HTTP_DONE, 200, "hel", ""},
        {"negative length reads to the end", "HTTP/1.1 200 OK\r\nContent-Length: -3\r\n\r\nabcd",
         HTTP_DONE, 200, "abcd", ""},
        {"body cut short", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhello", HTTP_ERR_READ, 200,
         "", "Error: response body cut short (5 of 10 bytes)"},
        {"closed before anything", "", HTTP_ERR_READ, 0, "",
         "Error: connection closed before the status line"},
        {"closed inside the status line", "HTTP/1.1 20", HTTP_ERR_READ, 0, "",
         "Error: connection closed before the status line"},
        {"closed inside the headers", "HTTP/1.1 200 OK\r\nContent-Le", HTTP_ERR_READ, 200, "",
         "Error: connection closed inside the headers"},
        {"split over several writes", split, HTTP_DONE, 200, "abcdef", ""},
        {"server keeps the connection open", keptOpen, HTTP_DONE, 200, "hello", ""},
        {"empty body, connection kept open", keptOpenNoHeaders, HTTP_DONE, 200, "", ""},
        {"too large", "HTTP/1.1 200 OK\r\n\r\n" + big, HTTP_ERR_READ, 200, "",
         "Error: response too large"},
        {"header too large", "HTTP/1.1 200 OK\r\nX: " + big, HTTP_ERR_READ, 200, "",
         "Error: response too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.server.Queue(c.answer);
        bool ended = false;
        // captured gathers whatever the client logs during the exchange.
        std::string log = captured([&] { ended = f.exchange(); });
        ASSERT_TRUE(ended);
        // The extra 10 ms would catch a second listener call or late data.
        run_for(f.io, 10);  // nothing more may arrive
        EXPECT_EQ(f.done.calls, 1);
        EXPECT_EQ(f.done.last, &f.request);
        // The snapshot equals the final progress, so nothing changed after the listener ran.
        EXPECT_EQ(f.done.progressSeen, c.progress);
        EXPECT_EQ(f.request.progress, c.progress);
        EXPECT_EQ(f.request.statusCode, c.status);
        EXPECT_EQ(f.request.responseBody, c.body);
        EXPECT_FALSE(f.client.IsBusy());
        if (*c.logHas) {
            EXPECT_NE(log.find(c.logHas), std::string::npos) << log;
            // Every logged error line is expected to begin with "H: ".
            EXPECT_EQ(log.rfind("H: ", 0), 0u) << log;
        } else {
            EXPECT_EQ(log, "");
        }
    }
}

// The status message keeps its inner double space but loses the outer ones. Header values are
// trimmed, the first "A" wins over the later one, and only the first colon splits "B:x:y".
TEST(HttpClientAnswers, StatusLineAndHeadersAreKept) {
    Fixture f;
    f.server.Queue(
        std::string("HTTP/1.1 200  Fine  Thanks \r\nA:  1 \r\nA: 2\r\nB:x:y\r\n"
                    "Content-Length: 0\r\n\r\n"));
    ASSERT_TRUE(f.exchange());
    EXPECT_EQ(f.request.version, "HTTP/1.1");
    EXPECT_EQ(f.request.statusMessage, "Fine  Thanks");
    EXPECT_EQ(f.request.contentLength, 0);
    EXPECT_EQ(f.request.responseHeaders,
              (HttpHeaders{{"A", "1"}, {"B", "x:y"}, {"Content-Length", "0"}}));

    // A second answer on the same Fixture, with HTTP/1.0 and no headers at all.
    f.server.Queue(std::string("HTTP/1.0 404 Not Found\r\n\r\n"));
    // Reset so run_until waits for this exchange's own listener call.
    f.done.calls = 0;
    ASSERT_TRUE(f.exchange());
    EXPECT_EQ(f.request.version, "HTTP/1.0");
    EXPECT_EQ(f.request.statusCode, 404);
    EXPECT_EQ(f.request.statusMessage, "Not Found");
    EXPECT_TRUE(f.request.responseHeaders.empty());  // a fresh setup cleared the old ones
}

// A body with NUL bytes must reach the server byte for byte. Connection: close is present although
// Setup was not given it.
TEST(HttpClientRequests, ServerSeesTheRequestAsBuilt) {
    Fixture f;
    ASSERT_TRUE(f.request.Setup(HTTP_PUT, f.server.address(), "/p/q",
                                {{"Content-Type", "application/octet-stream"}},
                                std::string("\0\1\2", 3)));
    ASSERT_TRUE(f.client.MakeRequest(&f.request, &f.done));
    ASSERT_TRUE(run_until(f.io, [&] { return f.done.calls > 0; }));
    ASSERT_EQ(f.server.requests.size(), 1u);
    EXPECT_EQ(f.server.requests[0],
              "PUT http://" + f.server.address() +
                  "/p/q HTTP/1.1\r\nConnection: close\r\n"
                  "Content-Length: 3\r\nContent-Type: application/octet-stream\r\n"
                  "Host: " +
                  f.server.address() + "\r\n\r\n" + std::string("\0\1\2", 3));
    // What went out on the wire is exactly the stored requestText.
    EXPECT_EQ(f.server.requests[0], f.request.requestText);
}

// overrideAddress only changes where the client connects; the request line and Host still name
// tunnel.example:80.
TEST(HttpClientRequests, ProxyGetsTheServersAbsoluteUrl) {
    Fixture f;
    f.client.overrideAddress = f.server.address();  // the stand-in plays the proxy
    ASSERT_TRUE(f.request.Setup(HTTP_PUT, "tunnel.example:80", "open", HttpHeaders(), ""));
    ASSERT_TRUE(f.client.MakeRequest(&f.request, &f.done));
    ASSERT_TRUE(run_until(f.io, [&] { return f.done.calls > 0; }));
    EXPECT_EQ(f.request.progress, HTTP_DONE);
    ASSERT_EQ(f.server.requests.size(), 1u);
    EXPECT_EQ(f.server.requests[0].rfind("PUT http://tunnel.example:80/open HTTP/1.1\r\n", 0), 0u);
    EXPECT_NE(f.server.requests[0].find("\r\nHost: tunnel.example:80\r\n"), std::string::npos);
}

TEST(HttpClientRequests, ThroughAForwardingProxy) {
    Fixture f;
    StandInHttpProxy proxy(f.io);
    f.client.overrideAddress = proxy.address();
    f.server.Queue(http_ok("via proxy", "application/octet-stream"));
    ASSERT_TRUE(f.request.Setup(HTTP_PUT, f.server.address(), "/p", HttpHeaders(), "abc"));
    ASSERT_TRUE(f.client.MakeRequest(&f.request, &f.done));
    ASSERT_TRUE(run_until(f.io, [&] { return f.done.calls > 0; }));
    EXPECT_EQ(f.request.progress, HTTP_DONE);
    EXPECT_EQ(f.request.responseBody, "via proxy");
    ASSERT_EQ(proxy.requests.size(), 1u);
    EXPECT_EQ(proxy.requests[0].rfind("PUT http://" + f.server.address() + "/p HTTP/1.1\r\n", 0),
              0u);
    ASSERT_EQ(f.server.requests.size(), 1u);  // in origin form, headers and body unchanged
    EXPECT_EQ(f.server.requests[0].rfind("PUT /p HTTP/1.1\r\n", 0), 0u) << f.server.requests[0];
    EXPECT_NE(f.server.requests[0].find("\r\nHost: " + f.server.address() + "\r\n"),
              std::string::npos);
    EXPECT_EQ(f.server.requests[0].substr(f.server.requests[0].size() - 7), "\r\n\r\nabc");

    // Port 80 is mapped to the stand-in; other hosts are refused (loopback only).
    proxy.forwardPort = f.server.port();
    ASSERT_TRUE(f.request.Setup(HTTP_GET, "127.0.0.1:80", "/q", HttpHeaders(), ""));
    f.done.calls = 0;
    ASSERT_TRUE(f.client.MakeRequest(&f.request, &f.done));
    ASSERT_TRUE(run_until(f.io, [&] { return f.done.calls > 0; }));
    EXPECT_EQ(f.request.progress, HTTP_DONE);
    EXPECT_EQ(f.server.requests.size(), 2u);
    ASSERT_TRUE(f.request.Setup(HTTP_GET, "tunnel.example", "/r", HttpHeaders(), ""));
    f.done.calls = 0;
    ASSERT_TRUE(f.client.MakeRequest(&f.request, &f.done));
    ASSERT_TRUE(run_until(f.io, [&] { return f.done.calls > 0; }));
    EXPECT_EQ(f.request.statusCode, 502);
    EXPECT_EQ(proxy.refused, 1);
    EXPECT_EQ(f.server.requests.size(), 2u);
}

// The hanging answer keeps the client's read pending, so the client stays busy for the first part
// of this test.
TEST(HttpClientRequests, OneAtATimeAndEachRecordOnce) {
    Fixture f;
    StandInAnswer hang;
    hang.hang = true;
    f.server.Queue(hang);
    ASSERT_TRUE(f.request.Setup(HTTP_GET, f.server.address(), "a", HttpHeaders(), ""));
    ASSERT_TRUE(f.client.MakeRequest(&f.request, &f.done));
    ASSERT_TRUE(run_until(f.io, [&] { return f.server.requests.size() == 1; }));
    EXPECT_TRUE(f.client.IsBusy());

    HttpRequest other(f.server.address(), "b");
    Recorder otherDone;
    // A refused second request is left untouched: still HTTP_READY and with no Connection header
    // added.
    EXPECT_FALSE(f.client.MakeRequest(&other, &otherDone));
    EXPECT_EQ(other.progress, HTTP_READY);
    EXPECT_TRUE(other.headers.find("Connection") == other.headers.end());
    EXPECT_EQ(f.client.CurrentRequest(), &f.request);

    // Cancelling ends the exchange through its pending read, once.
    std::string log = captured([&] {
        // Cancelling does not end the exchange at once. The pending read completes with an error
        // in handleReadContent, which sets HTTP_ERR_READ and calls the listener once.
        f.client.CancelRequest();
        EXPECT_TRUE(f.client.IsBusy());  // until the completion runs
        EXPECT_TRUE(run_until(f.io, [&] { return f.done.calls > 0; }));
    });
    EXPECT_EQ(f.request.progress, HTTP_ERR_READ);
    EXPECT_NE(log.find("(HttpClient::handleReadContent) Error: "), std::string::npos) << log;
    run_for(f.io, 10);
    EXPECT_EQ(f.done.calls, 1);
    EXPECT_EQ(otherDone.calls, 0);

    // A used record is refused until it is set up again.
    EXPECT_FALSE(f.client.MakeRequest(&f.request, &f.done));
    EXPECT_EQ(f.request.progress, HTTP_ERR_READ);
    EXPECT_TRUE(f.client.MakeRequest(&other, &otherDone));
    ASSERT_TRUE(run_until(f.io, [&] { return otherDone.calls > 0; }));
    EXPECT_EQ(other.progress, HTTP_DONE);
    f.done.calls = 0;
    // exchange calls Setup first, so the same record is accepted once more.
    EXPECT_TRUE(f.exchange());
    EXPECT_EQ(f.request.progress, HTTP_DONE);
}

// started is MakeRequest's expected return. When it is false, the listener is never called and
// nothing is logged. An empty host, or a proxy address with only a port, fails at once with
// HTTP_ERR_RESOLVE.
TEST(HttpClientFailures, EachStepReportsItsOwnCode) {
    struct Case {
        const char* name;
        std::string address;  // override address; "" uses the request's host
        std::string host;
        bool started;
        int progress;
        const char* logHas;
    } cases[] = {
        {"refused connection", "", "127.0.0.1:" + std::to_string(closed_port()), true,
         HTTP_ERR_CONNECT, "(HttpClient::handleConnect) Error: "},
        {"unknown service", "", "127.0.0.1:no-such-service-here", true, HTTP_ERR_RESOLVE,
         "(HttpClient::handleResolve) Error: "},
        {"proxy refuses", "127.0.0.1:" + std::to_string(closed_port()), "127.0.0.1:1", true,
         HTTP_ERR_CONNECT, "(HttpClient::handleConnect) Error: "},
        {"no host", "", "", false, HTTP_ERR_RESOLVE, ""},
        {"proxy without host", ":8080", "h", false, HTTP_ERR_RESOLVE, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boost::asio::io_context io;
        HttpClient client(io);
        client.overrideAddress = c.address;
        Recorder done;
        HttpRequest r(c.host, "/");
        std::string log = captured([&] {
            EXPECT_EQ(client.MakeRequest(&r, &done), c.started);
            if (c.started) {
                EXPECT_TRUE(run_until(io, [&] { return done.calls > 0; }));
            }
        });
        EXPECT_EQ(r.progress, c.progress);
        EXPECT_EQ(done.calls, c.started ? 1 : 0);
        EXPECT_FALSE(client.IsBusy());
        if (*c.logHas) {
            EXPECT_NE(log.find(c.logHas), std::string::npos) << log;
        } else {
            EXPECT_EQ(log, "");
        }
    }
}

// Destroys the client while a read is pending, then while the name is still being resolved. Either
// way the aborted operation completes later and must not call the listener.
TEST(HttpClientLifetime, DestroyedClientIgnoresLateCompletions) {
    boost::asio::io_context io;
    StandInHttpServer server(io);
    StandInAnswer hang;
    hang.hang = true;
    server.Queue(hang);
    Recorder done;
    HttpRequest r(server.address(), "/");
    {
        HttpClient client(io);
        ASSERT_TRUE(client.MakeRequest(&r, &done));
        ASSERT_TRUE(run_until(io, [&] { return server.requests.size() == 1; }));
    }
    // Running the io_context afterwards gives the aborted completion its chance to run.
    run_for(io, 20);  // the aborted read completes after its client is gone
    EXPECT_EQ(done.calls, 0);

    // Also while the name is still being resolved.
    HttpRequest r2(server.address(), "/");
    {
        HttpClient client(io);
        ASSERT_TRUE(client.MakeRequest(&r2, &done));
    }
    run_for(io, 20);
    EXPECT_EQ(done.calls, 0);
}
