// Two venues, each a controller with its real main window, network panel, network controller
// and client node, against the stand-in server on the loopback, driven through the toolkit's
// event loop under the test display: the driver's Right key shows at the follower (seen in
// its title's pixels), a 2 s delay, a server restart that both come back from by themselves,
// "Panic!", a document opened at the driver that replaces the follower's, a follower that
// cannot drive, and the same show through the web tunnel. Every wait is bounded.
#include "tests/widgets/gui_helpers.h"  // first: the toolkit's X11 headers define None

#include <FL/Fl_Double_Window.H>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/subtitle_doc.h"
#include "net/auto_packet.h"
#include "net/net_heart.h"
#include "net/node_con.h"
#include "operator/control/heart.h"
#include "operator/control/net_link.h"
#include "operator/panels/net_panel.h"
#include "operator/panels/panel_tree.h"
#include "operator/panels/title_panel.h"
#include "operator/settings/locale_name.h"
#include "operator/settings/prefs.h"
#include "operator/windows/main_window.h"
#include "support/stand_in_server.h"
#include "tests/operator/temp_home.h"
#include "tests/operator/venue.h"
#include "widgets/skin.h"

namespace {

class FixedChooser : public ChooserPart {
public:
    std::vector<std::string> choose_subtitle_files(int) override { return {path}; }
    std::string path;
};

using lumo_test::loop_until;

class TwoVenues : public VenueTest {};

TEST_F(TwoVenues, TheDriversShowReachesTheFollowerAndTheShowGoesOnAfterARestart) {
    StandInServer server({{"driver", "d-pw", 0xF}, {"follower", "f-pw", 0x8}});
    const std::string address = "127.0.0.1:" + std::to_string(server.port());
    Venue driver("Hall", "show.txt", 0), follower("Foyer", "show.txt", 640);
    ASSERT_NE(driver.panel, nullptr);
    ASSERT_NE(follower.panel, nullptr);
    driver.connect(address, "driver", "d-pw");
    follower.connect(address, "follower", "f-pw");
    ASSERT_TRUE(loop_until([&] {
        return driver.net().GetState() == CON_CONNECTED &&
               follower.net().GetState() == CON_CONNECTED && follower.net().GetPerms() == 0x8;
    }));
    EXPECT_STREQ(follower.panel->status_text->label(), "Connected");
    EXPECT_TRUE(follower.panel->delay->visible());
    EXPECT_TRUE(driver.panel->panic_button->visible());

    // The driver presses Right: the follower's title shows the same subtitle.
    const int blank_ink = follower.title_ink();
    driver.press("Right");
    EXPECT_EQ(driver.title(), "Opening night");
    ASSERT_TRUE(loop_until([&] { return follower.title() == "Opening night"; }));
    EXPECT_GT(follower.title_ink(), blank_ink + 50);
    EXPECT_EQ(follower.h.cursor, 1);  // its own copy, with the cursor behind it

    // A follower without the driving bit cannot drive: it has no clicking panel for the keys,
    // and what it shows by other means is not sent.
    EXPECT_FALSE(follower.h.click_panel_visible());
    const int shows = server.received(PT_SHOW);
    follower.h.show_and_advance(2, true);
    EXPECT_EQ(follower.title(), "Third and last");
    loop_until([] { return false; }, 300);
    EXPECT_EQ(driver.title(), "Opening night");
    EXPECT_EQ(server.received(PT_SHOW), shows);

    // With a 2 s delay at the follower the next one appears about 2 s later.
    follower.panel->delay->input->value(2.0);
    follower.panel->delay->input->do_callback();
    EXPECT_EQ(follower.net().Delay(), 2000);
    const auto sent = std::chrono::steady_clock::now();
    driver.press("Right");
    ASSERT_TRUE(loop_until([&] { return follower.title() == "Second line of the show"; }));
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - sent)
                            .count();
    EXPECT_GE(waited, 1900);
    EXPECT_LE(waited, 4000);
    follower.net().SetDelay(0);

    // "Panic!" at the follower puts the last received subtitle back.
    follower.h.show_at(-2, "");
    follower.panel->panic_button->do_callback();
    EXPECT_EQ(follower.title(), "Second line of the show");

    // The server stops and starts again: both come back by themselves and the show goes on.
    server.stop();
    ASSERT_TRUE(server.start());
    driver.press("Right");
    ASSERT_TRUE(loop_until(
        [&] {
            return server.loggedIn() == 2 && driver.net().GetState() == CON_CONNECTED &&
                   follower.net().GetState() == CON_CONNECTED && follower.net().GetPerms() == 0x8;
        },
        20000));
    driver.h.show_and_advance(0, true);
    EXPECT_TRUE(loop_until([&] { return follower.title() == "Opening night"; }));

    // A document opened at the driver replaces the follower's.
    FixedChooser chooser;
    chooser.path = std::string(LUMO_FIXTURES) + "/net/replacement.txt";
    driver.h.set_chooser_part(&chooser);
    driver.h.clicked_open();
    driver.h.leave(static_cast<const ChooserPart*>(&chooser));
    ASSERT_TRUE(loop_until([&] {
        return follower.h.doc->file_name == "downloaded_subtitles" &&
               follower.h.doc->subs->count() == 2;
    }));
    driver.press("Right");
    EXPECT_TRUE(loop_until([&] { return follower.title() == "The other document"; }));

    // The operator disconnects: no reconnection follows.
    driver.panel->connect_button->do_callback();
    EXPECT_TRUE(loop_until([&] { return driver.net().GetState() == CON_DISCONNECTED; }));
    loop_until([] { return false; }, 1500);
    EXPECT_EQ(driver.net().GetState(), CON_DISCONNECTED);
    EXPECT_EQ(server.loggedIn(), 1);
}

TEST_F(TwoVenues, TheSameShowThroughTheWebTunnelAndAProxy) {
    StandInServer server({{"driver", "d-pw", 0xF}, {"follower", "f-pw", 0x0}});
    ASSERT_TRUE(server.startHttp());
    Venue driver("Hall", "show.txt", 0), follower("Foyer", nullptr, 640);
    driver.connect("127.0.0.1:" + std::to_string(server.port()), "driver", "d-pw");
    follower.connect(":tunnel.example+127.0.0.1:" + std::to_string(server.httpPort()), "follower",
                     "f-pw");
    ASSERT_TRUE(loop_until([&] {
        return driver.net().GetState() == CON_CONNECTED &&
               follower.net().GetState() == CON_CONNECTED && follower.net().GetPerms() == 0;
    }));
    EXPECT_TRUE(follower.net().UsesTunnel());
    EXPECT_STREQ(follower.panel->status_text->label(), "Connected thru WWW");
    driver.press("Right");
    // The follower has no document: the text is shown as free text.
    EXPECT_TRUE(loop_until([&] { return follower.title() == "Opening night"; }));
}

}  // namespace
