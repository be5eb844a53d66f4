/*
 * Builds every widget style and stock image the panels use from a copy of SkinSettings, then
 * registers most of the styles in a StyleBook under the SkinStyleId values. The constructor first
 * passes the two title fonts through checked_font. It then creates button, frame, browser, input
 * and image-button styles, making each stock image before the image-button style that points to
 * it. The destructor releases the book first, then the styles kept outside it, then the images.
 * check_fonts can run later, once the toolkit has loaded its fonts, to re-check the title fonts
 * and write them back into settings.
 */
#include "widgets/skin.h"

#include "widgets/font_family.h"

#include <FL/Enumerations.H>

namespace {
// These colours use the toolkit's 0xRRGGBB00 form: a zero low byte makes the upper three bytes
// red, green and blue.
constexpr Fl_Color YELLOW_GREEN = 0xD4FF0000;
constexpr Fl_Color YELLOW_GREEN_2 = 0xD6FF0000;
constexpr Fl_Color YELLOW = 0xFFFF0000;
constexpr Fl_Color ORANGE_RED = 0xFF220000;
// Not of the 0xRRGGBB00 form; the toolkit reads it as a dark cyan.
constexpr Fl_Color INPUT_SELECTION = 0x00BBBBFF;
// With this alignment the image is drawn as the widget's backdrop rather than beside its label.
constexpr Fl_Align BACKDROP = FL_ALIGN_IMAGE_BACKDROP;

// The sixth constructor argument is the label font, as title_style shows, so every style made
// through this helper uses font 0.
ButtonStyle* button(Fl_Color c, Fl_Boxtype b, Fl_Color sel, int size, Fl_Color lc, bool ndb) {
    return new ButtonStyle(c, b, sel, size, lc, 0, ndb);
}
// Frame and background styles always get FL_NO_LABEL, so they draw no label text.
WidgetStyle* plain(Fl_Color c, Fl_Boxtype b, Fl_Color sel, bool focus) {
    return new WidgetStyle(c, b, sel, FL_NO_LABEL, focus);
}
}  // namespace

