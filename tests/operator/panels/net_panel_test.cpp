// The network panel under the test display against a fake network controller: what each
// connection state shows, the connect button's action by state, the field checks, the
// settings stored by a successful connection only, the delay spinner (also after a rebuild),
// the masked password and the controller's messages; every label inside its button in both
// languages; and "Panic!" in the program's own window, connected to the stand-in server with
// and without the right to drive, clicked for real; the delay spinner there, stepped to a
// minute, typed into, with its cursor on screen.
#include "tests/operator/panels/panel_test_util.h"  // first: the test framework before X11

#include "operator/panels/net_panel.h"

#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Secret_Input.H>
#include <FL/Fl_Spinner.H>

#include <algorithm>
#include <chrono>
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
#include "operator/panels/panel_tree.h"
#include "operator/panels/title_panel.h"
#include "operator/settings/lang_table.h"
#include "operator/settings/locale_name.h"
#include "operator/settings/prefs.h"
#include "operator/settings/screens.h"
#include "operator/windows/main_window.h"
#include "support/stand_in_server.h"
#include "tests/operator/temp_home.h"
#include "tests/operator/venue.h"
#include "tests/widgets/render_helpers.h"
#include "widgets/skin.h"

namespace {

class FakeNetOps : public NetPanelOps {
public:
    int state() const override { return state_; }
    unsigned perms() const override { return perms_; }
    bool uses_tunnel() const override { return tunnel; }
    void connect(const std::string& s, const std::string& l, const std::string& p,
                 const std::string& v) override {
        calls.push_back("connect " + s + "|" + l + "|" + p + "|" + v);
    }
    void disconnect(bool force) override {
        calls.push_back(force ? "disconnect now" : "disconnect");
    }
    void panic() override { calls.push_back("panic"); }
    std::int64_t delay_ms() const override { return delay; }
    void set_delay_ms(std::int64_t ms) override { delay = ms; }
    void set_view(NetPanel* v) override { view = v; }
    void leave_view(NetPanel* v) override {
        if (view == v) view = nullptr;
    }
    int state_ = 0;
    unsigned perms_ = 15;
    bool tunnel = false;
    std::int64_t delay = 0;
    NetPanel* view = nullptr;
    std::vector<std::string> calls;
};

class NetPanelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fl_open_display(); }
    void SetUp() override {
        home = std::make_unique<TempHome>();
        prefs = std::make_unique<Prefs>(&locale, &screen);
        prefs->set_defaults();
        prefs->net_default_server = "127.0.0.1:9876";
        prefs->net_default_login = "desk";
        prefs->net_default_pwd = "hidden-pw";
        prefs->net_default_venue = "Hall";
    }
    void TearDown() override {
        window.reset();
        prefs.reset();
        home.reset();
    }
    NetPanel* build() {
        window.reset();
        Fl_Group::current(nullptr);
        window = std::make_unique<Fl_Double_Window>(900, 140);
        PanelContext ctx;
        ctx.skin = &skin;
        ctx.prefs = prefs.get();
        ctx.lang = &lang;
        ctx.net = &ops;
        NetPanel* p = new NetPanel(ctx, &ops);
        window->end();
        window->add(p);
        p->resize(0, 0, 900, 140);
        return p;
    }
    FakeLocaleName locale{"C"};
    FixedScreens screen{{{0, 0, 1280, 1024}}};
    std::unique_ptr<TempHome> home;
    std::unique_ptr<Prefs> prefs;
    Skin skin{SkinSettings{}};
    LangTable lang;  // English unless a test switches it
    FakeNetOps ops;
    std::unique_ptr<Fl_Double_Window> window;
};

