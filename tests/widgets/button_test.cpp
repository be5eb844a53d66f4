// The program's buttons: plain, auto-repeat, cycling and image buttons.
#include "gui_helpers.h"

#include <FL/Fl_Image.H>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "widgets/lumo_button.h"

using namespace lumo_test;

namespace {

// Each test gets a fresh 300 x 200 double-buffered window filled red, so any pixel a widget leaves
// undrawn reads back as red. Widgets created while the window is the current group become its
// children, and deleting the window in TearDown deletes them too.
class ButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        win = new Fl_Double_Window(0, 0, 300, 200);
        win->color(FL_RED);
    }
    void TearDown() override { delete win; }
    Fl_Double_Window* win = nullptr;
};

// One counter is shared by every test through count_click, so each test sets it to zero right
// before the events it counts.
int clicks = 0;
void count_click(Fl_Widget*, void*) {
    ++clicks;
}

TEST_F(ButtonTest, PreferredSizesWithAndWithoutPadding) {
    auto* b = new LumoButton(10, 10, "Open Subtitles");
    win->end();
    b->box(FL_UP_BOX);
    b->labelsize(18);
    // The measurement below uses the current drawing font, so it is set to the label's font and
    // size 18; with any other font the expected width would differ from the button's.
    fl_font(b->labelfont(), 18);
    int lw = 0, lh = 0;
    fl_measure("Open Subtitles", lw, lh, 1);
    int w = 0, h = 0;
    ASSERT_TRUE(b->preferred_size(w, h));
    // The button's own answer has no padding: it is the label's measured size plus the box borders
    // only.
    EXPECT_EQ(w, lw + Fl::box_dw(FL_UP_BOX));
    EXPECT_EQ(h, lh + Fl::box_dh(FL_UP_BOX));
    // The packing groups ask the brain, which adds the 20 x 6.
    int pw = 0, ph = 0;
    widget_preferred_size(b, pw, ph);
    EXPECT_EQ(pw, w + 20);
    EXPECT_EQ(ph, h + 6);
    ASSERT_NE(widget_brain(b), nullptr);

    // This button is created after win->end(), so it belongs to no group and is deleted here by
    // hand.
    auto* r = new LumoRepeatButton();
    EXPECT_EQ(r->w(), 0);
    EXPECT_EQ(r->label(), nullptr);
    ASSERT_NE(widget_brain(r), nullptr);
    delete r;
}

TEST_F(ButtonTest, ClickRunsTheCallbackAndKeepsTheBrain) {
    auto* b = new LumoButton(80, 30, "Go");
    // The button covers x 20..100 and y 20..50, so (50, 30) lies inside it and (250, 150) lies
    // outside.
    b->resize(20, 20, 80, 30);
    win->end();
    b->callback(count_click);
    // The brain pointer is kept so the test can check that handling a click does not replace it.
    WidgetBrain* brain = widget_brain(b);
    show_and_draw(win);
    clicks = 0;
    click(win, 50, 30);
    EXPECT_EQ(clicks, 1);
    click(win, 250, 150);  // outside
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(widget_brain(b), brain);
}

TEST_F(ButtonTest, RepeatButtonRepeatsWhilePressed) {
    auto* r = new LumoRepeatButton();
    r->resize(20, 20, 60, 30);
    win->end();
    r->callback(count_click);
    show_and_draw(win);
    clicks = 0;
    // (40, 30) is inside the button's 20..80 x 20..50 rectangle; the callback must run once at the
    // push itself, before any wait.
    push(win, 40, 30);
    EXPECT_EQ(clicks, 1);  // at once
    // Then again and again while held (bounded wait).
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (clicks < 3 && std::chrono::steady_clock::now() < until) Fl::wait(0.05);
    EXPECT_GE(clicks, 3);
    release(win, 40, 30);
    // The count is taken at release; the 700 ms of event processing that follows must add nothing,
    // which shows that releasing stops the repeat.
    const int after = clicks;
    const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(700);
    while (std::chrono::steady_clock::now() < settle) Fl::wait(0.05);
    EXPECT_EQ(clicks, after);
}

TEST_F(ButtonTest, InactiveButtonIsDarkenedTowardBlack) {
    // b covers 50..150 x 50..90 and the hidden-type button covers 200..260 x 50..90, so each
    // probed pixel falls in exactly one of them or on the red window.
    auto* b = new LumoButton(100, 40, "");
    b->resize(50, 50, 100, 40);
    auto* hidden = new LumoButton(60, 40, "");
    hidden->resize(200, 50, 60, 40);
    hidden->type(FL_HIDDEN_BUTTON);
    hidden->color(FL_WHITE);
    win->end();
    b->box(FL_BORDER_FRAME);  // a one-pixel frame in the button's colour, inside unfilled
    b->color(FL_GREEN);
    b->labelcolor(FL_YELLOW);
    show_and_draw(win);

    EXPECT_EQ(pixel(win, 50, 70), rgb_of(FL_GREEN));   // the frame
    // (100, 60) is inside the frame, where FL_BORDER_FRAME paints nothing, so black there shows
    // that the button fills its area before drawing the box.
    EXPECT_EQ(pixel(win, 100, 60), rgb_of(FL_BLACK));  // filled black first
    EXPECT_EQ(pixel(win, 230, 70), rgb_of(FL_RED));    // a hidden-type button draws nothing

    b->deactivate();
    redraw_now(win);
    // fl_color_average keeps 0.33 of the green and takes the rest from black; the frame of the
    // inactive button must then equal that colour passed through fl_inactive.
    const Fl_Color darkened = fl_color_average(FL_GREEN, FL_BLACK, 0.33f);
    EXPECT_EQ(pixel(win, 50, 70), rgb_of(fl_inactive(darkened)));
    // The darkening is applied only while drawing: afterwards the button still reports its own
    // colour and label colour.
    EXPECT_EQ(b->color(), FL_GREEN);  // restored after drawing
    EXPECT_EQ(b->labelcolor(), FL_YELLOW);

    // Inactive through its parent as well.
    b->activate();
    // b's own flag is active again, so only the parent makes it inactive; the frame must still be
    // darkened, and it returns to green once the window is reactivated.
    win->deactivate();
    redraw_now(win);
    EXPECT_EQ(pixel(win, 50, 70), rgb_of(fl_inactive(darkened)));
    win->activate();
    redraw_now(win);
    EXPECT_EQ(pixel(win, 50, 70), rgb_of(FL_GREEN));
}

