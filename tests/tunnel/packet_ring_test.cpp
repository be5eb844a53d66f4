/*
 * Tests PacketRing, a ring of length-prefixed datagram records, and AsyncPool. The helpers build
 * record bytes by hand. readBody wraps a received body as a ring over borrowed memory, moves its
 * records into an owned ring and pops them, so the body tests check exactly which records survive
 * parsing. The tests cover the byte layout, bodies cut or corrupted partway, the overwrite mode of
 * owned rings, draining into fixed-size bodies and refusals by a ring over caller memory. The
 * AsyncPool tests cover deferred deletion, the log line for an unknown item and the ForEach visit
 * codes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tunnel/async_pool.h"
#include "tunnel/packet_ring.h"

namespace {

typedef std::vector<std::uint8_t> Bytes;

// Far larger than any body built in these tests, so the room left in the owned ring never decides
// which records come out of readBody.
constexpr std::size_t HOLE_TEST_CAPACITY = 100000;

// Records as they travel in a body.
Bytes record(std::uint32_t length, const std::string& data, bool pad = true) {
    Bytes out(8 + data.size() + ((pad && (data.size() & 1)) ? 1 : 0), 0xEE);
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(length >> (8 * i));
    for (int i = 4; i < 8; ++i) out[i] = 0;
    for (std::size_t i = 0; i < data.size(); ++i) out[8 + i] = static_cast<std::uint8_t>(data[i]);
    return out;
}

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A negative PopInto result, which the over-long case below yields for a 2049-byte record, is kept
// as "<long>". The case's following "z" shows that such a record still leaves the ring.
std::vector<std::string> popAll(PacketRing& ring) {
    std::vector<std::string> out;
    std::uint8_t buffer[RING_MAX_DATAGRAM];
    while (!ring.Empty()) {
        int n = ring.PopInto(buffer);
        out.push_back(n < 0 ? "<long>" : std::string(reinterpret_cast<char*>(buffer), n));
    }
    return out;
}

// Moves the records of a received body into an owned ring, as the local endpoint does.
std::vector<std::string> readBody(const Bytes& body) {
    // The body's bytes are all in use from the start (third argument); an empty body passes
    // nullptr and size zero.
    PacketRing in(body.empty() ? nullptr : const_cast<std::uint8_t*>(body.data()), body.size(),
                  body.size());
    PacketRing ring(HOLE_TEST_CAPACITY);
    ring.MoveAllFrom(in);
    return popAll(ring);
}

}  // namespace

// Each record takes 12 bytes here: an 8-byte header plus 3 data bytes and a pad byte, then 8 plus
// 4 data bytes. Byte 11 is the first record's pad. PopInto(nullptr) returns the length without
// removing the record, and once the ring is empty Head and Tail are back at 0.
TEST(PacketRingFormat, RecordsStartAtEvenOffsets) {
    std::uint8_t memory[64];
    std::memset(memory, 0xAA, sizeof memory);
    PacketRing ring(memory, sizeof memory, 0);
    ASSERT_TRUE(ring.Push(3, "abc"));
    ASSERT_TRUE(ring.Push(4, "defg"));
    EXPECT_EQ(ring.UsedBytes(), 24u);
    Bytes got(memory, memory + 24);
    Bytes want = cat({record(3, "abc"), record(4, "defg")});
    got[11] = want[11] = 0;  // the padding byte's value does not matter
    EXPECT_EQ(got, want);
    EXPECT_EQ(ring.PopInto(nullptr), 3);  // a peek keeps the record
    EXPECT_EQ(popAll(ring), (std::vector<std::string>{"abc", "defg"}));
    EXPECT_EQ(ring.Head(), 0u);
    EXPECT_EQ(ring.Tail(), 0u);
}

// Reading stops at the first record whose header or data would run past the body's end, and keeps
// the records before it. "first broken" loses the valid record after it. "final padding missing"
// shows that a last record without its pad byte is still read. A length of 0xFFFFFFFF simply ends
// the read.
TEST(PacketRingBodies, ReadUpToTheFirstBrokenRecord) {
    struct Case {
        const char* name;
        Bytes body;
        std::vector<std::string> records;
    } cases[] = {
        {"empty", {}, {}},
        {"two", cat({record(3, "abc"), record(4, "defg")}), {"abc", "defg"}},
        {"last claims more than there is",
         cat({record(1, "a"), record(2, "bc"), record(100, "xyz")}),
         {"a", "bc"}},
        {"last head cut", cat({record(2, "ok"), Bytes{5, 0, 0}}), {"ok"}},
        {"huge length", cat({record(1, "a"), record(0xFFFFFFFFu, "abc")}), {"a"}},
        {"length just past the end", cat({record(2, "ab"), record(5, "abcd")}), {"ab"}},
        {"final padding missing", cat({record(2, "ab"), record(3, "xyz", false)}), {"ab", "xyz"}},
        {"empty record", cat({record(0, ""), record(1, "z")}), {"", "z"}},
        {"first broken", cat({record(50, "short"), record(1, "z")}), {}},
        {"over-long record",
         cat({record(2049, std::string(2049, 'L')), record(1, "z")}),
         {"<long>", "z"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readBody(c.body), c.records);
    }
}

// Each 512-byte record occupies 520 bytes, so 1000 pushes far exceed 100000 bytes. Every push must
// still succeed while the oldest records give way. Each record carries its index in its first 4
// bytes and a letter fill, which is checked at byte 511.
TEST(PacketRingOverwrite, KeepsTheNewestAndNeverFails) {
    PacketRing ring(100000);
    EXPECT_EQ(ring.Flags(), RING_OWNS_MEMORY | RING_OVERWRITE);
    for (int i = 0; i < 1000; ++i) {
        std::string d(512, static_cast<char>('a' + i % 26));
        std::memcpy(&d[0], &i, sizeof i);
        ASSERT_TRUE(ring.Push(512, d.data())) << i;
        ASSERT_LE(ring.UsedBytes(), 100000u);
    }
    std::vector<int> kept;
    std::uint8_t buffer[RING_MAX_DATAGRAM];
    while (!ring.Empty()) {
        ASSERT_EQ(ring.PopInto(buffer), 512);
        int id;
        std::memcpy(&id, buffer, sizeof id);
        EXPECT_EQ(buffer[511], static_cast<std::uint8_t>('a' + id % 26));
        kept.push_back(id);
    }
    // Kept ids must be consecutive and end at 999, so only a prefix of old records was ever
    // dropped.
    ASSERT_GE(kept.size(), 190u);  // 100000 / 520 bytes a record, less one wrap's slack
    EXPECT_EQ(kept.back(), 999);
    for (std::size_t i = 1; i < kept.size(); ++i) EXPECT_EQ(kept[i], kept[i - 1] + 1);
    // A fully drained ring resets to offset 0 and is no longer wrapped.
    EXPECT_EQ(ring.Head(), 0u);
    EXPECT_EQ(ring.Tail(), 0u);
    EXPECT_FALSE(ring.Wrapped());
    EXPECT_TRUE(ring.Push(1, "x"));
    EXPECT_EQ(popAll(ring), std::vector<std::string>{"x"});
}

// Random pushes and pops on a small overwrite ring: records come out whole, in order, and the
// newest is never the one dropped.
TEST(PacketRingOverwrite, RandomTrafficStaysConsistent) {
    // Lengths run from 5 to 64, so the 4-byte id always fits and the last byte is fill equal to
    // the length, which detects damaged records. Two steps in three push. Ids must rise strictly
    // and never pass the newest, and a pop that empties the ring must return the newest id.
    std::mt19937 random(20261215);
    PacketRing ring(256);
    int next = 0, lastPopped = -1;
    int newest = -1;
    for (int step = 0; step < 20000; ++step) {
        if (random() % 3 != 0) {
            std::uint32_t len = 5 + random() % 60;
            std::string d(len, static_cast<char>(len));
            std::memcpy(&d[0], &next, sizeof next);
            ASSERT_TRUE(ring.Push(len, d.data()));
            newest = next++;
            ASSERT_LE(ring.UsedBytes(), 256u);
        } else if (!ring.Empty()) {
            std::uint8_t buffer[RING_MAX_DATAGRAM];
            int n = ring.PopInto(buffer);
            ASSERT_GE(n, 5);
            int id;
            std::memcpy(&id, buffer, sizeof id);
            ASSERT_GT(id, lastPopped);
            ASSERT_LE(id, newest);
            ASSERT_EQ(buffer[n - 1], static_cast<std::uint8_t>(n)) << "record damaged";
            lastPopped = id;
            if (ring.Empty()) {
                ASSERT_EQ(id, newest) << "the newest record was dropped";
            }
        }
    }
}

// Each record takes 508 bytes. With the ten-thousand-byte bound the test's name gives, 19 records
// fill 9652 bytes and a 20th would reach 10160. So the first body holds 19, the second holds the
// other 11, and a third drain of the empty queue writes 0 bytes.
TEST(PacketRingDrain, BodiesStayWithinTenThousandBytes) {
    PacketRing queue(100000);
    for (int i = 0; i < 30; ++i) {
        std::string d(500, static_cast<char>(i));
        ASSERT_TRUE(queue.Push(500, d.data()));
    }
    std::vector<std::uint8_t> body(RING_DRAIN_CAPACITY);
    std::size_t used = PacketRing::DrainTo(queue, body.data());
    EXPECT_EQ(used, 19u * 508u);
    body.resize(used);
    std::vector<std::string> first = readBody(body);
    ASSERT_EQ(first.size(), 19u);
    for (int i = 0; i < 19; ++i) EXPECT_EQ(first[i], std::string(500, static_cast<char>(i)));

    // The record that did not fit waits for the next body with the others.
    body.assign(RING_DRAIN_CAPACITY, 0);
    used = PacketRing::DrainTo(queue, body.data());
    EXPECT_EQ(used, 11u * 508u);
    body.resize(used);
    std::vector<std::string> second = readBody(body);
    ASSERT_EQ(second.size(), 11u);
    EXPECT_EQ(second.front(), std::string(500, static_cast<char>(19)));
    EXPECT_TRUE(queue.Empty());
    EXPECT_EQ(PacketRing::DrainTo(queue, body.data()), 0u);
}

TEST(PacketRingPlain, FullRingRefusesAndTooBigIsDropped) {
    std::uint8_t memory[32];
    PacketRing plain(memory, sizeof memory, 0);
    // A 10-byte record takes 8 + 10 = 18 of the 32 bytes.
    EXPECT_TRUE(plain.Push(10, "0123456789"));  // 18 bytes
    EXPECT_FALSE(plain.Push(7, "0123456"));     // needs 15, 14 left
    EXPECT_TRUE(plain.Push(6, "012345"));       // exactly 14
    // Even an empty record needs an 8-byte header, and no bytes are left.
    EXPECT_FALSE(plain.Push(0, ""));
    EXPECT_EQ(plain.UsedBytes(), 32u);

    // The 33-byte record needs 8 + 33 + 1 = 42 bytes, more than the whole 40-byte ring. It is
    // dropped, "c" still moves, and the return value counts the 2 records moved.
    PacketRing small(40);
    Bytes body = cat({record(2, "ab"), record(33, std::string(33, 'x')), record(1, "c")});
    PacketRing in(body.data(), body.size(), body.size());
    EXPECT_EQ(small.MoveAllFrom(in), 2);
    EXPECT_EQ(popAll(small), (std::vector<std::string>{"ab", "c"}));
}

namespace {

// Counts destructions through a shared counter so tests can see when the pool deletes an item.
struct Item {
    explicit Item(int* counter) : deaths(counter) {}
    ~Item() { ++*deaths; }
    int* deaths;
};

// Counts each pool hook call and exposes remCon for the lookup-failure check.
struct ItemPool : AsyncPool<Item> {
    ItemPool() : AsyncPool<Item>("Item") {}
    void OnAdded(Item*) override { ++added; }
    void OnRemoved(Item*) override { ++removed; }
    void OnCleared() override { ++cleared; }
    bool Remove(Item* item) { return remCon(item); }
    int added = 0, removed = 0, cleared = 0;
};

}  // namespace

// DeleteMe defers: a stays as Pending and dies only when b is handed over. At that point removed
// is 1 and Size is 2, c plus the pending b. Clear then destroys b and c and calls OnCleared once.
TEST(AsyncPoolItems, FinishedItemDiesWhenTheNextFinishes) {
    int deaths = 0;
    ItemPool pool;
    Item* a = new Item(&deaths);
    Item* b = new Item(&deaths);
    Item* c = new Item(&deaths);
    pool.AddCon(a);
    pool.AddCon(b);
    pool.AddCon(c);
    EXPECT_EQ(pool.added, 3);
    pool.DeleteMe(a);
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(pool.Pending(), a);
    pool.DeleteMe(b);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(pool.removed, 1);
    EXPECT_EQ(pool.Size(), 2u);

    ::testing::internal::CaptureStderr();
    Item stranger(&deaths);
    EXPECT_FALSE(pool.Remove(&stranger));
    std::string log = ::testing::internal::GetCapturedStderr();
    // remCon on an item never added returns false and writes this prefixed line to stderr.
    EXPECT_NE(log.find("N: "), std::string::npos);
    EXPECT_NE(log.find("(AsyncPool<class Item>::remCon) Trying to delete a con(nection) that "
                       "doesn't exist.\n"),
              std::string::npos)
        << log;

    pool.Clear();  // the pending one goes too
    EXPECT_EQ(deaths, 3);
    EXPECT_EQ(pool.cleared, 1);
    EXPECT_EQ(pool.Size(), 0u);
    EXPECT_EQ(pool.Pending(), nullptr);
    deaths = 0;  // for the stranger's own destructor
}

// Returning POOL_VISIT_REMOVE drops the item, which the callback itself deleted. POOL_VISIT_STOP
// after items[2] leaves items[3] unvisited: 3 visits, 3 items left.
TEST(AsyncPoolItems, ForEachRemovesAndStops) {
    int deaths = 0;
    ItemPool pool;
    std::vector<Item*> items;
    for (int i = 0; i < 4; ++i) {
        items.push_back(new Item(&deaths));
        pool.AddCon(items.back());
    }
    int visited = 0;
    pool.ForEach([&](Item* item) {
        ++visited;
        if (item == items[1]) {
            delete item;
            return POOL_VISIT_REMOVE;
        }
        return item == items[2] ? POOL_VISIT_STOP : 0;
    });
    EXPECT_EQ(visited, 3);
    EXPECT_EQ(pool.Size(), 3u);
    EXPECT_EQ(deaths, 1);
}