TEST_F(NetPanelTest, EachStateShowsItsImageTextButtonAndControls) {
    struct Case {
        int state;
        unsigned perms;
        bool tunnel;
        const char* text;  // null: hidden
        const char* button;
        bool inputs, panic, delay, blank;
    } cases[] = {
        {0, 15, false, nullptr, "Connect", true, false, false, false},
        {1, 15, false, "Connecting...", "Cancel", false, false, false, false},
        {1, 15, true, "Connecting thru WWW...", "Cancel", false, false, false, false},
        {2, 15, false, "Connected", "Disconnect", false, true, false, true},
        {2, 0x8, true, "Connected thru WWW", "Disconnect", false, false, true, true},
        {3, 0, false, "Disconnecting...", "Don't wait for server", false, false, false, false},
    };
    NetPanel* p = build();
    for (const Case& c : cases) {
        ops.state_ = c.state;
        ops.perms_ = c.perms;
        ops.tunnel = c.tunnel;
        p->update_state(false);
        const std::string what = std::to_string(c.state) + "/" + std::to_string(c.perms);
        EXPECT_EQ(p->status_image->image(), p->status_image->images[c.state]) << what;
        EXPECT_EQ(p->status_text->visible() != 0, c.text != nullptr) << what;
        if (c.text) {
            EXPECT_STREQ(p->status_text->label(), c.text) << what;
        }
        EXPECT_STREQ(p->connect_button->label(), c.button) << what;
        Fl_Widget* inputs[] = {p->server, p->login, p->password, p->venue};
        for (Fl_Widget* w : inputs) EXPECT_EQ(w->visible() != 0, c.inputs) << what;
        EXPECT_EQ(p->panic_button->visible() != 0, c.panic) << what;
        EXPECT_EQ(p->delay->visible() != 0, c.delay) << what;
        EXPECT_EQ(p->blank_field->visible() != 0, c.blank) << what;
    }
    // An unknown state changes nothing.
    ops.state_ = 7;
    p->update_state(false);
    EXPECT_STREQ(p->connect_button->label(), "Don't wait for server");
}

TEST_F(NetPanelTest, TheConnectButtonActsByStateAndChecksEveryField) {
    NetPanel* p = build();
    lumo_test::show_and_draw(window.get());
    // An empty venue: nothing connects, and all three labels show their verdict.
    p->venue->input->value("  ");
    p->password->input->value("");
    const Fl_Color before = p->server->label->labelcolor();
    lumo_test::click(window.get(), p->connect_button->x() + 3, p->connect_button->y() + 3);
    EXPECT_TRUE(ops.calls.empty());
    EXPECT_NE(p->venue->label->labelcolor(), p->server->label->labelcolor());
    EXPECT_EQ(p->server->label->labelcolor(), before);
    // An empty password is accepted.
    p->venue->input->value("Foyer");
    p->connect_clicked();
    ASSERT_EQ(ops.calls.size(), 1u);
    EXPECT_EQ(ops.calls[0], "connect 127.0.0.1:9876|desk||Foyer");
    EXPECT_EQ(p->venue->label->labelcolor(), p->server->label->labelcolor());

    struct Case {
        int state;
        const char* call;
    } cases[] = {{1, "disconnect now"}, {2, "disconnect"}, {3, "disconnect now"}, {9, nullptr}};
    for (const Case& c : cases) {
        ops.calls.clear();
        ops.state_ = c.state;
        p->connect_clicked();
        if (c.call) {
            EXPECT_EQ(ops.calls, std::vector<std::string>{c.call}) << c.state;
        } else {
            EXPECT_TRUE(ops.calls.empty());
        }
    }
    ops.state_ = 2;
    ops.calls.clear();
    p->update_state(false);
    p->panic_button->do_callback();
    EXPECT_EQ(ops.calls, std::vector<std::string>{"panic"});
}

TEST_F(NetPanelTest, OnlyASuccessfulConnectionStoresTheFields) {
    NetPanel* p = build();
    p->server->input->value(":web.example");
    p->login->input->value("other");
    p->password->input->value("new-pw");
    p->venue->input->value("Foyer");
    ops.state_ = 1;
    p->update_state(false);
    ops.state_ = 0;
    p->update_state(false);
    EXPECT_EQ(prefs->net_default_server, "127.0.0.1:9876");
    EXPECT_EQ(prefs->net_default_pwd, "hidden-pw");
    ops.state_ = 2;
    p->update_state(false);
    EXPECT_EQ(prefs->net_default_server, ":web.example");
    EXPECT_EQ(prefs->net_default_login, "other");
    EXPECT_EQ(prefs->net_default_pwd, "new-pw");
    EXPECT_EQ(prefs->net_default_venue, "Foyer");
}

