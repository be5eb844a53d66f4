// The title's look as the operator changes it in the running main window: the colour panel
// (opened from the information panel) recolours a candy-coloured subtitle on screen, the font
// panel (opened with "Text Settings") recolours and enlarges the title text, and a line clicked
// in its font list draws the main title or the billboard's in that face (compared with the same
// text drawn in the face and in the one before); the settings written at the end hold the new
// values. Driven by clicks through the toolkit, checked by the title's pixels (pictures in
// test-out/).
#include "tests/operator/panels/panel_test_util.h"  // first: the test framework before X11

#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>
#include <string>
#include <vector>

#include "model/subtitle_doc.h"
#include "model/subtitle_formats.h"
#include "operator/panels/candy_panel.h"
#include "operator/panels/file_panel.h"
#include "operator/panels/font_panel.h"
#include "operator/panels/info_panel.h"
#include "operator/panels/panel_tree.h"
#include "operator/panels/title_panel.h"
#include "operator/settings/prefs.h"
#include "operator/windows/billboard_window.h"
#include "operator/windows/main_window.h"
#include "tests/widgets/render_helpers.h"
#include "widgets/skin.h"

namespace {

using panel_test::click_on;

// What the widget of the window shows now, read back from the window.
Canvas shot(Fl_Window* win, Fl_Widget* t, const char* name) {
    lumo_test::redraw_now(win);
    Fl::flush();
    Canvas c = read_window(win, t->x(), t->y(), t->w(), t->h());
    c.save(name);
    return c;
}

// The main window's title display (or another widget of the main window).
Canvas title_shot(MainWindow& m, const char* name, Fl_Widget* t = nullptr) {
    return shot(m.window, t ? t : m.root->title, name);
}

// Pixels whose colour a person would call white (text edges are shaded, so only the inside).
int whitish(const Canvas& c) {
    int n = 0;
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            const unsigned v = c.rgb_at(x, y);
            if (((v >> 16) & 0xFF) >= 235 && ((v >> 8) & 0xFF) >= 235 && (v & 0xFF) >= 235) ++n;
        }
    return n;
}

int inked_height(const Canvas& c) {
    const std::vector<int> rows = c.inked_rows(0x000000);
    return rows.empty() ? 0 : rows.back() - rows.front() + 1;
}

int first_inked_row(const Canvas& c) {
    const std::vector<int> rows = c.inked_rows(0x000000);
    return rows.empty() ? -1 : rows.front();
}

// The text drawn on black in one toolkit font, as the toolkit draws plain text anywhere: what
// the title must look like once that font is chosen.
Canvas text_in_font(const char* text, Fl_Font font, int size, Fl_Color color) {
    fl_font(font, size);
    int w = 0, h = 0;
    fl_measure(text, w, h, 0);
    Canvas c;
    c.w = w + 20;
    c.h = h + 20;
    Fl_Offscreen off = fl_create_offscreen(c.w, c.h);
    fl_begin_offscreen(off);
    fl_color(FL_BLACK);
    fl_rectf(0, 0, c.w, c.h);
    fl_font(font, size);
    fl_color(color);
    fl_draw(text, 10, 10 + h - fl_descent());
    c.rgb.assign(static_cast<size_t>(c.w * c.h * 3), 0);
    fl_read_image(c.rgb.data(), 0, 0, c.w, c.h);
    fl_end_offscreen();
    fl_delete_offscreen(off);
    return c;
}

// The bright pixels of a picture (the glyphs' cores, not their shaded edges), cut to the
// rectangle they fill.
struct Ink {
    int w = 0, h = 0;
    std::vector<bool> on;
    int count = 0;
    bool at(int x, int y) const { return x < w && y < h && on[static_cast<size_t>(y * w + x)]; }
};

Ink ink_of(const Canvas& c) {
    auto bright = [&](int x, int y) {
        const unsigned v = c.rgb_at(x, y);
        return std::max({(v >> 16) & 0xFFu, (v >> 8) & 0xFFu, v & 0xFFu}) >= 128;
    };
    int x0 = c.w, y0 = c.h, x1 = -1, y1 = -1;
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
            if (bright(x, y)) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    Ink ink;
    if (x1 < 0) return ink;
    ink.w = x1 - x0 + 1;
    ink.h = y1 - y0 + 1;
    ink.on.assign(static_cast<size_t>(ink.w * ink.h), false);
    for (int y = 0; y < ink.h; ++y)
        for (int x = 0; x < ink.w; ++x)
            if (bright(x0 + x, y0 + y)) {
                ink.on[static_cast<size_t>(y * ink.w + x)] = true;
                ++ink.count;
            }
    return ink;
}