Skin::Skin(const SkinSettings& s) : settings(s) {
    // The plastic scheme's up frame: a frame whose inside is not filled.
    const Fl_Boxtype PUF = FL_PLASTIC_UP_FRAME;
    // These are checked before the two title styles copy the fields, so the styles and the
    // settings start with the same fonts; check_fonts repeats the check once the toolkit's fonts
    // are loaded.
    settings.title_font = checked_font(settings.title_font);
    settings.bb_title_font = checked_font(settings.bb_title_font);
    // Most styles take this size. help_title takes half as much again, using integer arithmetic:
    // 16 gives 24 and 15 gives 22.
    const int ui = settings.ui_font_size;

    green_button = button(FL_GREEN, PUF, FL_BLACK, ui, FL_WHITE, true);
    grey_button = button(FL_BACKGROUND_COLOR, PUF, FL_WHITE, ui, FL_BACKGROUND_COLOR, true);
    grey_check =
        button(FL_BACKGROUND_COLOR, PUF, FL_SELECTION_COLOR, ui, FL_BACKGROUND_COLOR, false);
    yellow_button = button(FL_YELLOW, PUF, FL_SELECTION_COLOR, ui, FL_WHITE, true);
    font_button = button(FL_MAGENTA, PUF, FL_BLACK, ui, FL_WHITE, true);
    options_check = button(FL_CYAN, PUF, FL_BLACK, ui, FL_WHITE, false);
    candy_button = button(YELLOW_GREEN, PUF, FL_BLACK, ui, FL_WHITE, false);
    billboard_check = button(FL_BLUE, PUF, FL_BLACK, ui, FL_WHITE, false);
    ask_button = button(FL_BLUE, PUF, FL_BLACK, ui, FL_WHITE, true);
    edit_button = button(FL_YELLOW, PUF, FL_BLACK, ui, FL_WHITE, true);
    recorder_button = button(FL_RED, PUF, FL_BLACK, ui, FL_WHITE, true);
    status_image_button = button(FL_BLACK, FL_NO_BOX, FL_BLACK, 0, FL_BLACK, true);
    net_label = button(FL_BLACK, FL_NO_BOX, FL_BLACK, ui, FL_WHITE, true);
    player_label = button(FL_BLACK, FL_NO_BOX, FL_BLACK, ui, FL_WHITE, true);
    button_row = plain(FL_BACKGROUND_COLOR, PUF, FL_BACKGROUND_COLOR, false);
    about_button = button(FL_WHITE, PUF, FL_BLACK, ui, FL_WHITE, true);
    help_key = button(FL_YELLOW, PUF, FL_BLACK, ui, FL_WHITE, true);
    help_text = button(FL_BACKGROUND_COLOR, FL_NO_BOX, FL_BLACK, ui, FL_WHITE, true);
    help_title = button(FL_BACKGROUND_COLOR, FL_NO_BOX, FL_BLACK, ui * 3 / 2, FL_WHITE, true);
    language_button = button(FL_BLACK, FL_FLAT_BOX, FL_CYAN, ui, FL_BACKGROUND_COLOR, false);
    // The title styles take their font, size and colour from the settings instead of the ui size
    // and font 0.
    title_style = new ButtonStyle(FL_BLACK, FL_FLAT_BOX, FL_BLACK, settings.title_font_size,
                                  settings.title_font_color, settings.title_font, true);
    billboard_title_style =
        new ButtonStyle(FL_BLACK, FL_FLAT_BOX, FL_BLACK, settings.bb_title_font_size,
                        settings.bb_title_font_color, settings.bb_title_font, true);
    ask_message = button(FL_BLACK, FL_NO_BOX, FL_BLACK, ui, YELLOW, true);
    valid_label = button(FL_BLACK, FL_NO_BOX, FL_BLACK, ui, YELLOW, true);
    invalid_label = button(FL_BLACK, FL_NO_BOX, FL_BLACK, ui, ORANGE_RED, true);
    // This style is filled field by field, adding a text colour, font and size for the list
    // entries on top of the common fields.
    font_list = new BrowserStyle;
    font_list->color = FL_BLACK;
    font_list->box = FL_FLAT_BOX;
    font_list->selection_color = FL_MAGENTA;
    font_list->label_type = FL_NO_LABEL;
    font_list->visible_focus = true;
    font_list->text_color = FL_WHITE;
    font_list->text_font = 0;
    font_list->text_size = ui;
    input_row = plain(FL_BLACK, FL_NO_BOX, FL_SELECTION_COLOR, false);
    input_frame = plain(FL_WHITE, PUF, FL_SELECTION_COLOR, false);
    panel_background = plain(FL_BLACK, FL_FLAT_BOX, FL_SELECTION_COLOR, false);
    // Among the background styles, only root_background passes true as the last flag.
    root_background = plain(FL_BLACK, FL_FLAT_BOX, FL_SELECTION_COLOR, true);
    dash_background = plain(FL_BLACK, FL_FLAT_BOX, FL_SELECTION_COLOR, false);
    scroll_background = plain(FL_BLACK, FL_FLAT_BOX, FL_SELECTION_COLOR, false);
    list_background = plain(FL_BLACK, FL_FLAT_BOX, FL_SELECTION_COLOR, false);
    font_panel_frame = plain(FL_MAGENTA, PUF, FL_SELECTION_COLOR, false);
    options_panel_frame = plain(FL_CYAN, PUF, FL_SELECTION_COLOR, false);
    candy_panel_frame = plain(YELLOW_GREEN, PUF, FL_SELECTION_COLOR, false);
    billboard_panel_frame = plain(FL_BLUE, PUF, FL_SELECTION_COLOR, false);
    net_panel_background = plain(FL_BLACK, FL_FLAT_BOX, FL_SELECTION_COLOR, false);
    ask_frame = plain(YELLOW, PUF, FL_SELECTION_COLOR, false);
    about_frame = plain(FL_WHITE, PUF, FL_SELECTION_COLOR, false);
    recorder_panel_frame = plain(FL_RED, PUF, FL_SELECTION_COLOR, false);
    text_input = new InputStyle(FL_BLACK, FL_FLAT_BOX, INPUT_SELECTION, FL_YELLOW);

    // Each image made here is deleted by the destructor only after every style that could point to
    // it is gone.
    mark_star = new StockImage(ICON_STAR, 11, 11, FL_YELLOW, QUICK_PAD_LEFT, 0, 10, 0);
    // The list star follows the title colour from the settings.
    list_star = new StockImage(ICON_STAR, 30, 30, settings.title_font_color, 0, 0, 0, 0);
    list_row =
        new ImgBStyle(FL_BLACK, nullptr, FL_NO_BOX, FL_SELECTION_COLOR, settings.list_font_size,
                      settings.list_font_color, FL_ALIGN_TEXT_NEXT_TO_IMAGE);
    list_star_button =
        new ImgBStyle(FL_BLACK, list_star, FL_NO_BOX, FL_BLACK, 16, FL_BLACK, BACKDROP);

    // Each colour gets its own cross image, owned by the Skin and pointed to by one close style.
    auto cross = [](Fl_Color c) { return new StockImage(ICON_CROSS, 10, 10, c, 10, 0, 0, 0); };
    auto closer = [PUF](Fl_Color c, QuickImage* img) {
        return new ImgBStyle(c, img, PUF, FL_BLACK, 16, FL_BLACK, BACKDROP);
    };
    recorder_x = cross(FL_RED);
    recorder_close = closer(FL_RED, recorder_x);
    font_x = cross(FL_MAGENTA);
    font_close = closer(FL_MAGENTA, font_x);
    billboard_x = cross(FL_BLUE);
    billboard_close = closer(FL_BLUE, billboard_x);
    options_x = cross(FL_CYAN);
    options_close = closer(FL_CYAN, options_x);
    candy_x = cross(YELLOW_GREEN);
    // The candy close button uses YELLOW_GREEN_2 for its box while its cross keeps YELLOW_GREEN.
    candy_close = closer(YELLOW_GREEN_2, candy_x);
    grey_x = cross(FL_BACKGROUND_COLOR);
    // The grey cross sits on a white close button.
    panel_close = closer(FL_WHITE, grey_x);

    // These image buttons use the ui label size and alignment 0, unlike the backdrop close
    // buttons.
    auto icon_button = [ui, PUF](Fl_Color c, QuickImage* img, Fl_Color label) {
        return new ImgBStyle(c, img, PUF, FL_BLACK, ui, label, 0);
    };
    next_arrow = new StockImage(ICON_ARROW, 25, 25, FL_WHITE, 0, 0, 0, 4);
    show_next_button = icon_button(FL_GREEN, next_arrow, FL_WHITE);
    // The up and down arrows use the same stock icon as next_arrow and differ only in the other
    // constructor arguments.
    up_arrow = new StockImage(ICON_ARROW, 20, 20, FL_WHITE, 0, 3, 0, 4);
    up_button = icon_button(FL_GREEN, up_arrow, FL_WHITE);
    down_arrow = new StockImage(ICON_ARROW, 20, 20, FL_WHITE, 0, 1, 0, 4);
    down_button = icon_button(FL_GREEN, down_arrow, FL_WHITE);
    hand_icon = new StockImage(ICON_HAND, 16, 16, FL_WHITE, 0, 0, 2, 2);
    manual_button = icon_button(FL_GREEN, hand_icon, FL_WHITE);
    play_icon = new StockImage(ICON_PLAY, 25, 25, FL_WHITE, 0, 0, 0, 4);
    play_button = icon_button(FL_GREEN, play_icon, FL_WHITE);
    pause_icon = new StockImage(ICON_PAUSE, 25, 25, FL_WHITE, 0, 0, 0, 4);
    pause_button = icon_button(FL_GREEN, pause_icon, FL_WHITE);
    // The recording styles are red throughout: icon, box and label colour.
    record_icon = new StockImage(ICON_RECORD, 25, 25, FL_RED, 0, 0, 0, 4);
    record_button = icon_button(FL_RED, record_icon, FL_RED);
    record_pause_icon = new StockImage(ICON_PAUSE, 25, 25, FL_RED, 0, 0, 0, 4);
    record_pause_button = icon_button(FL_RED, record_pause_icon, FL_RED);

    book = new StyleBook;
    // Each style listed here is handed to the book. Any style left out must appear in the
    // destructor's unregistered list, and no style may appear in both lists; the images are never
    // registered.
    const struct {
        int id;
        WidgetStyle* style;
    } registered[] = {
        {STYLE_GREEN_BUTTON, green_button},
        {STYLE_GREY_BUTTON, grey_button},
        {STYLE_GREY_CHECK, grey_check},
        {STYLE_YELLOW_BUTTON, yellow_button},
        {STYLE_FONT_BUTTON, font_button},
        {STYLE_OPTIONS_CHECK, options_check},
        {STYLE_CANDY_BUTTON, candy_button},
        {STYLE_BILLBOARD_CHECK, billboard_check},
        {STYLE_EDIT_BUTTON, edit_button},
        {STYLE_RECORDER_BUTTON, recorder_button},
        {STYLE_STATUS_IMAGE, status_image_button},
        {STYLE_NET_LABEL, net_label},
        {STYLE_PLAYER_LABEL, player_label},
        {STYLE_BUTTON_ROW, button_row},
        {STYLE_ABOUT_BUTTON, about_button},
        {STYLE_TITLE, title_style},
        {STYLE_BILLBOARD_TITLE, billboard_title_style},
        {STYLE_VALID_LABEL, valid_label},
        {STYLE_INVALID_LABEL, invalid_label},
        {STYLE_FONT_LIST, font_list},
        {STYLE_INPUT_ROW, input_row},
        {STYLE_INPUT_FRAME, input_frame},
        {STYLE_PANEL_BACKGROUND, panel_background},
        {STYLE_ROOT_BACKGROUND, root_background},
        {STYLE_DASH_BACKGROUND, dash_background},
        {STYLE_SCROLL_BACKGROUND, scroll_background},
        {STYLE_LIST_BACKGROUND, list_background},
        {STYLE_FONT_PANEL_FRAME, font_panel_frame},
        {STYLE_OPTIONS_PANEL_FRAME, options_panel_frame},
        {STYLE_CANDY_PANEL_FRAME, candy_panel_frame},
        {STYLE_BILLBOARD_PANEL_FRAME, billboard_panel_frame},
        {STYLE_NET_PANEL_BACKGROUND, net_panel_background},
        {STYLE_RECORDER_PANEL_FRAME, recorder_panel_frame},
        {STYLE_TEXT_INPUT, text_input},
        {STYLE_LIST_STAR_BUTTON, list_star_button},
        {STYLE_RECORDER_CLOSE, recorder_close},
        {STYLE_FONT_CLOSE, font_close},
        {STYLE_BILLBOARD_CLOSE, billboard_close},
        {STYLE_OPTIONS_CLOSE, options_close},
        {STYLE_CANDY_CLOSE, candy_close},
        {STYLE_SHOW_NEXT, show_next_button},
        {STYLE_UP_BUTTON, up_button},
        {STYLE_DOWN_BUTTON, down_button},
        {STYLE_MANUAL_BUTTON, manual_button},
        {STYLE_PAUSE_BUTTON, pause_button},
    };
    // Each SkinStyleId value appears exactly once in this table.
    for (const auto& r : registered) book->add_style(r.id, r.style);
}

