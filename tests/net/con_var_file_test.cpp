// File transfer through a client connection: pieces, bursts, acknowledgements, resends,
// out-of-order and repeated pieces, aborts, and what the listener hears.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "net/con_var_file.h"
#include "net/node_con.h"
#include "node_test_util.h"

namespace {

// Holds one client connection wired to a fake link. Tests push packets in through receive, read
// what the connection sent from link.wire, and see what its listener heard in link.listener.
struct FileFixture : ::testing::Test {
    FakeLink link;
    NodeUser server{"server", "", 15};
    std::unique_ptr<ClientCon> con;

    void SetUp() override {
        con.reset(new ClientCon(loopback(9876), &link, 1));
        // Setting the user and state directly makes the connection count as logged in without a
        // handshake, so tests can go straight to file packets.
        con->user = &server;
        con->state = CON_CONNECTED;
    }
    void receive(UdpPacket& packet) { receive_on(*con, packet); }
    // The server's acknowledgement of something the client sent.
    void ack(const Sent& s, int extraFlags = 0) {
        // Answers a sent packet as the server would: with a copy of it that has the ACK flag set,
        // plus any extra flags, and orig set from its sent field.
        PacketSlot copy;
        ASSERT_TRUE(PacketReader::Copy(s.p(), copy));
        copy->flags |= PACKET_FLAG_ACK | extraFlags;
        copy->orig = copy->sent;
        receive(*copy.get());
    }
    std::vector<Sent> ofType(int type) {
        // Takes everything off the wire and keeps only packets of one type; the rest are dropped.
        // A call therefore also clears the wire, and several tests use it that way.
        std::vector<Sent> out;
        for (const Sent& s : link.wire.take())
            if (s.type() == type) out.push_back(s);
        return out;
    }
    static const UdpPacketFileBody& body(const Sent& s) {
        return static_cast<const UdpPacketFileBody&>(s.p());
    }
    bool upload(const std::string& bytes) {
        return con->fileOutVar.SendData(static_cast<std::uint32_t>(bytes.size()),
                                        reinterpret_cast<const std::uint8_t*>(bytes.data()));
    }
    // A piece of a file the server sends.
    void piece(std::uint32_t id, std::uint32_t number, std::uint32_t offset,
               const std::string& bytes) {
        // The chunk borrows the string's bytes, which stay alive until receive returns.
        NetChunk chunk;
        chunk.dstOffset = offset;
        chunk.SetBorrowed(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                          static_cast<std::uint32_t>(bytes.size()));
        UdpPacketFileBody b(id, &chunk, number);
        receive(b);
    }
    void announce(std::uint32_t id, std::int32_t length, std::uint32_t number, int flags = 0) {
        // The header always announces role 1; flags lets a test send an abort.
        UdpPacketFileHeader h(id, 1, length, number);
        h.flags = flags;
        receive(h);
    }
};

std::string bytes_of(std::size_t n) {
    // Repeats a to z so that bytes at different offsets differ, and a misplaced piece shows in the
    // comparisons.
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
    return s;
}

TEST_F(FileFixture, UploadInPiecesOfAtMost460) {
    const std::string file = bytes_of(1001);
    ASSERT_TRUE(upload(file));
    std::vector<Sent> header = ofType(PT_FILE_HEADER);
    ASSERT_EQ(header.size(), 1u);
    const auto& h = static_cast<const UdpPacketFileHeader&>(header[0].p());
    EXPECT_EQ(h.length, 1001);
    EXPECT_EQ(h.role, 1u);
    EXPECT_EQ(h.number, 0u);
    EXPECT_EQ(h.id % 2, 1u);
    // Pieces go out only after the header is acknowledged, or, as a later test shows, on a tick.
    ack(header[0]);
    std::vector<Sent> pieces = ofType(PT_FILE_BODY);
    ASSERT_EQ(pieces.size(), 3u);
    // 1001 bytes split into 460 + 460 + 81 at offsets 0, 460 and 920.
    const std::uint32_t lengths[] = {460, 460, 81}, offsets[] = {0, 460, 920};
    std::string rebuilt(1001, '?');
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(body(pieces[i]).number, static_cast<std::uint32_t>(i));
        EXPECT_EQ(body(pieces[i]).data.length, lengths[i]);
        EXPECT_EQ(body(pieces[i]).data.dstOffset, offsets[i]);
        EXPECT_EQ(body(pieces[i]).id, h.id);
        rebuilt.replace(offsets[i], lengths[i],
                        reinterpret_cast<const char*>(body(pieces[i]).data.data), lengths[i]);
    }
    EXPECT_EQ(rebuilt, file);
    // acked sums the bytes of distinct acknowledged pieces, in any order. Piece 1 gives 460, its
    // repeat adds nothing, piece 0 makes 920 and piece 2 makes 1001. Each step adds one progress
    // line, the last with a 2 in its fourth place.
    ack(pieces[1]);
    ack(pieces[1]);  // repeated: not counted again
    ack(pieces[0]);
    EXPECT_EQ(con->fileOutVar.acked, 920u);
    ack(pieces[2]);
    EXPECT_EQ(con->fileOutVar.acked, 1001u);
    EXPECT_EQ(con->fileOutVar.whole.data, nullptr)
        << "the copy is freed once everything is acknowledged";
    const std::string idText = std::to_string(h.id);
    EXPECT_EQ(link.listener.progress,
              (std::vector<std::string>{
                  "file 1 " + idText + " 1 0 1001", "file 1 " + idText + " 1 460 1001",
                  "file 1 " + idText + " 1 920 1001", "file 1 " + idText + " 2 1001 1001"}));
}

