// The tunnel's hot paths: queueing node datagrams and draining them into a request body, and
// reading an answer body's records back out.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "tunnel/http_client.h"
#include "tunnel/packet_ring.h"

// Each iteration pushes 16 datagrams of range(0) bytes and drains the queue into one body buffer;
// the throughput counts what DrainTo returns, not 16 times the datagram size.
static void BM_QueueAndDrain(benchmark::State& state) {
    PacketRing queue(100000);
    std::vector<std::uint8_t> datagram(static_cast<std::size_t>(state.range(0)), 0x5a);
    std::vector<std::uint8_t> body(RING_DRAIN_CAPACITY);
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (int i = 0; i < 16; ++i)
            queue.Push(static_cast<std::uint32_t>(datagram.size()), datagram.data());
        bytes += PacketRing::DrainTo(queue, body.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_QueueAndDrain)->Arg(64)->Arg(512);

// Setup drains 19 datagrams of 512 bytes into one body; each iteration reads the records of that
// body back out.
static void BM_ReadAnswerBody(benchmark::State& state) {
    PacketRing queue(100000);
    std::vector<std::uint8_t> datagram(512, 0x5a);
    for (int i = 0; i < 19; ++i) queue.Push(512, datagram.data());
    std::vector<std::uint8_t> body(RING_DRAIN_CAPACITY);
    std::size_t used = PacketRing::DrainTo(queue, body.data());
    PacketRing incoming(100000);
    std::uint8_t out[RING_MAX_DATAGRAM];
    for (auto _ : state) {
        // A fresh ring over the same body bytes each iteration, so every iteration reads the same
        // records.
        PacketRing answer(body.data(), used, used);
        incoming.MoveAllFrom(answer);
        // Pops until PopInto returns zero or less, leaving incoming empty for the next iteration.
        while (incoming.PopInto(out) > 0) {
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * used));
}
BENCHMARK(BM_ReadAnswerBody);

// Content-Length matches the 9652 body bytes; each iteration uses a new request, writes the whole
// answer into its buffer and parses the status line, headers and body in that order.
static void BM_ParseAnswer(benchmark::State& state) {
    std::string answer =
        "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
        "Content-Length: 9652\r\nServer: x\r\n\r\n" +
        std::string(9652, 'r');
    for (auto _ : state) {
        HttpRequest request;
        std::ostream out(request.responseBuffer.get());
        out.write(answer.data(), static_cast<std::streamsize>(answer.size()));
        request.ParseStatusLine();
        request.ParseHeaders();
        request.ParseBody();
        benchmark::DoNotOptimize(request.responseBody.size());
    }
    // The byte count includes the status line and headers as well as the body.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * answer.size()));
}
BENCHMARK(BM_ParseAnswer);
