// Labelled inputs, the masked password input and the labelled spinner.
#include "gui_helpers.h"

#include <FL/Fl_Secret_Input.H>

#include <memory>
#include <string>
#include <vector>

#include "widgets/lumo_input.h"
#include "widgets/skin.h"

using namespace lumo_test;

namespace {

// Each record holds the composite that called a hook and the event number it passed. The list is
// cleared in SetUp.
struct Event {
    void* source;
    int event;
};
std::vector<Event> events;
// The hooks return 7 and 8, so a test can tell that input_changed and label_clicked hand back the
// hook's own result.
int input_hook(LumoInput* s, int e) {
    events.push_back({s, e});
    return 7;
}
int spinner_hook(LumoSpinner* s, int e) {
    events.push_back({s, e});
    return 8;
}

class LabelledInputTest : public ::testing::Test {
protected:
    // The display is opened before the skin is built. TearDown deletes the window before resetting
    // the skin, because deleting a composite takes its parts out of the skin's style book, so the
    // book must still exist then.
    void SetUp() override {
        fl_open_display();
        skin = std::make_unique<Skin>(SkinSettings{});
        win = new Fl_Double_Window(0, 0, 500, 200);
        win->color(FL_BLACK);
        events.clear();
    }
    void TearDown() override {
        delete win;
        skin.reset();
    }
    std::unique_ptr<Skin> skin;
    Fl_Double_Window* win = nullptr;
};

TEST_F(LabelledInputTest, StructureStylesAndPreferredSize) {
    auto* in = new LumoInput(skin.get(), 10, "Server:");
    win->end();
    // The composite has a single child, the row. The row holds the label and then the frame, and
    // the input sits inside the frame.
    ASSERT_EQ(in->children(), 1);
    EXPECT_EQ(in->child(0), in->input_row);
    ASSERT_EQ(in->input_row->children(), 2);
    EXPECT_EQ(in->input_row->child(0), in->label);
    EXPECT_EQ(in->input_row->child(1), in->input_frame);
    EXPECT_EQ(in->input->parent(), in->input_frame);
    EXPECT_STREQ(in->label->label(), "Server:");
    EXPECT_EQ(in->input->input_type(), FL_NORMAL_INPUT);
    EXPECT_EQ(in->label->labelcolor(), skin->valid_label->label_color);

    // Restyling by id reaches the parts.
    skin->book->apply_all();
    EXPECT_EQ(in->input->color(), skin->text_input->color);
    EXPECT_EQ(in->input->textcolor(), skin->text_input->text_color);
    EXPECT_EQ(in->input_frame->box(), skin->input_frame->box);
    EXPECT_EQ(in->input_frame->color(), skin->input_frame->color);
    EXPECT_EQ(in->input_row->box(), skin->input_row->box);

    // The label's preferred size + 5 + the input's width, plus the outer margins.
    int lw = 0, lh = 0, iw = 0, ih = 0, w = 0, h = 0;
    widget_preferred_size(in->label, lw, lh);
    widget_preferred_size(in->input, iw, ih);
    // A separate brain built for the same input with 10 and 1 must give the same preferred size as
    // the one the composite installed from the 10 passed to its constructor.
    MLInputBrain ten(in->input, 10, 1);
    int tw = 0, th = 0;
    ten.preferred_size(tw, th);
    EXPECT_EQ(iw, tw);
    widget_preferred_size(in, w, h);
    // For example, with a label 50 wide and an input 80 wide the composite asks for 50 + 5 + 80 +
    // 10 = 145.
    EXPECT_EQ(w, lw + 5 + iw + 10);
    EXPECT_EQ(h, std::max(lh, ih) + 4);

    // Laid out at its preferred size: the label, then the input inside its frame.
    in->resize(10, 20, w, h);
    // Placed at (10, 20), the row is inset 5 to the right and 2 down, and the label starts at the
    // row's left edge.
    EXPECT_EQ(in->input_row->x(), 15);
    EXPECT_EQ(in->input_row->y(), 22);
    EXPECT_EQ(in->label->x(), 15);
    EXPECT_EQ(in->label->w(), lw);
    EXPECT_EQ(in->input_frame->x(), 15 + lw + 5);
    EXPECT_EQ(in->input->x(), 15 + lw + 5);
    EXPECT_EQ(in->input->w(), iw);
    EXPECT_EQ(in->input->h(), std::max(lh, ih));  // filled across

    // Leaving the composite takes its parts out of the style book.
    delete in;
    // Only this composite used these styles, so after its deletion applying them finds nothing to
    // restyle.
    EXPECT_EQ(skin->book->apply(STYLE_TEXT_INPUT), 0);
    EXPECT_EQ(skin->book->apply(STYLE_INPUT_FRAME), 0);
}

TEST_F(LabelledInputTest, HookHearsChangesAndLabelClicks) {
    auto* in = new LumoInput(skin.get(), 8, "Login:");
    auto* quiet = new LumoInput(skin.get(), 8, "Quiet:");
    win->end();
    in->resize(0, 0, 400, 40);
    quiet->resize(0, 100, 400, 40);
    show_and_draw(win);

    // Without a hook nothing happens.
    EXPECT_EQ(quiet->input_changed(), 0);
    EXPECT_EQ(quiet->label_clicked(), 0);
    quiet->input->do_callback();
    click(win, quiet->label->x() + 3, quiet->label->y() + 3);
    EXPECT_TRUE(events.empty());

    in->hook = input_hook;
    // With the hook set, the input's callback reports event 0 and a click on the label reports
    // event 1, both with the composite as source.
    in->input->do_callback();  // the input's own callback
    click(win, in->label->x() + 3, in->label->y() + 3);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].source, in);
    EXPECT_EQ(events[0].event, 0);
    EXPECT_EQ(events[1].source, in);
    EXPECT_EQ(events[1].event, 1);
    EXPECT_EQ(in->input_changed(), 7);
}