TEST_F(NetPanelTest, TheDelaySpinnerSetsMillisecondsAndShowsTheControllersDelayAfterARebuild) {
    NetPanel* p = build();
    EXPECT_DOUBLE_EQ(p->delay->input->minimum(), 0);
    EXPECT_DOUBLE_EQ(p->delay->input->maximum(), 60);
    EXPECT_DOUBLE_EQ(p->delay->input->step(), 0.1);
    p->delay->input->value(2.5);
    p->delay->input->do_callback();
    EXPECT_EQ(ops.delay, 2500);
    p->delay->input->value(0.3);  // 0.3 * 1000 is just below 300 in binary
    p->delay->input->do_callback();
    EXPECT_GE(ops.delay, 299);
    EXPECT_LE(ops.delay, 300);

    // The user interface is built again (another language): the delay is still the
    // controller's, and the new spinner says so.
    ops.delay = 2500;
    p = build();
    EXPECT_DOUBLE_EQ(p->delay->input->value(), 2.5);
    EXPECT_EQ(ops.view, p);
}

TEST_F(NetPanelTest, ThePasswordIsMaskedOnScreen) {
    NetPanel* p = build();
    ASSERT_NE(dynamic_cast<Fl_Secret_Input*>(p->password->input), nullptr);
    EXPECT_EQ(p->password->input->input_type(), FL_SECRET_INPUT);
    EXPECT_STREQ(p->password->input->value(), "hidden-pw");
    EXPECT_EQ(dynamic_cast<Fl_Secret_Input*>(p->login->input), nullptr);
}

TEST_F(NetPanelTest, AControllerMessageStaysUntilTheNextStateChange) {
    NetPanel* p = build();
    ops.state_ = 1;
    p->update_state(false);
    static const char* message = "Failed to create network node :(\n";
    p->set_status(message);
    EXPECT_TRUE(p->status_text->visible());
    EXPECT_EQ(p->status_text->label(), message);
    ops.state_ = 0;
    p->update_state(false);
    EXPECT_FALSE(p->status_text->visible());
    delete p;
    EXPECT_EQ(ops.view, nullptr);
}

// Pixels of the rectangle that differ from black, as drawn in the window now.
int ink_in(Fl_Window* win, int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) return 0;
    win->make_current();
    std::vector<uchar> p(static_cast<std::size_t>(w) * h * 3);
    fl_read_image(p.data(), x, y, w, h);
    int ink = 0;
    for (std::size_t i = 0; i < p.size(); i += 3)
        if (p[i] || p[i + 1] || p[i + 2]) ++ink;
    return ink;
}

// Whether every pixel of the rectangle (cut to the window) has one colour: no text in it.
bool plain_in(Fl_Window* win, int x, int y, int w, int h) {
    const int x0 = std::max(x, 0), x1 = std::min(x + w, win->w());
    const int y0 = std::max(y, 0), y1 = std::min(y + h, win->h());
    if (x1 <= x0 || y1 <= y0) return true;
    win->make_current();
    std::vector<uchar> p(static_cast<std::size_t>(x1 - x0) * (y1 - y0) * 3);
    fl_read_image(p.data(), x0, y0, x1 - x0, y1 - y0);
    for (std::size_t i = 3; i < p.size(); i += 3)
        if (p[i] != p[0] || p[i + 1] != p[1] || p[i + 2] != p[2]) return false;
    return true;
}

// The connect button carries four labels and the status text five; each must lie inside its
// widget (the connect button's inside its frame) in every state, in English and in Czech, and
// the connect button must not change its size with the state.
TEST_F(NetPanelTest, EveryStatesLabelLiesInsideItsButtonInBothLanguages) {
    for (int language = 0; language < lang.language_count(); ++language) {
        lang.set_current(language);
        const std::string name = lang.names()[language];
        NetPanel* p = build();
        lumo_test::show_and_draw(window.get());
        int connect_w = -1;
        for (int state = 0; state < 4; ++state) {
            ops.state_ = state;
            ops.tunnel = state == 1;  // the longer "thru WWW" texts
            p->update_state(false);
            lumo_test::redraw_now(window.get());
            const std::string what = name + " state " + std::to_string(state);
            LumoButtonT<Fl_Button>* buttons[] = {p->connect_button, p->status_text};
            for (LumoButtonT<Fl_Button>* b : buttons) {
                if (!b->visible()) continue;
                int lw = 0, lh = 0;
                b->measure_label(lw, lh);
                EXPECT_GT(lw, 0) << what;
                EXPECT_LE(lw, b->w() - Fl::box_dw(b->box())) << what << " \"" << b->label() << '"';
                EXPECT_LE(lh, b->h() - Fl::box_dh(b->box())) << what << " \"" << b->label() << '"';
                EXPECT_GE(b->x(), p->x()) << what;
                EXPECT_LE(b->x() + b->w(), p->x() + p->w()) << what;
            }
            Fl_Widget* c = p->connect_button;
            if (connect_w < 0) connect_w = c->w();
            EXPECT_EQ(c->w(), connect_w) << what;
            // On screen: the label keeps clear of the frame on both sides (a label too wide is
            // cut at the frame or spills over it), while the button is drawn.
            const int dx = Fl::box_dx(c->box());
            const int band_y = c->y() + c->h() / 4, band_h = c->h() / 2;
            EXPECT_TRUE(plain_in(window.get(), c->x() + dx + 1, band_y, 4, band_h)) << what;
            EXPECT_TRUE(plain_in(window.get(), c->x() + c->w() - dx - 5, band_y, 4, band_h))
                << what;
            EXPECT_TRUE(plain_in(window.get(), c->x() - 4, band_y, 4, band_h)) << what;
            EXPECT_TRUE(plain_in(window.get(), c->x() + c->w(), band_y, 4, band_h)) << what;
            EXPECT_GT(ink_in(window.get(), c->x(), c->y(), c->w(), c->h()), 50) << what;
        }
    }
}

