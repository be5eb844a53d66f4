// "Spaces" across a restart: the operator unchecks it in the file panel and quits through the
// quit question's "Quit"; the user-interface loop returns, the controller writes the settings as
// at every end, and the next start shows the check unchecked. The whole user-interface loop
// runs, driven from toolkit timeouts with clicks through the toolkit, within a time limit.
#include "tests/operator/panels/panel_test_util.h"  // first: the test framework before X11

#include <string>

#include "operator/app/ui_loop.h"
#include "operator/panels/file_panel.h"
#include "operator/panels/panel_tree.h"
#include "operator/settings/prefs.h"
#include "operator/windows/ask_window.h"

namespace {

// One run of the loop as the operator sees it: what the check showed at start, and whether
// the quit question was answered.
struct LoopRun {
    bool uncheck = false;  // the operator unchecks "Spaces" before quitting
    int spaces_at_start = -1;
    int spaces_after = -1;
    bool asked = false;
    int ticks = 0;
};

// Bounded: ten seconds for a step.
bool give_up(LoopRun* run, const char* what) {
    return panel_test::waited_too_long(run->ticks, 200, what);
}

using panel_test::shown_root;

// Presses "Quit", the question's first answer, once the question is open inside the window.
void answer_quit(void* data) {
    auto* run = static_cast<LoopRun*>(data);
    TotalPanel* root = shown_root();
    Fl_Window* win = root ? root->window() : nullptr;
    for (int i = 0; win && i < win->children(); ++i) {
        auto* ask = dynamic_cast<AskWindow*>(win->child(i));
        if (!ask || !ask->shown() || ask->dialog->buttons.empty()) continue;
        run->asked = true;
        EXPECT_STREQ(ask->dialog->buttons.front()->label(), "Quit");
        panel_test::click_on(ask->dialog->buttons.front());
        return;
    }
    if (!give_up(run, "no quit question")) Fl::repeat_timeout(0.05, answer_quit, data);
}

void operate(void* data) {
    auto* run = static_cast<LoopRun*>(data);
    TotalPanel* root = shown_root();
    auto* file =
        root ? dynamic_cast<FilePanel*>(root->main->dash->panel(DashSlot::FILES)) : nullptr;
    if (!file || !file->spaces->visible_r()) {
        if (!give_up(run, "no main window")) Fl::repeat_timeout(0.05, operate, data);
        return;
    }
    run->ticks = 0;
    run->spaces_at_start = file->spaces->value();
    if (run->uncheck) panel_test::click_on(file->spaces);
    run->spaces_after = file->spaces->value();
    Fl::add_timeout(0.05, answer_quit, data);
    panel_test::click_on(file->quit);  // the question runs inside
}

// The loop must have returned by then: the window went on showing after "Quit".
void watchdog(void*) {
    int ticks = 0;
    panel_test::waited_too_long(ticks, 0, "the user-interface loop did not end after Quit");
}

LoopRun run_once(const FakeLocaleName& locale, bool uncheck) {
    LoopRun run;
    run.uncheck = uncheck;
    Heart h(&locale);
    h.prefs->fullscreen = 0;
    Fl::add_timeout(0.05, operate, &run);
    Fl::add_timeout(20.0, watchdog);
    EXPECT_EQ(run_user_interface(h, {}), 0);
    Fl::remove_timeout(watchdog);
    Fl::remove_timeout(operate, &run);
    Fl::remove_timeout(answer_quit, &run);
    EXPECT_FALSE(h.rebuild);
    return run;  // the controller goes here and writes the settings
}

TEST(SpacesAtQuit, UncheckedThenQuitThroughTheQuestionStaysUncheckedAtTheNextStart) {
    fl_open_display();
    TempHome home;
    FakeLocaleName locale("C");
    const LoopRun first = run_once(locale, true);
    EXPECT_EQ(first.spaces_at_start, 1) << "checked at a first start";
    EXPECT_EQ(first.spaces_after, 0);
    EXPECT_TRUE(first.asked);
    EXPECT_EQ(settings_value(read_file(home.settings_file()), "with-spaces"), "0");
    const LoopRun next = run_once(locale, false);
    EXPECT_EQ(next.spaces_at_start, 0) << "the next start shows it unchecked";
    EXPECT_TRUE(next.asked);
}

}  // namespace