TEST_F(FileFixture, LengthLimitAndOddIds) {
    // One byte over the 500000 limit is refused and logged before anything goes on the wire;
    // exactly 500000 is accepted.
    std::string log = captured_log([&] { EXPECT_FALSE(upload(std::string(500001, 'x'))); });
    EXPECT_NE(log.find("FAILED to send 500001 bytes, because maxLen = 500000"), std::string::npos);
    EXPECT_TRUE(link.wire.take().empty());
    EXPECT_TRUE(upload(std::string(500000, 'x')));
    std::set<std::uint32_t> ids;
    // Each new upload takes an odd id, never 0. Headers share one running number, so the 201st
    // header has number 200.
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(upload("ab"));
        EXPECT_EQ(con->fileOutVar.id % 2, 1u);
        ids.insert(con->fileOutVar.id);
    }
    EXPECT_EQ(ids.count(0), 0u);
    // Headers keep counting up from file to file.
    std::vector<Sent> headers = ofType(PT_FILE_HEADER);
    ASSERT_EQ(headers.size(), 201u);
    EXPECT_EQ(headers.back().p().number, 200u);
}

TEST_F(FileFixture, BurstOfAHundredThenOnePerAcknowledgement) {
    ASSERT_TRUE(upload(std::string(500000, 'x')));
    std::vector<Sent> header = ofType(PT_FILE_HEADER);
    ack(header[0]);
    std::vector<Sent> burst = ofType(PT_FILE_BODY);
    // 500000 bytes make 1087 pieces of at most 460, but only 100 go out at first. Each later
    // acknowledgement releases one more, here piece 100.
    EXPECT_EQ(burst.size(), 100u);
    ack(burst[5]);
    std::vector<Sent> more = ofType(PT_FILE_BODY);
    ASSERT_EQ(more.size(), 1u);
    EXPECT_EQ(body(more[0]).number, 100u);
}

TEST_F(FileFixture, BurstStopsWhenItsTimeIsUp) {
    // At 10 ms per clock read, the burst runs out of time long before 100 pieces: 250 / 10 = 25
    // reads, plus one, gives the bound of 26.
    link.clock.autoStep = 10;  // every look at the clock takes 10 ms
    ASSERT_TRUE(upload(std::string(500000, 'x')));
    std::vector<Sent> header = ofType(PT_FILE_HEADER);
    ack(header[0]);
    const std::size_t n = ofType(PT_FILE_BODY).size();
    EXPECT_GE(n, 1u);
    EXPECT_LE(n, 26u) << "at most 250 ms of sending";
}

TEST_F(FileFixture, UnacknowledgedPiecesAreResentAfterTwoSeconds) {
    ASSERT_TRUE(upload(bytes_of(1001)));
    std::vector<Sent> header = ofType(PT_FILE_HEADER);
    // The header acknowledgement is lost: the next tick's chores send the pieces anyway.
    con->Tick(link.clock.now);
    std::vector<Sent> pieces = ofType(PT_FILE_BODY);
    ASSERT_EQ(pieces.size(), 3u);
    ack(pieces[0]);
    // 1999 ms on, nothing is due. At 2000 ms the unacknowledged header and pieces 1 and 2 are
    // resent, while the acknowledged piece 0 is not.
    link.clock.advance(1999);
    con->Tick(link.clock.now);
    EXPECT_TRUE(link.wire.take().empty());
    link.clock.advance(1);
    con->Tick(link.clock.now);
    std::vector<Sent> again = link.wire.take();
    std::vector<std::uint32_t> numbers;
    // Type and number are folded into one value per packet, so the resend can be compared as a
    // single list.
    for (const Sent& s : again) numbers.push_back(s.type() * 100 + s.p().number);
    // The header and the two unacknowledged pieces.
    EXPECT_EQ(numbers, (std::vector<std::uint32_t>{900, 1001, 1002}));
}