// The images go last, after every style that may point to them has been deleted.
Skin::~Skin() {
    // The book deletes the styles registered in it; the rest are the Skin's own.
    book->detach_everything();
    book->clear();
    delete book;
    book = nullptr;
    WidgetStyle* unregistered[] = {ask_button,         help_key,    help_text,   help_title,
                                   language_button,    ask_message, ask_frame,   about_frame,
                                   list_row,           panel_close, play_button, record_button,
                                   record_pause_button};
    for (WidgetStyle* s : unregistered) delete s;
    QuickImage* images[] = {mark_star,   list_star,  recorder_x,  font_x,
                            billboard_x, options_x,  candy_x,     grey_x,
                            next_arrow,  up_arrow,   down_arrow,  hand_icon,
                            play_icon,   pause_icon, record_icon, record_pause_icon};
    for (QuickImage* img : images) delete img;
}

bool Skin::check_fonts() {
    // This is called before checked_font so that the check sees the loaded fonts; its return value
    // is discarded.
    toolkit_font_count();  // loads the fonts when a display is open
    bool changed = false;
    const Fl_Font t = checked_font(title_style->label_font);
    if (t != title_style->label_font) {
        title_style->label_font = t;
        changed = true;
    }
    // The settings copy is written whether or not the font changed, which keeps it equal to the
    // style.
    settings.title_font = title_style->label_font;
    const Fl_Font b = checked_font(billboard_title_style->label_font);
    if (b != billboard_title_style->label_font) {
        billboard_title_style->label_font = b;
        changed = true;
    }
    settings.bb_title_font = billboard_title_style->label_font;
    // Returns true when either title font was replaced.
    return changed;
}
