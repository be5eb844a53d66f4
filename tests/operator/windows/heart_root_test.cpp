// The controller joined to a real root panel: what it shows lands in the title display, the
// root panel's keys reach the key map and clicks on the title mark or open the editor.
#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "model/sub_list.h"
#include "model/subtitle_doc.h"
#include "model/subtitle_formats.h"
#include "operator/control/heart.h"
#include "operator/panels/panel_tree.h"
#include "operator/panels/title_panel.h"
#include "operator/settings/locale_name.h"
#include "operator/settings/prefs.h"
#include "operator/windows/ask_window.h"
#include "operator/windows/main_window.h"
#include "operator/windows/root_parts.h"
#include "tests/operator/temp_home.h"
#include "widgets/skin.h"

namespace {

std::string title_of(TotalPanel* root) {
    const char* l = root->title->button->label();
    return l ? l : "<null>";
}

int send_key(TotalPanel* root, const char* text, int key) {
    Fl::e_text = const_cast<char*>(text);
    Fl::e_length = static_cast<int>(std::string(text).size());
    Fl::e_keysym = key;
    return root->handle(FL_KEYDOWN);
}

TEST(HeartRoot, ShowsInTheTitleAndTakesKeysAndClicks) {
    TempHome home;
    FakeLocaleName locale("C");
    Heart h(&locale);
    Skin skin{SkinSettings{}};
    h.doc->set_from_utf8("One\n\nTwo\n", "r.txt", ParseOptions{FORMAT_TXT, CANDY_OFF});
    Fl_Group::current(nullptr);
    auto* win = new Fl_Double_Window(800, 600);
    auto* root = new TotalPanel(make_panel_context(h, &skin), 800, 600);
    win->end();
    auto* parts = new RootParts(h, *root, h.lang);
    EXPECT_EQ(h.cursor, 0);
    EXPECT_EQ(h.shown, -2);

    h.show_next();
    EXPECT_EQ(title_of(root), "One");
    // The clicking panel is shown: the hide key hides and shows again; marking works.
    EXPECT_EQ(send_key(root, "0", '0'), 1);
    EXPECT_EQ(h.shown, -2);
    EXPECT_EQ(title_of(root), "");
    EXPECT_EQ(send_key(root, "0", '0'), 1);
    EXPECT_EQ(h.shown, 0);
    EXPECT_EQ(send_key(root, "*", '*'), 1);
    EXPECT_TRUE(h.doc->subs->at(0)->is_marked());

    // Left click on the title toggles the mark back; a right click opens the editor.
    Fl::e_keysym = FL_Button + FL_LEFT_MOUSE;
    EXPECT_EQ(root->title->handle(FL_PUSH), 1);
    EXPECT_FALSE(h.doc->subs->at(0)->is_marked());
    Fl::e_keysym = FL_Button + FL_RIGHT_MOUSE;
    root->title->handle(FL_PUSH);
    EXPECT_EQ(h.edit_index, 0);

    h.show_subtitle(-1, "free words", false);
    EXPECT_EQ(title_of(root), "free words");
    h.move_cursor(1);
    EXPECT_EQ(title_of(root), "");

    // Leaving, the root's parts leave the controller working without a window.
    delete parts;
    delete win;
    h.show_next();
    EXPECT_EQ(h.shown, 1);
    Fl::e_text = nullptr;
    Fl::e_length = 0;
    Fl::e_keysym = 0;
}

// Presses the second answer of the question window open inside the main window.
void press_second(void* data) {
    auto* win = static_cast<Fl_Window*>(data);
    for (int i = 0; i < win->children(); ++i) {
        auto* ask = dynamic_cast<AskWindow*>(win->child(i));
        if (!ask) continue;
        EXPECT_TRUE(ask->shown());
        EXPECT_FALSE(win->child(0)->active()) << "the root panel waits";
        ask->dialog->buttons.at(1)->do_callback();
        return;
    }
    // Bounded: a question that never shows would otherwise wait for ever.
    static int tries = 0;
    if (++tries > 40) {
        ADD_FAILURE() << "no question window inside the main window";
        std::fflush(nullptr);
        std::_Exit(1);
    }
    Fl::repeat_timeout(0.05, press_second, data);
}

TEST(HeartRoot, QuestionOpensInsideTheMainWindow) {
    TempHome home;
    FakeLocaleName locale("C");
    Heart h(&locale);
    Skin skin{SkinSettings{}};
    Fl_Group::current(nullptr);
    auto* win = new Fl_Double_Window(800, 600);
    auto* root = new TotalPanel(make_panel_context(h, &skin), 800, 600);
    win->end();
    // Leaves before the window goes: it unhooks itself from the root panel.
    auto parts = std::make_unique<RootParts>(h, *root, h.lang);
    root->relayout();
    win->show();
    Fl::flush();
    Fl::add_timeout(0.05, press_second, win);
    EXPECT_EQ(h.ask("Attention!", "Sure?", "#0 No|#7 Yes"), 7);
    EXPECT_TRUE(root->active());
    EXPECT_EQ(win->children(), 1) << "the question window is gone";
    parts.reset();
    delete win;
}

}  // namespace
