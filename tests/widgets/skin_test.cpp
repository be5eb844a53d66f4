/*
 * Checks that a Skin built from one set of settings produces every style, image and font number it
 * should. Each test makes a Skin from settings_with_ui, whose distinct values show which setting
 * reaches which style, and compares fields against tables of expected values. The style book is
 * checked for the ids it registers and owns. Widgets attached to the book are checked for what
 * apply writes into them, and for what remains after the Skin is destroyed while they are still
 * attached. The last test feeds font numbers outside the loaded fonts and checks that they become
 * 0, both at construction and through check_fonts.
 */
#include <gtest/gtest.h>

#include "widgets/font_family.h"
#include "widgets/skin.h"

#include "render_helpers.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>

#include <memory>
#include <set>
#include <vector>

namespace {

// The sizes, colours and fonts differ from one another and from the UI size, so a style that reads
// the wrong setting shows up.
SkinSettings settings_with_ui(int ui) {
    SkinSettings s;
    s.ui_font_size = ui;
    s.title_font_size = 33;
    s.title_font_color = 0x11223300;
    s.title_font = 2;
    s.bb_title_font_size = 44;
    s.bb_title_font_color = FL_CYAN;
    s.bb_title_font = 5;
    s.list_font_size = 27;
    s.list_font_color = FL_GREEN;
    return s;
}

TEST(Skin, RegistersEveryStyleUnderItsId) {
    // No group is current, so widgets made during the test are not added to a group that earlier
    // code left open.
    Fl_Group::current(nullptr);
    Skin skin(settings_with_ui(16));
    const struct {
        int id;
        WidgetStyle* style;
    } ids[] = {
        {1, skin.green_button},
        {2, skin.grey_button},
        {4, skin.yellow_button},
        {5, skin.list_star_button},
        {6, skin.font_button},
        {7, skin.options_check},
        {8, skin.font_close},
        {9, skin.options_close},
        {10, skin.show_next_button},
        {11, skin.up_button},
        {12, skin.manual_button},
        {13, skin.edit_button},
        {14, skin.about_button},
        {16, skin.grey_check},
        {17, skin.button_row},
        {18, skin.candy_button},
        {19, skin.candy_close},
        {20, skin.valid_label},
        {21, skin.invalid_label},
        {22, skin.billboard_check},
        {24, skin.billboard_close},
        {26, skin.pause_button},
        {30, skin.status_image_button},
        {31, skin.net_label},
        {32, skin.player_label},
        {33, skin.recorder_close},
        {34, skin.recorder_button},
        {35, skin.down_button},
        {50, skin.text_input},
        {51, skin.title_style},
        {52, skin.billboard_title_style},
        {60, skin.font_list},
        {100, skin.panel_background},
        {101, skin.dash_background},
        {102, skin.scroll_background},
        {103, skin.list_background},
        {104, skin.font_panel_frame},
        {105, skin.options_panel_frame},
        {106, skin.candy_panel_frame},
        {107, skin.billboard_panel_frame},
        {108, skin.net_panel_background},
        {109, skin.root_background},
        {110, skin.recorder_panel_frame},
        {200, skin.input_row},
        {201, skin.input_frame},
    };
    // The book must hold exactly the listed slots; together with the distinct pointers checked
    // below, this gives each id its own style.
    ASSERT_EQ(skin.book->slots.size(), sizeof ids / sizeof ids[0]);
    std::set<WidgetStyle*> seen;
    for (const auto& e : ids) {
        ASSERT_NE(e.style, nullptr) << e.id;
        // style(id) must return the very pointer the Skin exposes, and the slot must own it.
        EXPECT_EQ(skin.book->style(e.id), e.style) << e.id;
        EXPECT_TRUE(skin.book->slots.at(e.id)->owns_style) << e.id;
        // insert reports false for a style already seen, which would mean two ids share one style.
        EXPECT_TRUE(seen.insert(e.style).second) << e.id;
    }
    // The directly used styles are not in the book.
    WidgetStyle* direct[] = {skin.ask_button,         skin.help_key,        skin.help_text,
                             skin.help_title,         skin.language_button, skin.ask_message,
                             skin.ask_frame,          skin.about_frame,     skin.list_row,
                             skin.panel_close,        skin.play_button,     skin.record_button,
                             skin.record_pause_button};
    // Each directly used style exists and is not one of the book's styles.
    for (WidgetStyle* s : direct) {
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(seen.count(s), 0u);
    }
}

// Label sizes follow the UI size, except the title styles (their own sizes), the list rows (the
// list size), the close buttons and the list star button (16), the status image (0) and the help
// title (one and a half times the UI size).
TEST(Skin, LabelSizesForTwoUiSizes) {
    Fl_Group::current(nullptr);
    // Two sizes are used, so a size fixed at 16 instead of following the UI shows up at 20; the
    // help title expects 24, then 30.
    for (int ui : {16, 20}) {
        Skin skin(settings_with_ui(ui));
        const struct {
            const char* name;
            ButtonStyle* style;
            int size;
        } cases[] = {
            {"green_button", skin.green_button, ui},
            {"grey_button", skin.grey_button, ui},
            {"grey_check", skin.grey_check, ui},
            {"yellow_button", skin.yellow_button, ui},
            {"font_button", skin.font_button, ui},
            {"options_check", skin.options_check, ui},
            {"candy_button", skin.candy_button, ui},
            {"billboard_check", skin.billboard_check, ui},
            {"ask_button", skin.ask_button, ui},
            {"edit_button", skin.edit_button, ui},
            {"recorder_button", skin.recorder_button, ui},
            {"status_image", skin.status_image_button, 0},
            {"net_label", skin.net_label, ui},
            {"player_label", skin.player_label, ui},
            {"about_button", skin.about_button, ui},
            {"help_key", skin.help_key, ui},
            {"help_text", skin.help_text, ui},
            {"help_title", skin.help_title, ui * 3 / 2},
            {"language_button", skin.language_button, ui},
            {"title", skin.title_style, 33},
            {"billboard_title", skin.billboard_title_style, 44},
            {"ask_message", skin.ask_message, ui},
            {"valid_label", skin.valid_label, ui},
            {"invalid_label", skin.invalid_label, ui},
            {"list_row", skin.list_row, 27},
            {"list_star_button", skin.list_star_button, 16},
            {"recorder_close", skin.recorder_close, 16},
            {"font_close", skin.font_close, 16},
            {"billboard_close", skin.billboard_close, 16},
            {"options_close", skin.options_close, 16},
            {"candy_close", skin.candy_close, 16},
            {"panel_close", skin.panel_close, 16},
            {"show_next", skin.show_next_button, ui},
            {"up", skin.up_button, ui},
            {"down", skin.down_button, ui},
            {"manual", skin.manual_button, ui},
            {"play", skin.play_button, ui},
            {"pause", skin.pause_button, ui},
            {"record", skin.record_button, ui},
            {"record_pause", skin.record_pause_button, ui},
        };
        for (const auto& c : cases) {
            EXPECT_EQ(c.style->label_size, c.size) << c.name << " at ui " << ui;
            // Every one of these styles draws its label normally.
            EXPECT_EQ(c.style->label_type, FL_NORMAL_LABEL) << c.name;
        }
        // The font list follows the UI size, while the text input stays at 16 for both sizes.
        EXPECT_EQ(skin.font_list->text_size, ui);
        EXPECT_EQ(skin.text_input->text_size, 16);
    }
}

TEST(Skin, ColoursBoxesAndFlags) {
    Fl_Group::current(nullptr);
    Skin skin(settings_with_ui(16));
    // Colours are palette indexes or 0xRRGGBB00 values.
    const Fl_Boxtype PUF = FL_PLASTIC_UP_FRAME;
    const struct {
        const char* name;
        WidgetStyle* style;
        Fl_Color color, selection;
        Fl_Boxtype box;
        bool focus;
    } cases[] = {
        {"green_button", skin.green_button, 63, 56, PUF, false},
        {"grey_button", skin.grey_button, 49, 255, PUF, false},
        {"grey_check", skin.grey_check, 49, 15, PUF, false},
        {"candy_button", skin.candy_button, 0xD4FF0000, 56, PUF, false},
        {"status_image", skin.status_image_button, 56, 56, FL_NO_BOX, false},
        {"language_button", skin.language_button, 56, 223, FL_FLAT_BOX, false},
        {"title", skin.title_style, 56, 56, FL_FLAT_BOX, false},
        {"font_list", skin.font_list, 56, 248, FL_FLAT_BOX, true},
        {"button_row", skin.button_row, 49, 49, PUF, false},
        {"input_row", skin.input_row, 56, 15, FL_NO_BOX, false},
        {"input_frame", skin.input_frame, 255, 15, PUF, false},
        {"root_background", skin.root_background, 56, 15, FL_FLAT_BOX, true},
        {"panel_background", skin.panel_background, 56, 15, FL_FLAT_BOX, false},
        {"candy_panel_frame", skin.candy_panel_frame, 0xD4FF0000, 15, PUF, false},
        {"ask_frame", skin.ask_frame, 0xFFFF0000, 15, PUF, false},
        {"recorder_panel_frame", skin.recorder_panel_frame, 88, 15, PUF, false},
        {"text_input", skin.text_input, 56, 0x00BBBBFF, FL_FLAT_BOX, true},
        {"list_row", skin.list_row, 56, 15, FL_NO_BOX, false},
        {"candy_close", skin.candy_close, 0xD6FF0000, 56, PUF, false},
        {"record_button", skin.record_button, 88, 56, PUF, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.style->color, c.color) << c.name;
        EXPECT_EQ(c.style->selection_color, c.selection) << c.name;
        EXPECT_EQ(c.style->box, c.box) << c.name;
        // Among these, only the font list, the text input and the root background take keyboard
        // focus.
        EXPECT_EQ(c.style->visible_focus, c.focus) << c.name;
    }
    // Label colours and fonts from the settings.
    EXPECT_EQ(skin.title_style->label_color, 0x11223300u);
    EXPECT_EQ(skin.title_style->label_font, 2);
    EXPECT_EQ(skin.billboard_title_style->label_color, FL_CYAN);
    EXPECT_EQ(skin.billboard_title_style->label_font, 5);
    EXPECT_EQ(skin.list_row->label_color, FL_GREEN);
    EXPECT_EQ(skin.grey_button->label_color, 49u);
    EXPECT_EQ(skin.ask_message->label_color, 0xFFFF0000u);
    EXPECT_EQ(skin.invalid_label->label_color, 0xFF220000u);
    EXPECT_EQ(skin.record_button->label_color, 88u);
    EXPECT_EQ(skin.text_input->text_color, 95u);
    EXPECT_EQ(skin.font_list->label_type, FL_NO_LABEL);
    // Of the three styles checked, only the green button has no_down_box set.
    EXPECT_TRUE(skin.green_button->no_down_box);
    EXPECT_FALSE(skin.grey_check->no_down_box);
    EXPECT_FALSE(skin.language_button->no_down_box);
    // List rows put their text beside the image, the star button draws its image behind the label,
    // and show_next has no alignment bits set.
    EXPECT_EQ(skin.list_row->align, FL_ALIGN_TEXT_NEXT_TO_IMAGE);
    EXPECT_EQ(skin.list_star_button->align, FL_ALIGN_IMAGE_BACKDROP);
    EXPECT_EQ(skin.show_next_button->align, 0);
}

// Each stock image is checked for its size, colour and drawn lines. Each style that uses an image
// must hold it, along with its own inactive image in the background colour.
TEST(Skin, ImagesAndTheirStyles) {
    Fl_Group::current(nullptr);
    Skin skin(settings_with_ui(16));
    const struct {
        const char* name;
        StockImage* image;
        int w, h;
        Fl_Color color;
        ImgBStyle* user;
    } cases[] = {
        {"mark_star", skin.mark_star, 21, 11, FL_YELLOW, nullptr},
        {"list_star", skin.list_star, 30, 30, 0x11223300, skin.list_star_button},
        {"recorder_x", skin.recorder_x, 10, 10, FL_RED, skin.recorder_close},
        {"font_x", skin.font_x, 10, 10, FL_MAGENTA, skin.font_close},
        {"billboard_x", skin.billboard_x, 10, 10, FL_BLUE, skin.billboard_close},
        {"options_x", skin.options_x, 10, 10, FL_CYAN, skin.options_close},
        {"candy_x", skin.candy_x, 10, 10, 0xD4FF0000, skin.candy_close},
        {"grey_x", skin.grey_x, 10, 10, FL_BACKGROUND_COLOR, skin.panel_close},
        {"next_arrow", skin.next_arrow, 25, 29, FL_WHITE, skin.show_next_button},
        {"up_arrow", skin.up_arrow, 20, 24, FL_WHITE, skin.up_button},
        {"down_arrow", skin.down_arrow, 20, 24, FL_WHITE, skin.down_button},
        {"hand_icon", skin.hand_icon, 18, 18, FL_WHITE, skin.manual_button},
        {"play_icon", skin.play_icon, 25, 29, FL_WHITE, skin.play_button},
        {"pause_icon", skin.pause_icon, 25, 29, FL_WHITE, skin.pause_button},
        {"record_icon", skin.record_icon, 25, 29, FL_RED, skin.record_button},
        {"record_pause_icon", skin.record_pause_icon, 25, 29, FL_RED, skin.record_pause_button},
    };
    // Gathers the inactive images, so that two styles sharing one are caught.
    std::set<QuickImage*> inactive;
    for (const auto& c : cases) {
        ASSERT_NE(c.image, nullptr) << c.name;
        EXPECT_EQ(c.image->w(), c.w) << c.name;
        EXPECT_EQ(c.image->h(), c.h) << c.name;
        EXPECT_EQ(c.image->color, c.color) << c.name;
        // The line list must not be empty, so that each image draws something.
        EXPECT_FALSE(c.image->lines.empty()) << c.name;
        // mark_star has no user style, so only the image itself is checked.
        if (!c.user) continue;
        EXPECT_EQ(c.user->image, c.image) << c.name;
        ASSERT_NE(c.user->inactive_image, nullptr) << c.name;
        EXPECT_EQ(c.user->inactive_image->color, FL_BACKGROUND_COLOR) << c.name;
        EXPECT_TRUE(inactive.insert(c.user->inactive_image).second) << c.name;
    }
    EXPECT_EQ(skin.list_row->image, nullptr);
    // The up and down arrows share one size; only their orientations, 3 and 1, tell them apart.
    EXPECT_EQ(skin.up_arrow->orientation, 3);
    EXPECT_EQ(skin.down_arrow->orientation, 1);
    EXPECT_EQ(skin.mark_star->lines[3].x1, 10);  // the star sits right of the padding
}

// The title colour changes by writing into the list star in place; the next drawing shows it.
TEST(Skin, ListStarDrawsInTheChangedTitleColour) {
    Fl_Group::current(nullptr);
    Skin skin(settings_with_ui(16));
    // Both colours are changed in place, with no call to rebuild, so the attached button must draw
    // the star's new colour.
    skin.list_star->color = FL_RED;
    skin.title_style->label_color = FL_RED;
    Fl_Button star(0, 0, 30, 30);
    skin.book->attach(STYLE_LIST_STAR_BUTTON, &star);
    // apply on this id styles the single attached button.
    EXPECT_EQ(skin.book->apply(STYLE_LIST_STAR_BUTTON), 1);
    ASSERT_EQ(star.image(), skin.list_star);
    // Only the button's image is drawn, at the origin and onto black, so every counted pixel comes
    // from the star.
    Canvas c = render(30, 30, FL_BLACK, [&] { star.image()->draw(0, 0); });
    c.save("skin_list_star");
    // More than 30 red pixels mean the star drew in the new colour, and no pixel of the old title
    // colour may remain.
    EXPECT_GT(c.count(toolkit_rgb(FL_RED)), 30);
    EXPECT_EQ(c.count(toolkit_rgb(0x11223300)), 0);
    // The button is destroyed before the Skin, so it is detached here rather than being left
    // attached when the Skin goes.
    skin.book->detach_everything();
}

// Widgets still attached when the Skin goes are detached first; everything it made is freed
// once (the sanitizer build checks for double frees and leaks).
TEST(Skin, DestroyingWithAttachedWidgetsIsClean) {
    Fl_Group::current(nullptr);
    // Both widgets outlive the Skin made in the inner scope.
    Fl_Box panel(0, 0, 100, 100);
    Fl_Button button(0, 0, 20, 20);
    {
        Skin skin(settings_with_ui(18));
        skin.book->attach(STYLE_PANEL_BACKGROUND, &panel);
        // The same panel is attached under two ids, so both styles are applied to it.
        skin.book->attach(STYLE_BILLBOARD_PANEL_FRAME, &panel);
        skin.book->attach(STYLE_SHOW_NEXT, &button);
        // apply_all is expected to return the number of slots in the book.
        EXPECT_EQ(skin.book->apply_all(), static_cast<int>(skin.book->slots.size()));
        EXPECT_EQ(panel.color(), FL_BLUE);  // id 107 wins over id 100
        EXPECT_EQ(button.image(), skin.next_arrow);
        // The button's images belong to the Skin, so they are cleared before the Skin frees them.
        button.image(nullptr);
        button.deimage(nullptr);
    }
    // Destroying the Skin leaves the colour it applied in place.
    EXPECT_EQ(panel.color(), FL_BLUE);
}

TEST(Skin, TitleFontsOutsideTheLoadedFontsBecomeZero) {
    Fl_Group::current(nullptr);
    SkinSettings s = settings_with_ui(16);
    // A negative font number becomes 0 even before fonts are loaded, while 3 is kept.
    s.title_font = -4;
    s.bb_title_font = 3;
    {
        Skin skin(s);
        EXPECT_EQ(skin.title_style->label_font, 0);  // never a valid number
        EXPECT_EQ(skin.billboard_title_style->label_font, 3);
        // Nothing remains to correct, so check_fonts reports false.
        EXPECT_FALSE(skin.check_fonts());
    }
    open_display();
    // With fonts loaded, count is one past the last valid font number, and count - 1 is the last
    // valid one.
    const int count = toolkit_font_count();
    ASSERT_TRUE(toolkit_fonts_loaded());
    s.title_font = count;
    s.bb_title_font = count - 1;
    {
        Skin skin(s);  // fonts are loaded: checked at construction
        EXPECT_EQ(skin.title_style->label_font, 0);
        // The corrected number is also written back into the Skin's settings.
        EXPECT_EQ(skin.settings.title_font, 0);
        EXPECT_EQ(skin.billboard_title_style->label_font, count - 1);
        // A font number written in later (say from an old settings file) is caught by check_fonts.
        skin.billboard_title_style->label_font = count + 50;
        // check_fonts reports true when it corrects a number, resetting both the style and the
        // setting to 0; a second call finds nothing to correct and reports false.
        EXPECT_TRUE(skin.check_fonts());
        EXPECT_EQ(skin.billboard_title_style->label_font, 0);
        EXPECT_EQ(skin.settings.bb_title_font, 0);
        EXPECT_FALSE(skin.check_fonts());
    }
}

}  // namespace
