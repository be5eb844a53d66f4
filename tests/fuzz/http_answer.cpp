// Feeds arbitrary bytes to the HTTP answer parser, as the client does once they have arrived,
// and to the reader of datagram records of a tunnel body.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>

#include "tunnel/http_client.h"
#include "tunnel/packet_ring.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    HttpRequest request;
    std::ostream out(request.responseBuffer.get());
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (request.ParseStatusLine() && request.statusCode == 200) {
        request.ParseHeaders();
        request.ParseBody();
    }

    // The same bytes as a tunnel answer body, moved into a small ring that must overwrite.
    PacketRing body(const_cast<std::uint8_t*>(data), size, size);
    PacketRing incoming(4096);
    incoming.MoveAllFrom(body);
    std::uint8_t datagram[RING_MAX_DATAGRAM];
    int rounds = 0;
    while (!incoming.Empty() && rounds++ < 10000) incoming.PopInto(datagram);

    // And as datagrams queued for a request body.
    PacketRing queue(1024);
    for (std::size_t at = 0; at + 1 < size; at += 2) {
        std::size_t length = data[at] % 200;
        if (length > size - at) length = size - at;
        queue.Push(static_cast<std::uint32_t>(length), data + at);
    }
    static std::uint8_t drained[RING_DRAIN_CAPACITY];
    PacketRing::DrainTo(queue, drained);
    return 0;
}