// How unlike two pictures of text are: the share of bright pixels that only one of them has,
// the two laid over each other at their ink's top left corner. 0 for the same glyphs.
double unlike(const Canvas& a, const Canvas& b) {
    const Ink p = ink_of(a), q = ink_of(b);
    if (p.count == 0 || q.count == 0) return 1;
    int differ = 0;
    for (int y = 0; y < std::max(p.h, q.h); ++y)
        for (int x = 0; x < std::max(p.w, q.w); ++x) differ += p.at(x, y) != q.at(x, y);
    return static_cast<double>(differ) / std::max(p.count, q.count);
}

// Chooses toolkit font `font` as the operator does: the font list opened with "Font" when it
// is closed, its line brought into view and clicked.
void choose_font(FontPanel* panel, Fl_Window* win, Fl_Font font) {
    FontChooser* list = panel->fonts;
    if (!list->Fl_Widget::visible()) {
        click_on(panel->font);
        lumo_test::redraw_now(win);
    }
    ASSERT_TRUE(list->Fl_Widget::visible());
    const int line = font + 1;  // line i + 1 stands for toolkit font i
    ASSERT_LE(line, list->size());
    list->topline(line);
    lumo_test::redraw_now(win);
    int x = list->x() + list->w() / 2, y = list->y() + Fl::box_dy(list->box()) + 3;
    for (Fl_Window* w = list->window(); w->window(); w = w->window()) {
        x += w->x();
        y += w->y();
    }
    lumo_test::click(win, x, y);
    ASSERT_EQ(list->value(), line) << "the click fell on the font's line";
}

template <class P>
P* panel_of(MainWindow& m, DashSlot slot) {
    return dynamic_cast<P*>(m.root->main->dash->panel(slot));
}

// The middle of the colour chooser's circle: no saturation, so white at full value.
void click_chooser_centre(lumo::Fl_Color_Chooser* c) {
    click_on(&c->huebox);
    Fl::flush();
}