TEST_F(FileFixture, DownloadOutOfOrderWithRepeatsRebuildsTheText) {
    std::string file = bytes_of(1000);
    file += '\0';  // the sender sends the text with its terminating NUL
    announce(7, static_cast<std::int32_t>(file.size()), 0);
    EXPECT_EQ(ofType(PT_FILE_HEADER).size(), 1u) << "the header is acknowledged";
    const int order[] = {2, 0, 0, 1};
    // Offsets are n * 460, so piece 2 holds the last 81 bytes at 920. Arrival order 2, 0, 0, 1
    // gives progress 81, then 81 + 460 = 541; the repeat adds nothing, and piece 1 completes 1001.
    for (int n : order) piece(7, n, n * 460, file.substr(n * 460, 460));
    std::vector<Sent> acks = ofType(PT_FILE_BODY);
    ASSERT_EQ(acks.size(), 4u) << "every piece is acknowledged, repeated ones too";
    for (const Sent& s : acks) EXPECT_TRUE(s.p().IsAck());
    EXPECT_EQ(con->fileInVar.current, 1001u);
    // The listener gets the text without its terminating NUL.
    EXPECT_EQ(link.listener.take(), std::vector<std::string>{"subtitles " + file.substr(0, 1000)});
    EXPECT_EQ(link.listener.progress,
              (std::vector<std::string>{"file 1 7 0 0 1001", "file 1 7 1 81 1001",
                                        "file 1 7 1 541 1001", "file 1 7 2 1001 1001"}));
}

TEST_F(FileFixture, ReceiverRestartsAbortsAndRefuses) {
    announce(7, 1000, 0);
    piece(7, 0, 0, std::string(460, 'a'));
    EXPECT_EQ(con->fileInVar.current, 460u);
    // A new file replaces the unfinished one.
    announce(9, 500, 1);
    EXPECT_EQ(con->fileInVar.id, 9u);
    EXPECT_EQ(con->fileInVar.current, 0u);
    EXPECT_EQ(con->fileInVar.bodies.Store().size(), 0u);
    // A piece for the replaced id 7 is logged and dropped.
    std::string log = captured_log([&] { piece(7, 1, 460, "late"); });
    EXPECT_NE(log.find("NO IDEA what to do with this file body packet:"), std::string::npos) << log;
    // An abort is only taken for the current id, so id 8 is just logged.
    log = captured_log([&] { announce(8, 0, 2, PACKET_FLAG_ABORT); });
    EXPECT_NE(log.find("CANNOT ABORT file with id = 8. My fileId = 9"), std::string::npos) << log;
    // Pieces outside the announced length are not kept.
    log = captured_log([&] { piece(9, 0, 400, std::string(200, 'z')); });
    // 400 + 200 = 600 passes the 500 announced, so current stays 0.
    EXPECT_EQ(con->fileInVar.current, 0u);
    EXPECT_EQ(con->fileInVar.bodies.Store().size(), 0u);
    // Aborting the current file clears its id and reports progress with a 3 in the fourth place.
    announce(9, 0, 3, PACKET_FLAG_ABORT);
    EXPECT_EQ(con->fileInVar.id, 0u);
    EXPECT_EQ(link.listener.progress.back(), "file 1 0 3 0 0");
    // Another role is not taken.
    UdpPacketFileHeader other(11, 2, 10, 4);
    log = captured_log([&] { receive(other); });
    EXPECT_NE(log.find("I want file role 1 but received file role 2."), std::string::npos);
    // A file announced with 0 bytes never finishes.
    announce(13, 0, 5);
    EXPECT_TRUE(link.listener.take().empty());
}

