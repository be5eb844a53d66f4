// Network controllers with their real client nodes against the stand-in server on the
// loopback: a driver's show reaches two followers (one after its delay), "Panic!", an
// uploaded document, a follower that cannot drive, a server restart that both sides come back
// from by themselves, and a password that never reaches the log. Every wait is bounded.
#include <gtest/gtest.h>

#include "model/subtitle_doc.h"
#include "net/node_con.h"
#include "net_fakes.h"
#include "support/stand_in_server.h"

namespace {

struct Venue {
    explicit Venue(const char* name_) : rig(NetRig::Live{}), name(name_) {}
    void connect(const StandInServer& server, const std::string& user, const std::string& pw) {
        rig.net->Connect("#127.0.0.1:" + std::to_string(server.port()), user, pw, name);
    }
    bool connected() { return rig.net->GetState() == CON_CONNECTED; }
    NetRig rig;
    std::string name;
};

bool pump_all(std::vector<Venue*> venues, const std::function<bool()>& done, int ms = 5000) {
    // Each venue's GUI thread is the test's: they are pumped in turn.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        for (Venue* v : venues) v->rig.pump([] { return true; }, 0);
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

const std::vector<StandInServer::Account> accounts = {
    {"driver", "d-secret-pw", 0xF}, {"follower", "f-secret-pw", 0x8}, {"viewer", "v-pw", 0x0}};

TEST(NetHeartLoopback, TheDriversShowReachesEveryFollowerAndTheDelayHoldsItBack) {
    StandInServer server(accounts);
    Venue driver("Hall"), follower("Foyer"), late("Balcony");
    driver.rig.host.protocol = 2;
    testing::internal::CaptureStderr();
    driver.connect(server, "driver", "d-secret-pw");
    follower.connect(server, "follower", "f-secret-pw");
    late.connect(server, "viewer", "v-pw");
    late.rig.net->SetDelay(2000);
    std::vector<Venue*> all{&driver, &follower, &late};
    ASSERT_TRUE(pump_all(all, [&] {
        return driver.connected() && follower.connected() && late.connected() &&
               driver.rig.net->GetPerms() == 0xF && follower.rig.net->GetPerms() == 0x8;
    }));

    driver.rig.net->SendSubtitle("Hello, hall", 3);
    const auto sent = std::chrono::steady_clock::now();
    ASSERT_TRUE(pump_all(all, [&] { return follower.rig.log.count("show_at 3 Hello, hall"); }));
    EXPECT_EQ(late.rig.log.count("show_at 3 Hello, hall"), 0);
    ASSERT_TRUE(pump_all(all, [&] { return late.rig.log.count("show_at 3 Hello, hall"); }));
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - sent);
    EXPECT_GE(waited.count(), 1900);  // measured from the send, not from the arrival
    EXPECT_LE(waited.count(), 3500);

    // The follower may not drive: what it shows goes nowhere.
    follower.rig.net->SendSubtitle("Mine", 9);
    driver.rig.net->SendSubtitle("Next", 4);
    ASSERT_TRUE(pump_all(all, [&] { return follower.rig.log.count("show_at 4 Next"); }));
    EXPECT_EQ(driver.rig.log.count("show_at 9 Mine"), 0);
    EXPECT_EQ(late.rig.log.count("show_at 9 Mine"), 0);

    // "Panic!" at the follower shows the last received subtitle again.
    follower.rig.log.take();
    follower.rig.net->ClickedPanic();
    EXPECT_EQ(follower.rig.log.count("show_at 4 Next"), 1);

    // A document opened at the driver reaches the others.
    SubtitleDoc doc;
    ParseOptions options;
    ASSERT_GT(doc.set_from_utf8("First line\n\nSecond line\n", "show.txt", options), 0);
    ASSERT_TRUE(driver.rig.net->UploadSubtitles(&doc));
    ASSERT_TRUE(pump_all(all, [&] {
        for (const std::string& l : follower.rig.log.lines)
            if (l.rfind("load downloaded_subtitles First line", 0) == 0) return true;
        return false;
    }));

    driver.rig.net->Disconnect(false);
    const bool left = pump_all(all, [&] { return driver.rig.net->GetState() == CON_DISCONNECTED; });
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(left) << log;
    EXPECT_EQ(log.find("secret-pw"), std::string::npos) << log;
}

TEST(NetHeartLoopback, AfterTheServerRestartsBothSidesComeBackAndTheShowGoesOn) {
    StandInServer server(accounts);
    Venue driver("Hall"), follower("Foyer");
    std::vector<Venue*> both{&driver, &follower};
    driver.connect(server, "driver", "d-secret-pw");
    follower.connect(server, "viewer", "v-pw");
    ASSERT_TRUE(pump_all(both, [&] {
        return driver.connected() && follower.connected() && follower.rig.net->GetPerms() == 0;
    }));
    driver.rig.net->SendSubtitle("Before", 1);
    ASSERT_TRUE(pump_all(both, [&] { return follower.rig.log.count("show_at 1 Before"); }));

    server.stop();
    ASSERT_TRUE(server.start());
    // Whatever either sends now is answered with a farewell; each logs in again by itself.
    driver.rig.net->SendSubtitle("During", 2);
    ASSERT_TRUE(pump_all(
        both,
        [&] {
            return server.loggedIn() == 2 && driver.connected() && follower.connected() &&
                   follower.rig.net->GetPerms() == 0 && driver.rig.net->GetPerms() == 0xF;
        },
        20000));
    driver.rig.net->SendSubtitle("After", 3);
    EXPECT_TRUE(pump_all(both, [&] { return follower.rig.log.count("show_at 3 After"); }));
}

TEST(NetHeartLoopback, AWrongPasswordNeverConnectsAndIsNeverLogged) {
    StandInServer server(accounts);
    Venue v("Hall");
    testing::internal::CaptureStderr();
    v.connect(server, "driver", "wrong-secret-typed");
    v.rig.pump([&] { return server.received(PT_HI) >= 2; }, 3000);
    v.rig.net->Disconnect(true);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_GE(server.received(PT_HI), 2);
    EXPECT_EQ(v.rig.net->GetState(), CON_DISCONNECTED);
    EXPECT_EQ(log.find("wrong-secret-typed"), std::string::npos) << log;
}

}  // namespace