TEST(FontTitle, ColourAndFontPanelsChangeTheTitleOnScreenAndInTheSettings) {
    fl_open_display();
    TempHome home;
    FakeLocaleName locale("C");
    Fl_Color slot0 = 0, title_color = 0;
    int title_size = 0;
    {
        Heart h(&locale);
        Skin skin{SkinSettings{}};
        h.prefs->with_spaces = 0;
        // Wide enough for the row with the colour and font panels open.
        h.prefs->main_window_x = 0;
        h.prefs->main_window_y = 0;
        h.prefs->main_window_width = 1280;
        h.prefs->main_window_height = 900;
        h.doc->set_from_utf8("* Good evening, everyone.\n", "c.txt",
                             ParseOptions{FORMAT_TXT, CANDY_ALWAYS});
        MainWindow m(h, &skin);
        lumo_test::show_and_draw(m.window);
        FilePanel* file = panel_of<FilePanel>(m, DashSlot::FILES);
        InfoPanel* info = panel_of<InfoPanel>(m, DashSlot::INFO);
        ASSERT_TRUE(file && info);

        // The colour panel: candy slot 0 (selected at start) made white through its chooser.
        h.show_next();
        const unsigned speaker = toolkit_rgb(h.prefs->candy_colors[0]);
        Canvas before = title_shot(m, "font-title-candy-before");
        ASSERT_GT(before.count(speaker), 50) << "the speaker's colour on screen";
        ASSERT_LT(whitish(before), 10);
        click_on(info->candy);
        auto* candy = panel_of<CandyPanel>(m, DashSlot::CANDY);
        ASSERT_TRUE(candy && candy->visible());
        lumo_test::redraw_now(m.window);
        EXPECT_EQ(candy->selected, 0);
        click_chooser_centre(candy->chooser);
        Canvas after = title_shot(m, "font-title-candy-after");
        EXPECT_EQ(after.count(speaker), 0) << "no pixel keeps the old colour";
        EXPECT_GT(whitish(after), 50);
        slot0 = h.prefs->candy_colors[0];
        EXPECT_GE(slot0 >> 24, 0xF0u);

        // The font panel: the welcome text's yellow becomes white, then the text grows.
        h.show_splash();
        const unsigned yellow = toolkit_rgb(h.prefs->title_font_color);
        before = title_shot(m, "font-title-before");
        ASSERT_GT(before.count(yellow), 100);
        const int height_before = inked_height(before);
        click_on(file->text_settings);
        FontPanel* font = m.root->main->dash->font_panel();
        ASSERT_TRUE(font && font->visible());
        EXPECT_GT(font->reference_height, 0) << "the main title's height";
        lumo_test::redraw_now(m.window);
        click_on(font->color);
        lumo_test::redraw_now(m.window);
        ASSERT_TRUE(font->chooser->visible());
        click_chooser_centre(font->chooser);
        after = title_shot(m, "font-title-white");
        EXPECT_EQ(after.count(yellow), 0);
        EXPECT_GT(whitish(after), 100);
        for (int i = 0; i < 10; ++i) click_on(font->size->child(1));
        EXPECT_EQ(h.prefs->title_font_size, 40);
        after = title_shot(m, "font-title-larger");
        title_shot(m, "font-title-window", m.root);
        EXPECT_GT(inked_height(after), height_before + 5) << "larger text on screen";
        title_color = h.prefs->title_font_color;
        title_size = h.prefs->title_font_size;
        EXPECT_NE(title_color, 0xFFFF0000u);
        m.window->hide();
    }
    // The settings written at the end give the next start the same look.
    Heart next(&locale);
    EXPECT_EQ(next.prefs->candy_colors[0], slot0);
    EXPECT_EQ(next.prefs->title_font_color, title_color);
    EXPECT_EQ(next.prefs->title_font_size, title_size);
}

// "Projector" checked: the billboard window, shown and drawn, or null when it did not come.
BBWindow* open_billboard(Heart& h, BillboardWindows& billboard) {
    h.projector_checked(true);
    // The window comes after the current event.
    for (int i = 0; i < 100 && !billboard.exists(); ++i) Fl::wait(0.02);
    if (!billboard.exists()) return nullptr;
    BBWindow* bb = billboard.window();
    lumo_test::show_and_draw(bb);
    return bb;
}

// The main window at the top of the screen, the billboard on the same screen below it, and no
// blank between subtitles.
void place_beside_billboard(Prefs& p) {
    p.with_spaces = 0;
    p.fullscreen = 0;
    p.main_window_x = 0;
    p.main_window_y = 0;
    p.main_window_width = 1280;
    p.main_window_height = 600;
    p.bb_screen_num = 0;
    p.bb_window_x = 100;
    p.bb_window_y = 620;
    p.bb_window_width = 600;
    p.bb_window_height = 300;
}