TEST_F(LabelledInputTest, ValidationColoursTheLabel) {
    auto* plain = new LumoInput(skin.get(), 5, "Password:");
    auto* server = new LumoInputNonEmpty(skin.get(), 10, "Server:");
    win->end();
    struct Case {
        const char* value;
        bool non_empty_ok;
    };
    // A plain input accepts every value. The non-empty input rejects values made only of spaces,
    // tabs, carriage returns and newlines, and accepts any other character, including the two-byte
    // UTF-8 one in the last case.
    for (const Case& c : {Case{"", false}, Case{" \t", false}, Case{"\r\n \t", false},
                          Case{" a", true}, Case{"x", true}, Case{"\xc3\xa9", true}}) {
        plain->input->value(c.value);
        server->input->value(c.value);
        EXPECT_TRUE(plain->validate()) << '"' << c.value << '"';
        EXPECT_EQ(server->validate(), c.non_empty_ok) << '"' << c.value << '"';
        EXPECT_EQ(server->label->labelcolor(), c.non_empty_ok ? skin->valid_label->label_color
                                                              : skin->invalid_label->label_color);
    }

    // The label is drawn in the verdict's colour.
    server->resize(0, 0, 400, 40);
    server->input->value(" \t");
    server->validate();
    show_and_draw(win);
    // The lambda counts pixels in the label's rectangle that exactly match a colour. At least one
    // pixel in the verdict's colour and none in the other shows which colour the label was drawn
    // in.
    auto count = [&](Fl_Color c) {
        const Rgb want = rgb_of(c);
        const Fl_Widget* l = server->label;
        std::vector<uchar> buf(static_cast<size_t>(l->w() * l->h() * 3));
        win->make_current();
        fl_read_image(buf.data(), l->x(), l->y(), l->w(), l->h());
        int n = 0;
        // The buffer holds three bytes per pixel, so i steps by 3 and stops before a partial
        // triple.
        for (size_t i = 0; i + 2 < buf.size(); i += 3)
            if (buf[i] == want[0] && buf[i + 1] == want[1] && buf[i + 2] == want[2]) ++n;
        return n;
    };
    EXPECT_GT(count(skin->invalid_label->label_color), 0);
    EXPECT_EQ(count(skin->valid_label->label_color), 0);
    server->input->value("venue");
    server->validate();
    redraw_now(win);
    EXPECT_GT(count(skin->valid_label->label_color), 0);
    EXPECT_EQ(count(skin->invalid_label->label_color), 0);
}

