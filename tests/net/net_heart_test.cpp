// The network controller's logic against fakes: the server text's roads, the login prefix,
// the send-once rule, "Panic!", the delayed display, reconnection, and reports that arrive
// late from a node or tunnel owner that is gone. No display, no socket, no sleeping.
#include <gtest/gtest.h>

#include "model/subtitle_doc.h"
#include "net/node_con.h"
#include "net_fakes.h"

namespace {

// Log lines as the rig records them; take() returns what has gathered so far and empties the log,
// so each check sees only what happened since the last take.
typedef std::vector<std::string> Lines;

// A leading ':' picks the tunnel road, '+' splits address from proxy, and each part is trimmed of
// spaces and tabs. A leading '#' gives a direct road with the rest kept as written, so "#:odd" is
// the direct address ":odd" and not a tunnel. Empty text gives an empty direct road.
TEST(NetHeartServerText, RoadsAndTrimming) {
    struct Case {
        const char* server;
        bool tunnel;
        const char* address;
        const char* proxy;
    } cases[] = {
        {":web.example+proxy.example:3128", true, "web.example", "proxy.example:3128"},
        {": web.example + proxy.example ", true, "web.example", "proxy.example"},
        {":web.example", true, "web.example", ""},
        {"#127.0.0.1:9000", false, "127.0.0.1:9000", ""},
        {"server.example+proxy.example", false, "server.example", "proxy.example"},
        {"  server.example:77 \t", false, "server.example:77", ""},
        {"#:odd", false, ":odd", ""},
        {"", false, "", ""},
    };
    // The server text is streamed with each failure so the failing case can be told apart.
    for (const Case& c : cases) {
        const ServerRoad road = ParseServerText(c.server);
        EXPECT_EQ(road.tunnel, c.tunnel) << c.server;
        EXPECT_EQ(road.address, c.address) << c.server;
        EXPECT_EQ(road.proxy, c.proxy) << c.server;
    }
}

TEST(NetHeartConnect, DirectAndTunnelRoadsWithTheLoginPrefix) {
    struct Case {
        const char* server;
        int protocol;
        Lines made;
    } cases[] = {
        {"#127.0.0.1:9000", 2, {"node0 login Hall {2}desk pw", "node0 connect 127.0.0.1:9000"}},
        {"127.0.0.1 + proxy:1", 1, {"node0 login Hall desk pw", "node0 connect 127.0.0.1"}},
        {":web.example+proxy:3128",
         2,
         {"tunnel0 login {2}desk pw Hall", "tunnel0 start web.example via proxy:3128"}},
    };
    // A fresh rig per case, so the first node or tunnel made is always number 0.
    for (const Case& c : cases) {
        NetRig rig;
        rig.host.protocol = c.protocol;
        rig.net->Connect(c.server, "desk", "pw", "Hall");
        EXPECT_EQ(rig.log.take(), c.made) << c.server;
        EXPECT_EQ(rig.net->GetState(), CON_CONNECTING) << c.server;
        // The reconnection repeats the operator's texts, the user without the prefix.
        EXPECT_EQ(rig.net->Reconnection().server, c.server);
        EXPECT_EQ(rig.net->Reconnection().user, "desk");
    }
}

// Each case breaks one step: making the node, making the tunnel, or starting it. The message
// starts with '~', and no reconnection is left pending.
TEST(NetHeartConnect, FailuresEndDisconnectedWithTheirMessageAndNoReconnection) {
    struct Case {
        const char* server;
        bool makeNode, makeTunnel, startTunnel;
        const char* message;
    } cases[] = {
        {"127.0.0.1", false, true, true, "~Failed to create network node :(\n"},
        {":web.example", true, false, true, "~Failed to create web tunnel :(\n"},
        {":web.example", true, true, false, "~Web tunnel failed to start :(\n"},
    };
    for (const Case& c : cases) {
        NetRig rig;
        rig.online(15);  // an established connection enables reconnection
        // In the first case the road is direct, so the tunnel flags play no part and only node
        // creation fails.
        rig.nodes.makeWorks = c.makeNode;
        rig.tunnels.makeWorks = c.makeTunnel;
        rig.tunnels.startWorks = c.startTunnel;
        rig.net->Connect(c.server, "desk", "pw", "Hall");
        // Runs any posted work, so the checks see the state after the failure has been fully
        // applied.
        rig.poster.run();
        EXPECT_EQ(rig.net->GetState(), CON_DISCONNECTED) << c.server;
        EXPECT_EQ(rig.net->GetPerms(), PERMS_OFFLINE);
        ASSERT_NE(rig.host.message, nullptr);
        EXPECT_STREQ(rig.host.message, c.message);
        EXPECT_FALSE(rig.net->ReconnectPending()) << c.server;
    }
}

// The attempt ends at once inside Connect: no posted work needs to run before the state reads
// disconnected.
TEST(NetHeartConnect, AnAddressThatCannotBeResolvedEndsTheAttempt) {
    NetRig rig;
    rig.nodes.connectWorks = false;
    rig.net->Connect("no:such:address", "desk", "pw", "Hall");
    EXPECT_EQ(rig.net->GetState(), CON_DISCONNECTED);
    EXPECT_FALSE(rig.net->ReconnectPending());  // never connected: nothing to come back to
}

// Each step: "show N text" through SendSubtitle, "connect" for a fresh connection, "perms B".
TEST(NetHeartSend, OnceForEveryChangeWhileConnectedAndDriving) {
    // Perms for the session, the (number, text) pairs passed to SendSubtitle in order, and how
    // many "node0 show" lines must result.
    struct Case {
        const char* name;
        std::uint32_t perms;
        std::vector<std::pair<int, std::string>> shows;
        int sent;
    } cases[] = {
        {"same pair twice", 15, {{3, "a"}, {3, "a"}}, 1},
        {"blank twice", 15, {{-2, ""}, {-2, ""}}, 1},
        {"same number, new text", 15, {{3, "a"}, {3, "b"}}, 2},
        {"back and forth", 15, {{3, "a"}, {4, "b"}, {3, "a"}}, 3},
        {"without the driving bit", 0x8, {{3, "a"}, {4, "b"}}, 0},
    };
    // "back and forth" sends 3 because each pair is compared only with the last one sent, not with
    // every earlier one. 0x8 lacks the driving bit, so nothing goes out.
    for (const Case& c : cases) {
        NetRig rig;
        rig.online(c.perms);
        for (const auto& s : c.shows) rig.net->SendSubtitle(s.second, s.first);
        int sent = 0;
        // rfind at position 0 tests for a prefix, so every show line counts whatever its number
        // and text.
        for (const std::string& l : rig.log.lines) sent += l.rfind("node0 show", 0) == 0;
        EXPECT_EQ(sent, c.sent) << c.name;
    }
}

TEST(NetHeartSend, NothingGoesOutUnlessConnectedAndANewConnectionSendsAgain) {
    NetRig rig;
    rig.net->SendSubtitle("a", 3);  // never connected
    rig.net->Connect("127.0.0.1", "desk", "pw", "Hall");
    rig.net->SendSubtitle("a", 3);  // connecting
    // A player state sent while connecting counts for nothing either; the show check below still
    // finds no line.
    rig.net->SendPlayerState(PlayerState());
    EXPECT_EQ(rig.log.count("node0 show 3 a"), 0);
    // The node reports connected (2); the report is posted and takes effect only when the poster
    // runs.
    rig.nodes.last().ConnectionStateChanged(2);
    rig.poster.run();
    // Before this, the same pair was tried only while not connected; unsent tries are not
    // remembered, so it goes out now. The second identical call is dropped.
    rig.net->SendSubtitle("a", 3);
    rig.net->SendSubtitle("a", 3);
    EXPECT_EQ(rig.log.count("node0 show 3 a"), 1);
    // Every player state goes out; there is no change test.
    PlayerState s;
    s.shown = 4;
    rig.net->SendPlayerState(s);
    rig.net->SendPlayerState(s);
    EXPECT_EQ(rig.log.count("node0 play 4"), 2);

    // A forced disconnect and a new session make node1. The send memory starts empty again, so the
    // same pair goes out once more.
    rig.net->Disconnect(true);
    rig.online(15);
    rig.net->SendSubtitle("a", 3);
    EXPECT_EQ(rig.log.count("node1 show 3 a"), 1);
}

TEST(NetHeartSend, UploadNeedsTheFilesBitAndForgetsTheRemoteItems) {
    SubtitleDoc doc;
    ParseOptions options;
    ASSERT_GT(doc.set_from_utf8("One\n\nTwo\n", "two.txt", options), 0);
    SubtitleDoc empty;

    // PERM_DRIVE alone lacks the files bit: the upload is refused before anything is sent.
    NetRig follower;
    follower.online(PERM_DRIVE);
    EXPECT_FALSE(follower.net->UploadSubtitles(&doc));
    EXPECT_TRUE(follower.log.lines.empty());

    NetRig rig;
    rig.online(0x8);
    // A remote subtitle is received first, so there is something Panic could replay later.
    rig.nodes.last().ShowRemoteSubtitle(5, "five");
    rig.poster.run();
    rig.log.take();
    // An empty document and a null pointer are both refused, and neither sends anything.
    EXPECT_FALSE(rig.net->UploadSubtitles(&empty));
    EXPECT_FALSE(rig.net->UploadSubtitles(nullptr));
    EXPECT_TRUE(rig.log.lines.empty());
    EXPECT_TRUE(rig.net->UploadSubtitles(&doc));
    ASSERT_EQ(rig.log.lines.size(), 1u);
    // The whole upload goes out as one "subtitles" message, starting with the document's first
    // line.
    EXPECT_EQ(rig.log.lines[0].rfind("node0 subtitles One", 0), 0u);
    rig.log.take();
    rig.net->ClickedPanic();  // nothing remembered any more
    EXPECT_TRUE(rig.log.lines.empty());
}

// A follower shows a remote subtitle only once the posted report runs, and Panic replays it
// locally without sending. A driver does not show what it receives but remembers it. Its first
// Panic shows it and sends it as its own, and the second finds that pair already sent.
TEST(NetHeartReceive, FollowerShowsDriverIgnoresButPanicTakesOver) {
    NetRig follower;
    follower.online(0x8);
    follower.nodes.last().ShowRemoteSubtitle(7, "seven");
    EXPECT_TRUE(follower.log.lines.empty());  // posted, not yet run
    follower.poster.run();
    EXPECT_EQ(follower.log.take(), Lines{"show_at 7 seven"});
    follower.net->ClickedPanic();
    EXPECT_EQ(follower.log.take(), Lines{"show_at 7 seven"});  // sends nothing

    NetRig driver;
    driver.online(15);
    driver.nodes.last().ShowRemoteSubtitle(7, "seven");
    driver.poster.run();
    EXPECT_TRUE(driver.log.lines.empty());
    driver.net->ClickedPanic();
    EXPECT_EQ(driver.log.take(), (Lines{"show_at 7 seven", "node0 show 7 seven"}));
    // The same subtitle was the last sent: a second "Panic!" shows it and sends nothing.
    driver.net->ClickedPanic();
    EXPECT_EQ(driver.log.take(), Lines{"show_at 7 seven"});
}

// With nothing received, Panic does nothing at all. After "5 five" and a hide (-2), Panic does not
// replay the hide: it puts the cursor at the subtitle after the last numbered one, 5 + 1 = 6, and
// hides.
TEST(NetHeartReceive, PanicAfterAHidePutsTheCursorBehindTheLastNumberedSubtitle) {
    NetRig rig;
    rig.online(0);
    rig.net->ClickedPanic();  // nothing received yet
    rig.nodes.last().ShowRemoteSubtitle(5, "five");
    rig.nodes.last().ShowRemoteSubtitle(-2, "");
    rig.poster.run();
    EXPECT_EQ(rig.log.take(), (Lines{"show_at 5 five", "show_at -2 "}));
    rig.net->ClickedPanic();
    EXPECT_EQ(rig.log.take(), Lines{"set_cursor 6 hide"});
}

// With a 2500 ms delay the remote subtitle is held, but the player state is passed on at once with
// the delay in seconds (2.5). The player applies that delay itself. Panic then replays the state,
// not the subtitle. A driver ignores remote player states.
TEST(NetHeartReceive, PlayerStatesAreAppliedWithTheDelayAndRememberedForPanic) {
    NetRig rig;
    rig.online(0);
    rig.net->SetDelay(2500);
    PlayerState s;
    s.shown = 3;
    s.cursor = 4;
    rig.nodes.last().ShowRemoteSubtitle(2, "two");
    rig.nodes.last().SetRemotePlayerState(s);
    rig.poster.run();
    // The subtitle waits for its delay; the state goes to the player, which delays it itself.
    EXPECT_EQ(rig.log.take(), Lines{"apply_state 3 4 2.5"});
    // 3000 ms is past the 2500 ms delay, so the held subtitle is shown at a poll in between.
    rig.timers.advance(3000);
    EXPECT_EQ(rig.log.take(), Lines{"show_at 2 two"});
    rig.net->ClickedPanic();
    EXPECT_EQ(rig.log.take(), Lines{"apply_state 3 4 2.5"});

    NetRig driver;
    driver.online(15);
    driver.nodes.last().SetRemotePlayerState(s);
    driver.poster.run();
    EXPECT_TRUE(driver.log.lines.empty());
}

// A Perms report changes GetPerms and refreshes the controls; host.controls counts those
// refreshes. Reports run in arrival order, and a received file is loaded as "downloaded_subtitles"
// with its text unchanged.
TEST(NetHeartReceive, FilesReplaceTheDocumentAndPermsReachTheControls) {
    NetRig rig;
    rig.online(15);
    const int before = rig.host.controls;
    rig.nodes.last().SetPerms(0x8);
    rig.nodes.last().ShowRemoteSubtitle(1, "one");
    rig.nodes.last().SetSubtitles("1\nfrom far\n");
    rig.poster.run();
    EXPECT_EQ(rig.net->GetPerms(), 0x8u);
    EXPECT_GT(rig.host.controls, before);
    EXPECT_EQ(rig.log.take(), (Lines{"show_at 1 one", "load downloaded_subtitles 1\nfrom far\n"}));
    rig.net->ClickedPanic();  // the file made the remembered subtitle stale
    EXPECT_TRUE(rig.log.lines.empty());
}

// Nothing shows at 1999 ms. By 2100 ms it has shown at a poll firing no sooner than 2000 ms after
// arrival. With the queue empty, the poll timer is no longer scheduled.
TEST(NetHeartDelay, ShownNoSoonerThanTheDelayAtTheFirstPollAfterIt) {
    NetRig rig;
    rig.online(0);
    rig.net->SetDelay(2000);
    const std::int64_t arrived = rig.timers.nowMs;
    rig.nodes.last().ShowRemoteSubtitle(4, "four");
    rig.poster.run();
    rig.timers.advance(1999);
    EXPECT_TRUE(rig.log.lines.empty());
    rig.timers.advance(101);
    EXPECT_EQ(rig.log.take(), Lines{"show_at 4 four"});
    EXPECT_GE(rig.timers.firing - arrived, 2000);
    EXPECT_FALSE(rig.net->HeldSubtitles());
    EXPECT_EQ(rig.timers.count(&SubScheduler::pollTimeout), 0u);  // the poll stopped
}

// Three arrive 10 ms apart under a 1500 ms delay. Each shows no sooner than 1500 + 10·i ms after
// the start, in arrival order. Polls come every 100 ms and release at most one subtitle each, so
// the three are shown exactly 100 ms apart.
TEST(NetHeartDelay, OnePerPollInArrivalOrderAndADelayChangeAppliesToWhatWaits) {
    NetRig rig;
    rig.online(0);
    rig.net->SetDelay(1500);
    const std::int64_t start = rig.timers.nowMs;
    std::vector<std::pair<std::int64_t, std::string>> seen;
    for (int i = 0; i < 3; ++i) {
        rig.nodes.last().ShowRemoteSubtitle(i, "s" + std::to_string(i));
        rig.poster.run();
        rig.timers.advance(10);
    }
    for (int i = 0; i < 30; ++i) {
        rig.timers.advance(100);
        // timers.firing is the time of the timer that produced the lines, taken relative to the
        // start.
        for (const std::string& l : rig.log.take()) seen.push_back({rig.timers.firing - start, l});
    }
    ASSERT_EQ(seen.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(seen[i].second, "show_at " + std::to_string(i) + " s" + std::to_string(i));
        EXPECT_GE(seen[i].first, 1500 + 10 * i);
        if (i) {
            EXPECT_EQ(seen[i].first - seen[i - 1].first, 100);
        }
    }

    // Three wait for a long delay; setting it to 0 releases them at the next polls.
    rig.net->SetDelay(60000);
    // These arrive under a 60000 ms delay and would wait a minute. Lowering the delay to 0 applies
    // to them, since the delay is checked at each poll.
    for (int i = 0; i < 3; ++i) rig.nodes.last().ShowRemoteSubtitle(10 + i, "late");
    rig.poster.run();
    rig.timers.advance(1000);
    EXPECT_TRUE(rig.log.lines.empty());
    rig.net->SetDelay(0);
    rig.timers.advance(100);
    // Only one per poll: the first 100 ms releases number 10, and the next 200 ms releases 11 and
    // 12.
    EXPECT_EQ(rig.log.take(), Lines{"show_at 10 late"});
    rig.timers.advance(200);
    EXPECT_EQ(rig.log.take(), (Lines{"show_at 11 late", "show_at 12 late"}));
    // With no delay a new one is shown at once and starts no poll.
    rig.nodes.last().ShowRemoteSubtitle(-2, "");
    rig.poster.run();
    EXPECT_EQ(rig.log.take(), Lines{"show_at -2 "});
    EXPECT_EQ(rig.timers.count(&SubScheduler::pollTimeout), 0u);
}

// A lost connection keeps held subtitles. The reconnection fires after 1000 ms, and 1100 ms later
// (2100 > 2000 in all) the held one shows exactly once.
TEST(NetHeartDelay, HeldSubtitlesGoWithTheOperatorsDisconnectNotWithAReconnection) {
    NetRig rig;
    rig.online(0);
    rig.net->SetDelay(2000);
    rig.nodes.last().ShowRemoteSubtitle(1, "one");
    rig.poster.run();
    // The connection is lost and comes back by itself: the held subtitle still shows.
    rig.nodes.last().ConnectionStateChanged(0);
    rig.poster.run();
    EXPECT_EQ(rig.net->HeldSubtitles(), 1u);
    rig.timers.advance(1000);  // the reconnection
    rig.nodes.last().ConnectionStateChanged(2);
    rig.poster.run();
    rig.timers.advance(1100);
    EXPECT_EQ(rig.log.count("show_at 1 one"), 1);

    // The operator's disconnect, forced or not, empties the queue at once, so nothing shows even
    // 5000 ms later.
    for (bool force : {false, true}) {
        rig.log.take();
        rig.nodes.last().ShowRemoteSubtitle(2, "two");
        rig.poster.run();
        ASSERT_EQ(rig.net->HeldSubtitles(), 1u);
        rig.net->Disconnect(force);
        EXPECT_EQ(rig.net->HeldSubtitles(), 0u) << force;
        rig.timers.advance(5000);
        EXPECT_EQ(rig.log.count("show_at 2 two"), 0) << force;
        // A non-forced disconnect leaves the session disconnecting, so a forced one ends it before
        // online() starts the next session.
        if (!force) rig.net->Disconnect(true);
        rig.online(0);
    }
}

// A loss after an established connection shows as connecting, keeps the perms (0), and waits
// exactly 1000 ms. At 999 ms nothing has happened yet. At 1000 ms the old node is deleted before
// node1 logs in again with the same "{2}" prefix.
TEST(NetHeartReconnect, ALostConnectionComesBackEverySecondUntilTheOperatorDisconnects) {
    NetRig rig;
    rig.host.protocol = 2;
    rig.online(0);
    EXPECT_EQ(rig.net->GetPerms(), 0u);
    rig.nodes.last().ConnectionStateChanged(0);
    rig.poster.run();
    EXPECT_EQ(rig.net->GetState(), CON_CONNECTING);  // shown as connecting while it waits
    EXPECT_EQ(rig.net->GetPerms(), 0u);
    EXPECT_TRUE(rig.log.lines.empty());
    rig.timers.advance(999);
    EXPECT_TRUE(rig.log.lines.empty());
    rig.timers.advance(1);
    EXPECT_EQ(rig.log.take(), (Lines{"node0 deleted", "node1 login Hall {2}desk pw",
                                     "node1 connect 127.0.0.1:9000"}));
    // A failed attempt schedules the next one, one at a time.
    rig.nodes.last().ConnectionStateChanged(0);
    rig.nodes.last().ConnectionStateChanged(0);
    rig.poster.run();
    EXPECT_EQ(rig.timers.count(&ReconnectTimer::timeoutHandler), 1u);
    rig.timers.advance(1000);
    EXPECT_EQ(rig.nodes.made(), 3);

    // The operator gives up while it waits: the waiting attempt is called off as well.
    rig.nodes.last().ConnectionStateChanged(0);
    rig.poster.run();
    ASSERT_TRUE(rig.net->ReconnectPending());
    // The forced disconnect also cancels the pending timer: 5000 ms later no fourth node exists,
    // and perms read offline.
    rig.net->Disconnect(true);
    rig.timers.advance(5000);
    EXPECT_EQ(rig.nodes.made(), 3);
    EXPECT_EQ(rig.net->GetState(), CON_DISCONNECTED);
    EXPECT_EQ(rig.net->GetPerms(), PERMS_OFFLINE);
}

// Connected, then perms, then a late "connecting" (1): the state stays connected. After the
// operator's disconnect, a loss (0) and a late "disconnecting" (3) leave it disconnected.
TEST(NetHeartReports, ANodesStatesArrivingOutOfOrderNeverGoBack) {
    // The node reports from several threads: "connecting" may come after "connected", and
    // "disconnecting" after the end.
    NetRig rig;
    rig.net->Connect("127.0.0.1", "desk", "pw", "Hall");
    rig.nodes.last().ConnectionStateChanged(2);
    rig.nodes.last().SetPerms(0);
    rig.nodes.last().ConnectionStateChanged(1);
    rig.poster.run();
    EXPECT_EQ(rig.net->GetState(), CON_CONNECTED);
    EXPECT_EQ(rig.net->GetPerms(), 0u);
    rig.net->Disconnect(false);
    rig.nodes.last().ConnectionStateChanged(0);
    rig.nodes.last().ConnectionStateChanged(3);
    rig.poster.run();
    EXPECT_EQ(rig.net->GetState(), CON_DISCONNECTED);
    // A new session is made, lost, and replaced by a fresh node after 1000 ms. That node's
    // "connecting" report is accepted, because it comes from the new node.
    rig.online(0);
    // A new node starts from connecting again.
    rig.nodes.last().ConnectionStateChanged(0);
    rig.poster.run();
    rig.timers.advance(1000);
    rig.nodes.last().ConnectionStateChanged(1);
    rig.poster.run();
    EXPECT_EQ(rig.net->GetState(), CON_CONNECTING);
}

// A loss before the first connected report ends the attempt; there is no established connection to
// come back to.
TEST(NetHeartReconnect, NeverBeforeAConnectionWasEstablished) {
    NetRig rig;
    rig.net->Connect("127.0.0.1", "desk", "pw", "Hall");
    rig.nodes.last().ConnectionStateChanged(0);
    rig.poster.run();
    EXPECT_EQ(rig.net->GetState(), CON_DISCONNECTED);
    EXPECT_FALSE(rig.net->ReconnectPending());
}

// While connecting, a non-forced disconnect deletes the node at once. Once connected, it sends
// "disconnect" and waits in CON_DISCONNECTING until the node reports the end (0). No reconnection
// follows, and the client object is kept.
TEST(NetHeartDisconnect, ConnectingTearsDownAtOnceConnectedSaysGoodbye) {
    NetRig rig;
    rig.net->Connect("127.0.0.1", "desk", "pw", "Hall");
    rig.log.take();
    rig.net->Disconnect(false);  // still connecting: no Bye
    EXPECT_EQ(rig.log.take(), Lines{"node0 deleted"});
    EXPECT_EQ(rig.net->GetState(), CON_DISCONNECTED);

    rig.online(0);
    rig.net->Disconnect(false);
    EXPECT_EQ(rig.log.take(), Lines{"node1 disconnect"});
    EXPECT_EQ(rig.net->GetState(), CON_DISCONNECTING);
    rig.nodes.last().ConnectionStateChanged(3);
    rig.nodes.last().ConnectionStateChanged(0);  // the Bye was acknowledged
    rig.poster.run();
    EXPECT_EQ(rig.net->GetState(), CON_DISCONNECTED);
    EXPECT_FALSE(rig.net->ReconnectPending());
    EXPECT_TRUE(rig.net->HasClient());  // idle until the next connect
}

// Reports queued by node0 (a show, perms 15, a loss) run only after it was deleted and a new
// attempt began. None of them takes effect: nothing shows, the state stays connecting, and perms
// stay offline.
TEST(NetHeartLateReports, AnOldNodesOrTunnelsWordChangesNothing) {
    NetRig rig;
    rig.online(0);
    Emitter& old = rig.nodes.last();
    old.ShowRemoteSubtitle(9, "old");
    old.SetPerms(15);
    old.ConnectionStateChanged(0);
    rig.net->Disconnect(true);  // the node goes before its reports run
    rig.net->Connect("127.0.0.1", "desk", "pw", "Hall");
    rig.log.take();
    rig.poster.run();
    EXPECT_TRUE(rig.log.lines.empty());
    EXPECT_EQ(rig.net->GetState(), CON_CONNECTING);
    EXPECT_EQ(rig.net->GetPerms(), PERMS_OFFLINE);

    // A tunnel owner that opened and was replaced before its word ran creates no node.
    rig.net->Connect(":web.example", "desk", "pw", "Hall");
    // The first tunnel's listener; its ConnectDirect is posted before a second Connect replaces
    // that tunnel.
    DrillListener& first = rig.tunnels.last();
    first.ConnectDirect("localhost:1111", "desk", "pw", "Hall");
    // The replacement happens before the first tunnel's posted word runs, so that word is ignored
    // and no node is made.
    rig.net->Connect(":web.example", "desk", "pw", "Hall");
    rig.log.take();
    const int made = rig.nodes.made();
    rig.poster.run();
    EXPECT_EQ(rig.nodes.made(), made);
    // The current tunnel's word is obeyed. The user text it passes ("{2}desk") reaches the node's
    // login unchanged, and node numbers continue from those already made.
    rig.tunnels.last().ConnectDirect("localhost:2222", "{2}desk", "pw", "Hall");
    rig.poster.run();
    EXPECT_EQ(rig.log.take(), (Lines{"node" + std::to_string(made) + " login Hall {2}desk pw",
                                     "node" + std::to_string(made) + " connect localhost:2222"}));
    EXPECT_TRUE(rig.net->UsesTunnel());
}

// The controller is destroyed while a report is still queued. The report still runs (run() counts
// 1) but logs nothing.
TEST(NetHeartLateReports, WorkPostedBeforeTheControllerWentDoesNothing) {
    NetRig rig;
    rig.online(0);
    rig.nodes.last().ShowRemoteSubtitle(1, "one");
    rig.net.reset();
    rig.log.take();
    EXPECT_EQ(rig.poster.run(), 1);
    EXPECT_TRUE(rig.log.lines.empty());
}

// The tunnel's loss (0) reconnects like a node's loss. After 1000 ms the tunnel is deleted before
// its node, and a new tunnel logs in without a "{2}" prefix under this rig's protocol. The empty
// proxy shows as nothing after "via".
TEST(NetHeartTunnel, TheTunnelsLossReconnectsAndTheOperatorsDisconnectSilencesIt) {
    NetRig rig;
    rig.net->Connect(":web.example", "desk", "pw", "Hall");
    rig.tunnels.last().ConnectDirect("localhost:4321", "desk", "pw", "Hall");
    rig.poster.run();
    rig.nodes.last().ConnectionStateChanged(2);
    rig.poster.run();
    EXPECT_EQ(rig.net->GetState(), CON_CONNECTED);
    rig.log.take();
    rig.tunnels.last().ConnectionStateChanged(0);
    rig.poster.run();
    EXPECT_EQ(rig.net->GetState(), CON_CONNECTING);
    rig.timers.advance(1000);
    EXPECT_EQ(rig.log.take(),
              (Lines{"tunnel0 deleted", "node0 deleted", "tunnel1 login desk pw Hall",
                     "tunnel1 start web.example via "}));
    rig.net->Disconnect(true);
    // Its active flag was cleared before it was deleted.
    EXPECT_EQ(rig.log.take(), Lines{"tunnel1 deleted"});
    EXPECT_FALSE(rig.net->UsesTunnel());
}

// With refuse set, posting fails inside ShowRemoteSubtitle: the report is dropped with a message
// on stderr. Nothing is left to run once posting works again.
TEST(NetHeartPoster, AFullQueueLosesTheReportWithoutHarm) {
    NetRig rig;
    rig.online(0);
    rig.poster.refuse = true;
    testing::internal::CaptureStderr();
    rig.nodes.last().ShowRemoteSubtitle(1, "one");
    const std::string log = testing::internal::GetCapturedStderr();
    rig.poster.refuse = false;
    rig.poster.run();
    EXPECT_TRUE(rig.log.lines.empty());
    EXPECT_NE(log.find("a network report is lost"), std::string::npos);
}

}  // namespace