// A header that announces a length the sender itself could never send is not taken: not
// acknowledged, nothing started, and a file under way goes on.
TEST_F(FileFixture, HeaderOutsideTheSendersLimitIsRefused) {
    // A file is put under way, id 5 of 10 bytes, and its piece acknowledgement is then drained
    // from the wire.
    announce(5, 10, 0);
    piece(5, 0, 0, "hello");
    ofType(PT_FILE_BODY);
    struct Case {
        std::int32_t length;
        bool taken;
    } cases[] = {
        {-1, false}, {-500000, false}, {500001, false}, {0x7FFFFFFF, false}, {500000, true}};
    // Each header gets a fresh number. Refused ones use id 7 and must leave file 5 with its total
    // of 10, while the accepted 500000 uses id 9 and ends the loop.
    std::uint32_t number = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string log =
            captured_log([&] { announce(c.taken ? 9 : 7, c.length, number++); });
        const std::vector<Sent> acks = ofType(PT_FILE_HEADER);
        EXPECT_EQ(acks.size(), c.taken ? 1u : 0u);
        const std::string line = "(ConVarFileIn::JustReceived) Refusing a file of " +
                                 std::to_string(c.length) + " bytes: a file has 0 to 500000 bytes.";
        EXPECT_EQ(log.find(line) != std::string::npos, !c.taken) << log;
        if (c.taken) break;
        EXPECT_EQ(con->fileInVar.id, 5u);
        EXPECT_EQ(con->fileInVar.total, 10u);
    }
    EXPECT_EQ(con->fileInVar.id, 9u);
    EXPECT_EQ(con->fileInVar.total, 500000u);
}

// The lengths of the pieces adding up is not enough: every byte must be covered. An overlap
// plus a gap is corruption; the file is never handed over.
TEST_F(FileFixture, OverlapPlusGapNeverCompletesTheFile) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::uint32_t, std::string>> pieces;  // offset, bytes
        int missing;                                                // 0: the file is complete
    } cases[] = {
        {"neighbours overlap, end missing", {{0, "abcdef"}, {4, "WXYZ"}}, 2},
        {"pieces apart in number overlap, middle missing",
         {{0, "ab"}, {6, "ghij"}, {2, "c"}, {7, "hij"}},
         3},
        {"out of order, no overlap", {{6, "ghij"}, {0, "abc"}, {3, "def"}}, 0},
    };
    std::uint32_t id = 31;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        link.listener.take();
        announce(id, 10, id);
        std::string log = captured_log([&] {
            std::uint32_t n = 0;
            for (const auto& p : c.pieces) piece(id, n++, p.first, p.second);
        });
        // current sums the piece lengths, so it reaches 10 in every case. In the first case 6 + 4
        // = 10, yet only bytes 0 to 7 are covered and 2 are missing. In the second, 2 + 4 + 1 + 3
        // = 10 covers 0 to 2 and 6 to 9, leaving 3 missing.
        EXPECT_EQ(con->fileInVar.current, 10u);
        std::vector<std::string> heard = link.listener.take();
        if (c.missing == 0) {
            EXPECT_EQ(heard, std::vector<std::string>{"subtitles abcdefghij"});
            EXPECT_EQ(log, "");
        } else {
            EXPECT_TRUE(heard.empty()) << heard[0];
            // The last progress line keeps a 1 in its fourth place, as while under way, and
            // RebuildText refuses to produce text.
            EXPECT_EQ(link.listener.progress.back().substr(0, 12),
                      "file 1 " + std::to_string(id) + " 1 ");
            std::string text;
            EXPECT_FALSE(con->fileInVar.RebuildText(text));
            EXPECT_NE(log.find("PROBLEM! This packet overlaps previous packets! FILE CORRUPTION is "
                               "likely!\npkt #: "),
                      std::string::npos)
                << log;
            EXPECT_NE(log.find("FILE CORRUPTION! The pieces of file id = " + std::to_string(id) +
                               " add up to 10 bytes but leave " + std::to_string(c.missing) +
                               " of them missing"),
                      std::string::npos)
                << log;
        }
        ++id;
    }
}

TEST_F(FileFixture, PiecesWithoutBytesAreAcknowledgedButNotKept) {
    announce(51, 5, 0);
    piece(51, 0, 0, "abcde");
    EXPECT_EQ(link.listener.take(), std::vector<std::string>{"subtitles abcde"});
    ofType(PT_FILE_BODY);
    // 500 empty pieces arrive at offsets 0 to 4 after the file is complete. Each is acknowledged,
    // none is stored beside the one real piece, and the finished text is not handed over again.
    for (std::uint32_t n = 1; n <= 500; ++n) piece(51, n, n % 5, "");
    EXPECT_EQ(ofType(PT_FILE_BODY).size(), 500u) << "each acknowledged";
    EXPECT_EQ(con->fileInVar.bodies.Store().size(), 1u);
    EXPECT_TRUE(link.listener.take().empty()) << "the finished file is not handed over again";
}