TEST_F(LabelledInputTest, PasswordInputNeverShowsTheText) {
    auto* a = new LumoSecretInput(skin.get(), 8, "Password:");
    auto* b = new LumoSecretInput(skin.get(), 8, "Password:");
    auto* c = new LumoInput(skin.get(), 8, "Password:");
    auto* d = new LumoInput(skin.get(), 8, "Password:");
    win->end();
    skin->book->apply_all();
    LumoInput* all[] = {a, b, c, d};
    // Both pairs use two different seven-character values. The four inputs are stacked 45 pixels
    // apart, so their 40-pixel-high rectangles never overlap.
    const char* values[] = {"hunter2", "letmein", "hunter2", "letmein"};
    int y = 0;
    for (int i = 0; i < 4; ++i) {
        all[i]->resize(0, y, 400, 40);
        all[i]->input->value(values[i]);
        y += 45;
    }
    EXPECT_NE(dynamic_cast<Fl_Secret_Input*>(a->input), nullptr);
    EXPECT_EQ(a->input->input_type(), FL_SECRET_INPUT);
    // Masking affects only drawing: the input still returns the typed value.
    EXPECT_STREQ(a->input->value(), "hunter2");  // the value itself is kept
    // Same layout as the plain input.
    EXPECT_EQ(a->input->x(), c->input->x());
    EXPECT_EQ(a->input->w(), c->input->w());
    EXPECT_EQ(a->input->color(), c->input->color());

    show_and_draw(win);
    auto grab = [&](LumoInput* in) {
        win->make_current();
        std::vector<uchar> buf(static_cast<size_t>(in->input->w() * in->input->h() * 3));
        fl_read_image(buf.data(), in->input->x(), in->input->y(), in->input->w(), in->input->h());
        return buf;
    };
    // Two masked values of the same length look the same; in clear they differ.
    EXPECT_EQ(grab(a), grab(b));
    EXPECT_NE(grab(c), grab(d));
}

TEST_F(LabelledInputTest, SpinnerRangeHookAndSize) {
    auto* sp = new LumoSpinner(skin.get(), "Delay:");
    win->end();
    EXPECT_EQ(sp->input->parent(), sp->input_frame);
    // The spinner's label takes its colour and size from the net_label style, not from
    // valid_label.
    EXPECT_EQ(sp->label->labelcolor(), skin->net_label->label_color);
    EXPECT_EQ(sp->label->labelsize(), skin->net_label->label_size);
    int iw = 0, ih = 0;
    widget_preferred_size(sp->input, iw, ih);
    fl_font(sp->input->textfont(), sp->input->textsize());
    int zw = 0, zh = 0;
    fl_measure("0000000", zw, zh, 1);
    // The input's preferred size is that of seven zeros measured in its own text font and size.
    EXPECT_EQ(iw, zw);
    EXPECT_EQ(ih, zh);

    // The spinner counts from 0 to 60 in steps of 0.1, starting at 0, so one step up must give
    // 0.1.
    sp->input->range(0, 60);
    sp->input->step(0.1);
    sp->input->type(FL_FLOAT_INPUT);
    sp->input->value(0);
    sp->hook = spinner_hook;
    int w = 0, h = 0;
    widget_preferred_size(sp, w, h);
    sp->resize(0, 0, w, h);
    show_and_draw(win);

    // The up arrow steps within the range and reports through the hook.
    Fl_Widget* up = sp->input->child(1);
    ASSERT_NE(up, nullptr);
    // Pushing at the centre of child(1) steps the value up and reports event 0 through the hook,
    // with the spinner as source.
    push(win, up->x() + up->w() / 2, up->y() + up->h() / 2);
    release(win, up->x() + up->w() / 2, up->y() + up->h() / 2);
    EXPECT_NEAR(sp->input->value(), 0.1, 1e-9);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().source, sp);
    EXPECT_EQ(events.back().event, 0);

    // Typed values beyond the range are held at its ends.
    auto* text = static_cast<Fl_Input*>(sp->input->child(0));
    text->value("100");
    // The text's callback takes the typed value, and a value outside 0..60 is held at the nearer
    // end: 100 gives 60 and -5 gives 0.
    text->do_callback();
    EXPECT_DOUBLE_EQ(sp->input->value(), 60);
    text->value("-5");
    text->do_callback();
    EXPECT_DOUBLE_EQ(sp->input->value(), 0);

    events.clear();
    // A click on the label reports event 1. Once the hook is cleared, label_clicked returns 0.
    click(win, sp->label->x() + 2, sp->label->y() + 2);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event, 1);
    sp->hook = nullptr;
    EXPECT_EQ(sp->label_clicked(), 0);
}

}  // namespace