TEST(FontTitle, WhileTheBillboardIsOpenTheFontPanelChangesItsTitle) {
    fl_open_display();
    Fl::lock();  // the program holds the toolkit lock, which also sets up Fl::awake
    TempHome home;
    FakeLocaleName locale("C");
    Heart h(&locale);
    Skin skin{SkinSettings{}};
    Prefs& p = *h.prefs;
    place_beside_billboard(p);
    p.bb_title_border_size = 0;
    h.doc->set_from_utf8("Hello there\n", "b.txt", ParseOptions{FORMAT_TXT, CANDY_OFF});
    BillboardWindows billboard(h, &skin);
    {
        MainWindow m(h, &skin);
        lumo_test::show_and_draw(m.window);
        h.show_next();
        BBWindow* bb = open_billboard(h, billboard);
        ASSERT_NE(bb, nullptr);
        DashPanel* dash = m.root->main->dash;
        FontPanel* font = dash->font_panel();
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->target, dash->detached_cfg);
        bb->resize(bb->x(), bb->y(), 600, 400);
        EXPECT_EQ(font->reference_height, 400) << "the billboard tells its new height";
        lumo_test::show_and_draw(bb);
        const Canvas main_before = title_shot(m, "font-bb-main-before");
        const Canvas bb_before = shot(bb, bb->title, "font-bb-before");
        ASSERT_GT(inked_height(bb_before), 10);
        click_on(panel_of<FilePanel>(m, DashSlot::FILES)->text_settings);
        ASSERT_TRUE(font->visible());
        lumo_test::redraw_now(m.window);
        for (int i = 0; i < 10; ++i) click_on(font->size->child(1));
        for (int i = 0; i < 10; ++i) click_on(font->border->child(1));
        EXPECT_EQ(p.bb_title_font_size, 50);
        EXPECT_EQ(font->border->value(), 10);
        EXPECT_EQ(p.bb_title_border_size, 40) << "10 % of the billboard's 400 pixels";
        const Canvas bb_after = shot(bb, bb->title, "font-bb-after");
        EXPECT_GT(inked_height(bb_after), inked_height(bb_before) + 5);
        EXPECT_GE(first_inked_row(bb_after), first_inked_row(bb_before) + 30)
            << "the border keeps the text off the top";
        const Canvas main_after = title_shot(m, "font-bb-main-after");
        EXPECT_EQ(inked_height(main_after), inked_height(main_before)) << "the main title stays";
        EXPECT_EQ(p.title_border_size, 0);

        // Unchecked, the panel edits the main title again, measured against its own height.
        h.projector_checked(false);
        EXPECT_EQ(font->target, dash->attached_cfg);
        EXPECT_EQ(font->reference_height, m.root->title->h());
        EXPECT_EQ(font->border->value(), 0);
        for (int i = 0; i < 100 && billboard.exists(); ++i) Fl::wait(0.02);
        EXPECT_FALSE(billboard.exists());
        m.window->hide();
    }
    Fl::unlock();
}

TEST(FontTitle, AFontChosenInTheListDrawsTheTitleAndStays) {
    fl_open_display();
    TempHome home;
    FakeLocaleName locale("C");
    const char* first = "Good evening, everyone.";
    const char* second = "Quiet, please!";
    // Each face chosen in turn, with the face the title had before it.
    const struct {
        Fl_Font font;
        const char* line;
        Fl_Font old;
    } faces[] = {
        {FL_HELVETICA_ITALIC, "sans italic", FL_HELVETICA},
        {FL_TIMES, "serif", FL_HELVETICA_ITALIC},
        {FL_COURIER_BOLD, "mono bold", FL_TIMES},
        {FL_TIMES_BOLD_ITALIC, "serif bold italic", FL_COURIER_BOLD},
    };
    {
        Heart h(&locale);
        Skin skin{SkinSettings{}};
        Prefs& p = *h.prefs;
        p.with_spaces = 0;
        p.main_window_x = 0;
        p.main_window_y = 0;
        p.main_window_width = 1280;
        p.main_window_height = 900;
        h.doc->set_from_utf8((std::string(first) + "\n\n" + second + "\n").c_str(), "f.txt",
                             ParseOptions{FORMAT_TXT, CANDY_OFF});
        MainWindow m(h, &skin);
        lumo_test::show_and_draw(m.window);
        h.show_next();
        const int size = p.title_font_size;
        const Fl_Color color = p.title_font_color;
        Canvas shown = title_shot(m, "font-face-start");
        ASSERT_LT(unlike(shown, text_in_font(first, FL_HELVETICA, size, color)), 0.05)
            << "the title starts in plain sans";
        click_on(panel_of<FilePanel>(m, DashSlot::FILES)->text_settings);
        FontPanel* font = m.root->main->dash->font_panel();
        ASSERT_TRUE(font && font->visible());
        lumo_test::redraw_now(m.window);
        for (const auto& f : faces) {
            SCOPED_TRACE(f.line);
            choose_font(font, m.window, f.font);
            if (HasFatalFailure()) return;
            EXPECT_NE(std::string(font->fonts->text(f.font + 1)).find(f.line), std::string::npos);
            EXPECT_EQ(p.title_font, f.font);
            shown = title_shot(m, (std::string("font-face-") + f.line).c_str());
            const double chosen = unlike(shown, text_in_font(first, f.font, size, color));
            const double old = unlike(shown, text_in_font(first, f.old, size, color));
            EXPECT_LT(chosen, 0.05) << "drawn in the chosen font";
            EXPECT_GT(old, 0.15) << "no longer in the font before";
        }
        // The next subtitle comes in the last font chosen.
        h.show_next();
        shown = title_shot(m, "font-face-next");
        EXPECT_LT(unlike(shown, text_in_font(second, FL_TIMES_BOLD_ITALIC, size, color)), 0.05);
        EXPECT_GT(unlike(shown, text_in_font(second, FL_TIMES, size, color)), 0.15);
        m.window->hide();
    }
    // The settings written at the end keep it for the next start.
    Heart next(&locale);
    EXPECT_EQ(next.prefs->title_font, FL_TIMES_BOLD_ITALIC);
    EXPECT_EQ(next.prefs->bb_title_font, 0) << "the billboard's font is its own";
}