TEST_F(FileFixture, UploadWithoutACopyOfTheFileSendsNothing) {
    ASSERT_TRUE(upload("first"));
    const std::uint32_t earlier = con->fileOutVar.id;
    link.wire.take();
    // Swaps the global allocator for one that always fails and restores it on scope exit, so later
    // tests allocate normally.
    struct NoMemory {
        NoMemory() : saved(NetChunk::allocate) {
            NetChunk::allocate = [](std::uint32_t) -> std::uint8_t* { return nullptr; };
        }
        ~NoMemory() { NetChunk::allocate = saved; }
        std::uint8_t* (*saved)(std::uint32_t);
    };
    std::string log;
    {
        NoMemory failing;
        log = captured_log([&] { EXPECT_FALSE(upload(bytes_of(1001))); });
        // The tick runs while allocation still fails, and it still sends no header for the refused
        // file.
        con->Tick(link.clock.now);
    }
    EXPECT_NE(log.find("(NetChunk::CopyData) FAILED to allocate 1001 bytes for a NetChunk!"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("(ConVarFileOut::SendData) FAILED to send 1001 bytes: no copy of them could "
                       "be made."),
              std::string::npos)
        << log;
    EXPECT_TRUE(ofType(PT_FILE_HEADER).empty()) << "no header for a file that cannot follow";
    // The earlier transfer goes on as it was.
    EXPECT_EQ(con->fileOutVar.id, earlier);
    EXPECT_EQ(con->fileOutVar.total, 5u);
}

TEST_F(FileFixture, ServerAbortResetsTheSender) {
    ASSERT_TRUE(upload(bytes_of(100)));
    const std::uint32_t id = con->fileOutVar.id;
    link.wire.take();
    // An abort header carrying the sender's own id resets the sender. Its id becomes 0, its copy
    // is freed, abort progress is reported, and the abort header itself is acknowledged.
    announce(id, 100, 0, PACKET_FLAG_ABORT);
    EXPECT_EQ(con->fileOutVar.id, 0u);
    EXPECT_EQ(con->fileOutVar.whole.data, nullptr);
    EXPECT_EQ(link.listener.progress.back(), "file 1 0 3 0 0");
    std::vector<Sent> acks = ofType(PT_FILE_HEADER);
    ASSERT_EQ(acks.size(), 1u);
    EXPECT_TRUE(acks[0].p().IsAck());
    con->Tick(link.clock.now);
    EXPECT_TRUE(ofType(PT_FILE_BODY).empty()) << "nothing more of that file goes out";
}

TEST_F(FileFixture, HostilePiecesNeverCrash) {
    announce(21, 1000, 0);
    captured_log([&] {
        for (std::uint32_t i = 0; i < 3000; ++i) {
            // Offsets (i * 7919) % 1200 scatter over 0 to 1199, past the 1000 announced. A third
            // of the pieces carry id 22, lengths run up to 460, and every hundredth step
            // re-announces with length i * 13 and sometimes id 22. Only the bound current <= total
            // is checked.
            const std::uint32_t offset = (i * 7919u) % 1200;
            piece(i % 3 ? 21 : 22, i, offset, std::string(i % 461, static_cast<char>(i)));
            if (i % 100 == 0) announce(21 + (i % 7 == 0), static_cast<std::int32_t>(i * 13), i);
        }
    });
    EXPECT_LE(con->fileInVar.current, con->fileInVar.total);
}

// The placeholders only log, each under its own class's label, and answer neutrally.
TEST(FileVarPlaceholders, LogUnderTheirOwnClass) {
    // Local subclasses build each end with a null connection, so the placeholder methods can be
    // called through the common base.
    struct In : ConVarFileIn {
        In() : ConVarFileIn(nullptr, FILE_ROLE_SUBTITLES, 1000) {}
    } in;
    struct Out : ConVarFileOut {
        Out() : ConVarFileOut(nullptr) {}
    } out;
    struct Case {
        ConVarFileEnd* var;
        const char* owner;
    } cases[] = {{&in, "ConVarFileIn"}, {&out, "ConVarFileOut"}};
    for (const Case& c : cases) {
        NetTime last;
        std::uint32_t number = 0;
        const std::string log = captured_log([&] {
            last = c.var->GetLastResponseTime();
            number = c.var->GetLastNumSent();
            c.var->FileStarted();
            c.var->FileProgressed();
            c.var->FileFinished();
            c.var->FileAborted();
        });
        EXPECT_TRUE(last.is_not_a_date_time()) << c.owner;
        EXPECT_EQ(number, PACKET_NO_NUMBER) << c.owner;
        for (const char* method : {"GetLastResponseTime", "GetLastNumSent", "FileStarted",
                                   "FileProgressed", "FileFinished", "FileAborted"}) {
            const std::string line =
                std::string("(") + c.owner + "::" + method + ") UNIMPLEMENTED!";
            EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
        }
    }
}

}  // namespace
