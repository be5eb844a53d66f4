// One venue of a networked show, for the tests: a controller with a document from
// tests/fixtures/net/ (or none) and, unless it has no window, the program's own main window
// with its network panel shown, connecting through the stand-in server.
#pragma once

#include "tests/widgets/gui_helpers.h"  // first: the toolkit's X11 headers define None

#include <X11/Xlib.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "model/subtitle_doc.h"
#include "net/auto_packet.h"
#include "net/net_heart.h"
#include "operator/control/heart.h"
#include "operator/control/net_link.h"
#include "operator/panels/net_panel.h"
#include "operator/panels/panel_tree.h"
#include "operator/panels/title_panel.h"
#include "operator/settings/locale_name.h"
#include "operator/settings/prefs.h"
#include "operator/windows/main_window.h"
#include "tests/operator/temp_home.h"
#include "widgets/skin.h"

struct Venue {
    // The window at (left, 0), width wide; width 0: no window.
    Venue(const char* venue_, const char* file, int left, int width = 620) : venue(venue_) {
        h.write_settings_at_exit = false;
        h.prefs->with_spaces = 0;
        h.prefs->net_panel_visible = 1;
        if (file) {
            const std::string path = std::string(LUMO_FIXTURES) + "/net/" + file;
            EXPECT_GT(h.doc->load_file(path.c_str(), ParseOptions{FORMAT_GUESS, CANDY_OFF}), 0);
            h.on_document_changed();
        }
        if (width <= 0) return;
        Fl_Group::current(nullptr);
        main = std::make_unique<MainWindow>(h, &skin);
        main->window->resize(left, 0, width, 600);  // side by side, nothing covers a title
        lumo_test::show_and_draw(main->window);
        panel = dynamic_cast<NetPanel*>(main->root->main->dash->panel(DashSlot::NET));
    }
    ~Venue() {
        h.net_link->disconnect(true);
        main.reset();
    }
    // Through the panel, as the operator connects.
    void connect(const std::string& server, const char* user, const char* password) {
        panel->server->input->value(server.c_str());
        panel->login->input->value(user);
        panel->password->input->value(password);
        panel->venue->input->value(venue.c_str());
        panel->connect_button->do_callback();
    }
    NetHeart& net() { return h.net_link->net(); }
    // A real key press and release sent to the window by xdotool, as the operator's keyboard
    // would (the controller reads which keys are held).
    void press(const char* key) {
        Fl::focus(main->root);
        XSync(fl_display, False);
        const std::string command =
            "xdotool key --window " +
            std::to_string(static_cast<unsigned long>(fl_xid(main->window))) + " " + key;
        ASSERT_EQ(std::system(command.c_str()), 0);
        // The toolkit reads the events that the display queued for it.
        for (int i = 0; i < 20; ++i) Fl::wait(0.005);
    }
    std::string title() const {
        const char* l = main->root->title->button->label();
        return l ? l : "";
    }
    // How many pixels of the title area differ from its first pixel: text drawn there.
    int title_ink() {
        Fl_Widget* t = main->root->title;
        lumo_test::redraw_now(main->window);
        main->window->make_current();
        std::vector<uchar> p(static_cast<std::size_t>(t->w()) * t->h() * 3);
        fl_read_image(p.data(), t->x(), t->y(), t->w(), t->h());
        int ink = 0;
        for (std::size_t i = 3; i < p.size(); i += 3)
            if (p[i] != p[0] || p[i + 1] != p[1] || p[i + 2] != p[2]) ++ink;
        return ink;
    }

    std::string venue;
    FakeLocaleName locale{"C"};
    Heart h{&locale};
    Skin skin{SkinSettings{}};
    std::unique_ptr<MainWindow> main;
    NetPanel* panel = nullptr;
};

// Tests of venues on the network: the packets registered and the toolkit lock held, as the
// program's entry and loop do, so that the network's posted work reaches the event loop.
class VenueTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        fl_open_display();
        RegisterAutoPackets();
        Fl::lock();
    }
    static void TearDownTestSuite() { FreeAutoPackets(); }
    // What the nodes posted as they stopped runs now (and finds its owners gone), so that none
    // of it is still queued when the program ends.
    void TearDown() override {
        for (int i = 0; i < 20; ++i) Fl::wait(0);
    }
    TempHome home;
};
