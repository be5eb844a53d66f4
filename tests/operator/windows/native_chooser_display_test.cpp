// The toolkit's own file chooser, for real: "Open Subtitles" in the running main window opens it
// with the title and the filter choices of the open dialog, and cancelling it leaves the document
// alone. The toolkit is kept from handing over to another toolkit's dialog, so the run is the
// same everywhere; the dialog is driven with toolkit events, within a time limit.
#include "tests/operator/panels/panel_test_util.h"  // first: the test framework before X11

#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>

#include <string>
#include <vector>

#include "model/sub_list.h"
#include "model/subtitle_doc.h"
#include "model/subtitle_formats.h"
#include "operator/panels/file_panel.h"
#include "operator/panels/panel_tree.h"
#include "operator/settings/prefs.h"
#include "operator/windows/main_window.h"
#include "operator/windows/native_chooser.h"
#include "widgets/skin.h"

namespace {

const char kOpenTitle[] = "Choose at most 4 subtitle files to load.";

// What the dialog showed, and how long the test has waited for it.
struct Seen {
    std::string title;
    std::vector<std::string> filters;
    bool cancelled = false;
    int ticks = 0;
};

template <class W>
W* find_in(Fl_Group* g, bool (*want)(W*)) {
    for (int i = 0; i < g->children(); ++i) {
        Fl_Widget* c = g->child(i);
        if (auto* w = dynamic_cast<W*>(c); w && want(w)) return w;
        if (Fl_Group* cg = c->as_group())
            if (W* found = find_in<W>(cg, want)) return found;
    }
    return nullptr;
}

Fl_Window* dialog_window() {
    for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
        if (w->label() && std::string(w->label()) == kOpenTitle && w->shown()) return w;
    return nullptr;
}

// Reads the open dialog and presses its "Cancel" as the operator would.
void look_and_cancel(void* data) {
    auto* seen = static_cast<Seen*>(data);
    Fl_Window* win = dialog_window();
    if (!win) {
        // At most ten seconds.
        if (!panel_test::waited_too_long(seen->ticks, 200, "the file chooser did not open"))
            Fl::repeat_timeout(0.05, look_and_cancel, data);
        return;
    }
    seen->title = win->label();
    if (auto* choice = find_in<Fl_Choice>(win, [](Fl_Choice*) { return true; }))
        for (int i = 0; i < choice->size(); ++i)
            if (const char* t = choice->text(i)) seen->filters.emplace_back(t);
    Fl_Button* cancel = find_in<Fl_Button>(
        win, [](Fl_Button* b) { return b->label() && std::string(b->label()) == "Cancel"; });
    if (cancel) {
        panel_test::click_on(cancel);
        seen->cancelled = !win->shown();
    }
    // Whatever was found, the dialog must not keep the test waiting.
    if (win->shown()) win->hide();
}

TEST(NativeChooserDisplay, OpenDialogHasItsTitleAndFiltersAndCancelKeepsTheDocument) {
    fl_open_display();
    Fl::option(Fl::OPTION_FNFC_USES_GTK, false);
    TempHome home;
    FakeLocaleName locale("C");
    Heart h(&locale);
    Skin skin{SkinSettings{}};
    h.doc->set_from_utf8("One\n\nTwo\n", "kept.txt", ParseOptions{FORMAT_TXT, CANDY_OFF});
    h.prefs->main_window_x = 0;
    h.prefs->main_window_y = 0;
    NativeChooser chooser(h.lang, h.prefs);
    h.set_chooser_part(&chooser);
    {
        MainWindow m(h, &skin);
        lumo_test::show_and_draw(m.window);
        auto* file = dynamic_cast<FilePanel*>(m.root->main->dash->panel(DashSlot::FILES));
        ASSERT_NE(file, nullptr);
        const SubtitleDoc* before = h.doc;
        Seen seen;
        Fl::add_timeout(0.05, look_and_cancel, &seen);
        panel_test::click_on(file->open);  // returns once the dialog is gone
        Fl::remove_timeout(look_and_cancel, &seen);
        EXPECT_EQ(seen.title, kOpenTitle);
        // The toolkit's chooser shows each choice as "name(pattern)" and may add its own
        // all-files entry behind them.
        ASSERT_GE(seen.filters.size(), 4u);
        EXPECT_EQ(seen.filters[0], "Plain or Timed Subtitles(*.{txt,srt})");
        EXPECT_EQ(seen.filters[1], "Plain Subtitles(*.txt)");
        EXPECT_EQ(seen.filters[2], "Timed Subtitles(*.srt)");
        EXPECT_EQ(seen.filters[3], "All files(*)");
        EXPECT_TRUE(seen.cancelled) << "its Cancel button closes it";
        EXPECT_EQ(h.doc, before) << "cancelling keeps the document";
        ASSERT_EQ(h.doc->subs->count(), 2);
        EXPECT_EQ(h.doc->subs->at(1)->source_text(), "Two");
        EXPECT_EQ(h.doc->file_name, "kept.txt");
    }
    h.leave(static_cast<const ChooserPart*>(&chooser));
}

}  // namespace
