// Two clients with their real threads and sockets against the stand-in server on the
// loopback: login, permission bits, a relayed Show and player state, a graceful farewell, a
// stranger's flood of refused datagrams. Every wait is bounded.
#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <regex>

#include "net/lumo_client.h"
#include "node_test_util.h"
#include "support/stand_in_server.h"

namespace {

struct Operator {
    explicit Operator(const std::string& venue) : client(io, venue) { client.listener = &heard; }
    ~Operator() { client.Stop(); }
    bool connect(unsigned short port, const std::string& user, const std::string& password) {
        client.loginUser = user;
        client.loginPassword = password;
        client.Start();
        return client.resolver.ResolveToUdp("127.0.0.1:" + std::to_string(port),
                                            &LumoClient::OnServerResolved, &client);
    }
    boost::asio::io_context io;
    RecordingEmitter heard;
    LumoClient client;
};

TEST(ClientServer, DriverShowIsRelayedToTheViewer) {
    StandInServer server({{"driver", "d-pw", 0xF}, {"viewer", "v-pw", 0x0}});
    Operator driver("Hall"), viewer("Foyer");
    ASSERT_TRUE(driver.connect(server.port(), "{2}driver", "d-pw"));
    ASSERT_TRUE(viewer.connect(server.port(), "viewer", "v-pw"));
    ASSERT_TRUE(driver.heard.wait_for("state 2"));
    ASSERT_TRUE(viewer.heard.wait_for("state 2"));
    ASSERT_TRUE(driver.heard.wait_for("perms 15"));
    ASSERT_TRUE(viewer.heard.wait_for("perms 0"));

    ASSERT_TRUE(driver.client.SendShow(3, "Hello, hall"));
    EXPECT_TRUE(viewer.heard.wait_for("show 3 Hello, hall"));
    PlayerState state(1.5, 0, 1.0);
    state.stamp = utc_now();
    state.playing = true;
    state.shown = 3;
    state.cursor = 4;
    ASSERT_TRUE(driver.client.SendPlayerState(state));
    EXPECT_TRUE(viewer.heard.wait_for("play 3 4 playing"));

    ASSERT_TRUE(driver.client.Disconnect());
    EXPECT_TRUE(driver.heard.wait_for("state 3"));
    EXPECT_TRUE(driver.heard.wait_for("state 0"));
    EXPECT_EQ(driver.client.CurrentState(), CON_DISCONNECTED);
    for (int i = 0; i < 100 && server.loggedIn() != 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(server.loggedIn(), 1);
}

TEST(ClientServer, ABadPasswordNeverConnects) {
    StandInServer server({{"viewer", "v-pw", 0x0}});
    Operator op("Hall");
    ASSERT_TRUE(op.connect(server.port(), "viewer", "wrong"));
    ASSERT_TRUE(op.heard.wait_for("state 1"));
    // The Hi is resent every second and never answered.
    for (int i = 0; i < 200 && server.received(PT_HI) < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GE(server.received(PT_HI), 2);
    EXPECT_EQ(op.client.CurrentState(), CON_CONNECTING);
    const std::vector<std::string> heard = op.heard.all();
    EXPECT_EQ(heard, std::vector<std::string>{"state 1"});
}

TEST(ClientServer, SubtitleFilesUpAndDown) {
    StandInServer server({{"driver", "d-pw", 0xF}});
    Operator op("Hall");
    ASSERT_TRUE(op.connect(server.port(), "driver", "d-pw"));
    ASSERT_TRUE(op.heard.wait_for("state 2"));
    std::string text;
    for (int i = 1; i <= 300; ++i)
        text += std::to_string(i) + "\nSubtitle number " + std::to_string(i) + "\n\n";
    ASSERT_GT(text.size(), 460u * 10);
    ASSERT_TRUE(op.client.SendSubtitles(text));
    for (int i = 0; i < 300 && server.uploaded().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(server.uploaded(), text + '\0');

    server.sendFileToAll("1\nfrom the server\n" + std::string(1, '\0'));
    EXPECT_TRUE(op.heard.wait_for("subtitles 1\nfrom the server\n"));
}

// A stranger floods a logged-in client's port with datagrams that are all refused. Each kind
// of refusal is still logged, its first line with its own text, but only a few lines a second
// and then how many were left out; the client stays connected and takes none of them.
TEST(ClientServer, AStrangersFloodIsRefusedInAFewLogLines) {
    StandInServer server({{"driver", "d-pw", 0xF}});
    Operator op("Hall");
    ASSERT_TRUE(op.connect(server.port(), "driver", "d-pw"));
    ASSERT_TRUE(op.heard.wait_for("state 2"));
    ASSERT_TRUE(op.heard.wait_for("perms 15"));

    boost::asio::io_context io;
    UdpSocket stranger(io, UdpEndpoint(boost::asio::ip::address_v4::loopback(), 0));
    const UdpEndpoint client = loopback(op.client.LocalPort());

    UdpPacketPerms perms(1, 15);
    UdpPacketHi hi(1, "", "", "");
    UdpPacketShow show(1, 3, "not yours");
    Bytes shortHi = datagram_of(hi);
    shortHi.pop_back();
    const std::string noUser = "This packet cannot come from a connection (Con: id=2,<no user>";
    struct Flood {
        const char* name;
        Bytes datagram;
        std::string firstLine;  // label and text of the first line it gives
        std::string alsoIn;     // and what else that line holds ("" for nothing)
    } floods[] = {
        {"all zero", repeat(0, 20), "(PacketReader::Read) CANNOT READ packet type = 0!\n", ""},
        {"Perms of 25 bytes", datagram_of(perms) + bytes({0}),
         "(PacketReader::Read) Bad packet size for type 7: 25 instead of 24.\n", ""},
        {"Hi of 22 bytes", shortHi,
         "(PacketReader::Read) Bad packet size for type 1: It's 22 but should be at least 23.\n",
         ""},
        {"stranger's Show", datagram_of(show),
         "(GenConVar<class OTOPQueue<class UdpPacketShow> >::Receive) " + noUser,
         ") without a user! " + PacketToString(show, ",") + "\n"},
    };

    const int copies = 5000;
    testing::internal::CaptureStderr();
    for (int i = 0; i < copies; ++i) {
        for (const Flood& f : floods) {
            boost::system::error_code ec;
            stranger.send_to(boost::asio::buffer(f.datagram), client, 0, ec);
        }
    }
    // The server's file comes in behind the flood: once it is heard, the flood has been read.
    server.sendFileToAll("1\nbehind the flood\n" + std::string(1, '\0'));
    const bool heardFile = op.heard.wait_for("subtitles 1\nbehind the flood\n", 10000);
    // The count of what was left out follows within the next second's timer tick.
    std::this_thread::sleep_for(std::chrono::milliseconds(1600));
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(heardFile);

    int lines = 0;
    for (char c : log) lines += c == '\n';
    EXPECT_LE(lines, 200) << "for " << 4 * copies << " datagrams";
    for (const Flood& f : floods) {
        SCOPED_TRACE(f.name);
        const std::size_t first = log.find(f.firstLine);
        ASSERT_NE(first, std::string::npos) << log.substr(0, 2000);
        EXPECT_EQ(log.rfind("N: ", first), log.rfind('\n', first) + 1) << "a line of its own";
        if (!f.alsoIn.empty()) {
            EXPECT_EQ(log.find(f.alsoIn, first), log.find('\n', first) + 1 - f.alsoIn.size())
                << log.substr(first, 2000);
        }
    }
    const std::regex leftOut(
        "\nN: [-0-9 :]+ \\((PacketReader::Read|GenConVar<class OTOPQueue<class UdpPacketShow> "
        ">::Receive)\\) \\([0-9]+ more such lines left out\\)\n");
    EXPECT_TRUE(std::regex_search(log, leftOut)) << log.substr(0, 4000);

    EXPECT_EQ(op.client.CurrentState(), CON_CONNECTED);
    for (const std::string& l : op.heard.all()) EXPECT_EQ(l.find("show"), std::string::npos) << l;
    ASSERT_TRUE(op.client.SendShow(4, "Still here"));
    for (int i = 0; i < 300 && server.received(PT_SHOW) < 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GE(server.received(PT_SHOW), 1);
}

}  // namespace