using lumo_test::loop_until;

class NetPanelOnline : public VenueTest {};

// Connected through the panel with the right to drive, the operator sees "Panic!" in the
// panel's middle row and clicks it: the subtitle another driver showed last (ignored when it
// came) is shown and sent on, so a follower shows it again. Without the right the delay of
// received subtitles stands there instead.
TEST_F(NetPanelOnline, PanicIsOfferedToADriverAndItsClickShowsAndSendsTheLastReceived) {
    struct Case {
        unsigned perms;
        bool panic;
    } cases[] = {{0xF, true}, {0x9, true}, {0x1, true}, {0x8, false}, {0x0, false}};
    for (const Case& c : cases) {
        const std::string what = "perms " + std::to_string(c.perms);
        StandInServer server(
            {{"desk", "p", c.perms}, {"driver", "d", 0xF}, {"follower", "f", 0x8}});
        const std::string address = "127.0.0.1:" + std::to_string(server.port());
        // The whole row on screen; the other two without windows.
        Venue desk("Hall", "show.txt", 0, 1270), driver("Stage", "show.txt", 0, 0),
            follower("Foyer", "show.txt", 0, 0);
        ASSERT_NE(desk.panel, nullptr) << what;
        NetPanel* p = desk.panel;
        desk.connect(address, "desk", "p");
        driver.h.net_link->connect(address, "driver", "d", "Stage");
        follower.h.net_link->connect(address, "follower", "f", "Foyer");
        ASSERT_TRUE(loop_until([&] {
            return desk.net().GetState() == CON_CONNECTED && desk.net().GetPerms() == c.perms &&
                   driver.net().GetState() == CON_CONNECTED &&
                   follower.net().GetState() == CON_CONNECTED && follower.net().GetPerms() == 0x8;
        })) << what;
        lumo_test::redraw_now(desk.main->window);

        // What the panel shows in its middle row, on screen.
        Fl_Widget* shown = c.panic ? static_cast<Fl_Widget*>(p->panic_button) : p->delay;
        Fl_Widget* other = c.panic ? static_cast<Fl_Widget*>(p->delay) : p->panic_button;
        EXPECT_TRUE(shown->visible_r()) << what;
        EXPECT_FALSE(other->visible()) << what;
        EXPECT_GT(shown->w(), 0) << what;
        EXPECT_GT(shown->h(), 0) << what;
        EXPECT_GE(shown->x(), p->x()) << what;
        EXPECT_GE(shown->y(), p->y()) << what;
        EXPECT_LE(shown->x() + shown->w(), p->x() + p->w()) << what;
        EXPECT_LE(shown->y() + shown->h(), p->y() + p->h()) << what;
        EXPECT_LE(shown->x() + shown->w(), desk.main->window->w()) << what;
        EXPECT_GT(ink_in(desk.main->window, shown->x(), shown->y(), shown->w(), shown->h()), 50)
            << what;
        if (!c.panic) continue;

        // The driver shows the first subtitle: the follower shows it, the desk (driving too)
        // ignores it but keeps it for "Panic!".
        driver.h.show_and_advance(0, true);
        ASSERT_TRUE(loop_until([&] { return follower.h.shown == 0; })) << what;
        EXPECT_NE(desk.title(), "Opening night") << what;
        follower.h.show_and_advance(-2, false);
        ASSERT_EQ(follower.h.shown, -2) << what;

        // The desk's copy of the relayed subtitle may still be on its way; until it is
        // there a click does nothing.
        EXPECT_TRUE(loop_until([&] {
            lumo_test::click(desk.main->window, shown->x() + shown->w() / 2,
                             shown->y() + shown->h() / 2);
            return desk.h.shown == 0;
        })) << what;
        EXPECT_EQ(desk.title(), "Opening night") << what;
        EXPECT_EQ(desk.h.shown, 0) << what;
        EXPECT_TRUE(loop_until([&] { return follower.h.shown == 0; })) << what;
    }
}

