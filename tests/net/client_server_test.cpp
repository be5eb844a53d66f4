// Two clients with their real threads and sockets against the stand-in server on the
// loopback: login, permission bits, a relayed Show and player state, a graceful farewell.
// Every wait is bounded.
#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>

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

}  // namespace