struct RecordingCycle : CycleButton {
    std::vector<int> changes;
    explicit RecordingCycle(const char* const* l) : CycleButton(l) {}
    // Each state handed to state_changed is recorded, so a test can check both the order and the
    // number of changes.
    void state_changed(int s) override { changes.push_back(s); }
};

TEST_F(ButtonTest, CycleButtonStepsThroughItsLabels) {
    static const char* plus_minus[] = {"+", "-", nullptr};
    auto* c = new RecordingCycle(plus_minus);
    c->resize(10, 10, 40, 40);
    win->end();
    EXPECT_EQ(c->state, 0);
    EXPECT_STREQ(c->label(), "+");
    show_and_draw(win);
    // Each click moves the state up by one and wraps from the last label back to 0, so two clicks
    // give the changes 1 and then 0.
    click(win, 20, 20);
    EXPECT_EQ(c->state, 1);
    EXPECT_STREQ(c->label(), "-");
    click(win, 20, 20);
    EXPECT_EQ(c->state, 0);
    EXPECT_STREQ(c->label(), "+");
    EXPECT_EQ(c->changes, (std::vector<int>{1, 0}));

    // The labels were copied.
    char text[] = "abc";
    const char* table[] = {text, nullptr};
    RecordingCycle copy(table);
    // The table points into a writable array; changing it after construction must leave the label
    // as "abc", which shows the constructor copied the text.
    text[0] = 'x';
    EXPECT_STREQ(copy.label(), "abc");
    win->remove(copy);
}

TEST_F(ButtonTest, CycleButtonMisuseWritesItsDiagnosticLine) {
    static const char* two[] = {"A", "B", nullptr};
    win->end();
    // With no current group, the stack object c joins no window, so only its scope exit destroys
    // it.
    Fl_Group::current(nullptr);
    RecordingCycle c(two);
    // A valid state is set first, so every failing case below can check that the state stays 1 and
    // the label stays "B".
    c.set_state(1);
    const std::regex line(
        "R: \\d\\d-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d \\(CycleButton::set_state\\) "
        "Cannot set state to (-?\\d+) when there are only (\\d+) labels!\n");
    struct Case {
        int s;
    };
    // The cases are one past the end, a negative state and one far beyond. Each is captured on its
    // own, so regex_match must match exactly one whole line per call.
    for (const Case& k : {Case{2}, Case{-1}, Case{100}}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.set_state(k.s), 1);
        const std::string err = testing::internal::GetCapturedStderr();
        std::smatch m;
        ASSERT_TRUE(std::regex_match(err, m, line)) << err;
        EXPECT_EQ(m[1].str(), std::to_string(k.s));
        EXPECT_EQ(m[2].str(), "2");
        EXPECT_EQ(c.state, 1);
        EXPECT_STREQ(c.label(), "B");
    }

    // Without labels the state becomes -1 and clicks do nothing.
    testing::internal::CaptureStderr();
    // A null table and a table holding only the terminator both give zero labels. Construction
    // still tries state 0, which writes the diagnostic, and leaves the state at -1. Later
    // callbacks then change nothing and report nothing.
    RecordingCycle none(nullptr);
    static const char* empty[] = {nullptr};
    RecordingCycle none2(empty);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Cannot set state to 0 when there are only 0 labels!\n"), std::string::npos);
    EXPECT_EQ(none.state, -1);
    EXPECT_EQ(none2.state, -1);
    none.do_callback();
    none.do_callback();
    EXPECT_EQ(none.state, -1);
    EXPECT_TRUE(none.changes.empty());
}

// An image that counts its deletion.
struct CountedImage : Fl_Image {
    // The destructor increments *deleted, so the test can count how many times images are
    // destroyed.
    int* deleted;
    CountedImage(int* d) : Fl_Image(4, 4, 0), deleted(d) {}
    ~CountedImage() override { ++*deleted; }
};

TEST_F(ButtonTest, ImageButtonSelectsAndOwnsItsImages) {
    int deleted = 0;
    auto* a = new CountedImage(&deleted);
    auto* b = new CountedImage(&deleted);
    win->end();
    Fl_Group::current(nullptr);
    {
        // The indices run from 0 to 3: entry 2 clears the image and entry 3 repeats a. Indices
        // outside 0..3 are ignored and leave the last image in place.
        ImageButton button({a, b, nullptr, a});
        EXPECT_EQ(button.image(), a);
        EXPECT_EQ(button.align(), FL_ALIGN_IMAGE_BACKDROP);
        button.select_image(1);
        EXPECT_EQ(button.image(), b);
        button.select_image(2);
        EXPECT_EQ(button.image(), nullptr);
        button.select_image(3);
        EXPECT_EQ(button.image(), a);
        button.select_image(4);  // outside the list: ignored
        button.select_image(-1);
        EXPECT_EQ(button.image(), a);
    }
    // When the button leaves scope it destroys each distinct image exactly once: a counts once
    // although it is listed twice, and the null entry adds nothing.
    EXPECT_EQ(deleted, 2);  // each image once
}

}  // namespace