// A follower (permission 0x8 only) sets the delay of what it receives in the panel's spinner,
// in the program's own window: the up arrow clicked 600 times from 0.0 reads 60.0 and sets
// 60000 ms (the sum of 600 steps of 0.1 is just above 60, which used to wrap to 0.0); the
// toolkit's wrap at the bounds stays; and the typing cursor shows on the black field.
TEST_F(NetPanelOnline, TheDelaySpinnerStepsOnTenthsToAMinuteAndShowsItsCursor) {
    StandInServer server({{"follower", "f", 0x8}});
    Venue foyer("Foyer", "show.txt", 0, 1270);
    ASSERT_NE(foyer.panel, nullptr);
    foyer.connect("127.0.0.1:" + std::to_string(server.port()), "follower", "f");
    ASSERT_TRUE(loop_until(
        [&] { return foyer.net().GetState() == CON_CONNECTED && foyer.net().GetPerms() == 0x8; }));
    Fl_Window* win = foyer.main->window;
    lumo_test::redraw_now(win);
    Fl_Spinner* spinner = foyer.panel->delay->input;
    ASSERT_TRUE(spinner->visible_r());
    auto* field = dynamic_cast<Fl_Input*>(spinner->child(0));
    Fl_Widget* up = spinner->child(1);
    Fl_Widget* down = spinner->child(2);
    ASSERT_NE(field, nullptr);
    EXPECT_STREQ(field->value(), "0.0");
    const auto click = [win](Fl_Widget* w) {
        lumo_test::click(win, w->x() + w->w() / 2, w->y() + w->h() / 2);
    };

    for (int i = 0; i < 600; ++i) click(up);
    EXPECT_STREQ(field->value(), "60.0");
    EXPECT_EQ(foyer.net().Delay(), 60000);
    click(up);  // the toolkit's own wrap at the bounds
    EXPECT_STREQ(field->value(), "0.0");
    EXPECT_EQ(foyer.net().Delay(), 0);
    click(down);
    EXPECT_STREQ(field->value(), "60.0");
    EXPECT_EQ(foyer.net().Delay(), 60000);
    for (int i = 0; i < 3; ++i) click(down);
    EXPECT_STREQ(field->value(), "59.7");
    EXPECT_EQ(foyer.net().Delay(), 59700);

    // Typed values land on tenths too, as the field then shows.
    field->value("");
    for (const char* c : {"2", ".", "3", "5"}) panel_test::type_into(field, c);  // key by key
    lumo_test::key(win, FL_Enter);
    EXPECT_STREQ(field->value(), "2.4");
    EXPECT_EQ(foyer.net().Delay(), 2400);

    // The cursor at the end, then at the start: the field looks different, white where the
    // cursor stands.
    ASSERT_EQ(Fl::focus(), field);
    lumo_test::key(win, FL_End);
    lumo_test::redraw_now(win);
    const Canvas at_end = read_window(win, field->x(), field->y(), field->w(), field->h());
    lumo_test::key(win, FL_Home);
    lumo_test::redraw_now(win);
    const Canvas at_home = read_window(win, field->x(), field->y(), field->w(), field->h());
    at_end.save("delay-cursor-at-end");
    at_home.save("delay-cursor-at-home");
    int differ = 0, white_at_home = 0, white_at_end = 0;
    for (int y = 0; y < field->h(); ++y)
        for (int x = 0; x < field->w(); ++x) {
            if (at_end.rgb_at(x, y) == at_home.rgb_at(x, y)) continue;
            ++differ;
            white_at_home += at_home.rgb_at(x, y) == 0xFFFFFFu;
            white_at_end += at_end.rgb_at(x, y) == 0xFFFFFFu;
        }
    EXPECT_GE(differ, field->h() / 2) << "the cursor moved where it can be seen";
    EXPECT_GE(white_at_home, field->h() / 3);
    EXPECT_GE(white_at_end, field->h() / 3);
}

}  // namespace