TEST(FontTitle, WhileTheBillboardIsOpenAFontChosenInTheListDrawsItsTitle) {
    fl_open_display();
    Fl::lock();  // the program holds the toolkit lock, which also sets up Fl::awake
    TempHome home;
    FakeLocaleName locale("C");
    const char* text = "Hello there";
    {
        Heart h(&locale);
        Skin skin{SkinSettings{}};
        Prefs& p = *h.prefs;
        place_beside_billboard(p);
        // The second subtitle is bold all through.
        const std::string srt = std::string("1\n00:00:01,000 --> 00:00:02,000\n") + text +
                                "\n\n2\n00:00:03,000 --> 00:00:04,000\n<b>" + text + "</b>\n";
        h.doc->set_from_utf8(srt.c_str(), "b.srt", ParseOptions{FORMAT_SRT, CANDY_OFF});
        BillboardWindows billboard(h, &skin);
        MainWindow m(h, &skin);
        lumo_test::show_and_draw(m.window);
        h.show_next();
        BBWindow* bb = open_billboard(h, billboard);
        ASSERT_NE(bb, nullptr);
        FontPanel* font = m.root->main->dash->font_panel();
        ASSERT_EQ(font->target, m.root->main->dash->detached_cfg);
        click_on(panel_of<FilePanel>(m, DashSlot::FILES)->text_settings);
        ASSERT_TRUE(font->visible());
        lumo_test::redraw_now(m.window);
        const Canvas main_before = title_shot(m, "font-face-bb-main-before");
        const int size = p.bb_title_font_size;
        const Fl_Color color = p.bb_title_font_color;
        ASSERT_LT(unlike(shot(bb, bb->title, "font-face-bb-before"),
                         text_in_font(text, FL_HELVETICA, size, color)),
                  0.05);

        choose_font(font, m.window, FL_HELVETICA_ITALIC);
        if (HasFatalFailure()) return;
        EXPECT_EQ(p.bb_title_font, FL_HELVETICA_ITALIC);
        const Canvas after = shot(bb, bb->title, "font-face-bb-after");
        EXPECT_LT(unlike(after, text_in_font(text, FL_HELVETICA_ITALIC, size, color)), 0.05);
        EXPECT_GT(unlike(after, text_in_font(text, FL_HELVETICA, size, color)), 0.15);
        EXPECT_EQ(p.title_font, 0);
        EXPECT_LT(unlike(title_shot(m, "font-face-bb-main-after"), main_before), 0.01)
            << "the main title keeps its font";
        // The next subtitle on the billboard keeps the font: its bold is the chosen face's bold.
        h.show_next();
        lumo_test::show_and_draw(bb);
        const Canvas next = shot(bb, bb->title, "font-face-bb-next");
        EXPECT_LT(unlike(next, text_in_font(text, FL_HELVETICA_BOLD_ITALIC, size, color)), 0.05);
        EXPECT_GT(unlike(next, text_in_font(text, FL_HELVETICA_BOLD, size, color)), 0.15);
        h.projector_checked(false);
        for (int i = 0; i < 100 && billboard.exists(); ++i) Fl::wait(0.02);
        m.window->hide();
    }
    Heart next(&locale);
    EXPECT_EQ(next.prefs->bb_title_font, FL_HELVETICA_ITALIC);
    Fl::unlock();
}

}  // namespace
