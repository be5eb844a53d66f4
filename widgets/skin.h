// The program's look: every widget style and stock image the panels use, built once from the
// appearance settings and registered under fixed style ids.
#pragma once

#include "widgets/quick_image.h"
#include "widgets/widget_style.h"

// The appearance settings the Skin is built from (the program fills it from its settings file).
struct SkinSettings {
    // These are font sizes handed to the styles. ui_font_size is shared by most buttons and
    // labels, while the title sizes go only to the two title styles.
    int ui_font_size = 16;
    int title_font_size = 30;
    // Colours are in 0xRRGGBB00 form; title_font_color also tints list_star.
    Fl_Color title_font_color = 0xFFFF0000;
    // Font 0 is the toolkit's first font; the Skin passes both title fonts through checked_font.
    Fl_Font title_font = 0;
    int bb_title_font_size = 40;
    Fl_Color bb_title_font_color = 0xFFFFFF00;
    Fl_Font bb_title_font = 0;
    int list_font_size = 24;
    // This value is below 256, so it is an index into the toolkit's colour map rather than an RGB
    // value.
    Fl_Color list_font_color = 63;
};

// Fixed style ids of the style book.
enum SkinStyleId {
    // The ids are sparse and grouped by range. Buttons, labels and close buttons sit below 50, the
    // input and title styles in the 50s, the font list at 60, panel backgrounds and frames from
    // 100, and input rows from 200. Gaps such as 3 or 15 are unused, so the ids cannot index a
    // dense array.
    STYLE_GREEN_BUTTON = 1,
    STYLE_GREY_BUTTON = 2,
    STYLE_YELLOW_BUTTON = 4,
    STYLE_LIST_STAR_BUTTON = 5,
    STYLE_FONT_BUTTON = 6,
    STYLE_OPTIONS_CHECK = 7,
    STYLE_FONT_CLOSE = 8,
    STYLE_OPTIONS_CLOSE = 9,
    STYLE_SHOW_NEXT = 10,
    STYLE_UP_BUTTON = 11,
    STYLE_MANUAL_BUTTON = 12,
    STYLE_EDIT_BUTTON = 13,
    STYLE_ABOUT_BUTTON = 14,
    STYLE_GREY_CHECK = 16,
    STYLE_BUTTON_ROW = 17,
    STYLE_CANDY_BUTTON = 18,
    STYLE_CANDY_CLOSE = 19,
    STYLE_VALID_LABEL = 20,
    STYLE_INVALID_LABEL = 21,
    STYLE_BILLBOARD_CHECK = 22,
    STYLE_BILLBOARD_CLOSE = 24,
    STYLE_PAUSE_BUTTON = 26,
    STYLE_STATUS_IMAGE = 30,
    STYLE_NET_LABEL = 31,
    STYLE_PLAYER_LABEL = 32,
    STYLE_RECORDER_CLOSE = 33,
    STYLE_RECORDER_BUTTON = 34,
    STYLE_DOWN_BUTTON = 35,
    STYLE_TEXT_INPUT = 50,
    STYLE_TITLE = 51,
    STYLE_BILLBOARD_TITLE = 52,
    STYLE_FONT_LIST = 60,
    STYLE_PANEL_BACKGROUND = 100,
    STYLE_DASH_BACKGROUND = 101,
    STYLE_SCROLL_BACKGROUND = 102,
    STYLE_LIST_BACKGROUND = 103,
    STYLE_FONT_PANEL_FRAME = 104,
    STYLE_OPTIONS_PANEL_FRAME = 105,
    STYLE_CANDY_PANEL_FRAME = 106,
    STYLE_BILLBOARD_PANEL_FRAME = 107,
    STYLE_NET_PANEL_BACKGROUND = 108,
    STYLE_ROOT_BACKGROUND = 109,
    STYLE_RECORDER_PANEL_FRAME = 110,
    STYLE_INPUT_ROW = 200,
    STYLE_INPUT_FRAME = 201,
};

// Owns every style and image it creates: the registered styles through book, the rest directly,
// and the destructor releases all of them.
class Skin {
public:
    explicit Skin(const SkinSettings& settings);
    // Copying is deleted because two Skins would delete the same pointers.
    Skin(const Skin&) = delete;
    Skin& operator=(const Skin&) = delete;
    ~Skin();

    // Once the toolkit's fonts are loaded, a title font beyond them becomes 0 (in the styles and
    // in `settings`). True when a font was changed, so the caller can store the settings again.
    bool check_fonts();

    // The constructor and check_fonts replace the title fonts in this copy with checked values.
    SkinSettings settings;  // what it was built from

    // Each pointer is set in the constructor and stays valid until destruction.
    ButtonStyle* green_button;
    ButtonStyle* grey_button;
    ButtonStyle* grey_check;
    ButtonStyle* yellow_button;
    ButtonStyle* font_button;
    ButtonStyle* options_check;
    ButtonStyle* candy_button;
    ButtonStyle* billboard_check;
    // This style is not in the book and is reachable only through this member.
    ButtonStyle* ask_button;
    ButtonStyle* edit_button;
    ButtonStyle* recorder_button;
    ButtonStyle* status_image_button;
    ButtonStyle* net_label;
    ButtonStyle* player_label;
    WidgetStyle* button_row;
    ButtonStyle* about_button;
    ButtonStyle* help_key;
    ButtonStyle* help_text;
    ButtonStyle* help_title;
    ButtonStyle* language_button;
    ButtonStyle* title_style;
    ButtonStyle* billboard_title_style;
    ButtonStyle* ask_message;
    ButtonStyle* valid_label;
    ButtonStyle* invalid_label;
    BrowserStyle* font_list;
    WidgetStyle* input_row;
    WidgetStyle* input_frame;
    WidgetStyle* panel_background;
    WidgetStyle* root_background;
    WidgetStyle* dash_background;
    WidgetStyle* scroll_background;
    WidgetStyle* list_background;
    WidgetStyle* font_panel_frame;
    WidgetStyle* options_panel_frame;
    WidgetStyle* candy_panel_frame;
    WidgetStyle* billboard_panel_frame;
    WidgetStyle* net_panel_background;
    WidgetStyle* ask_frame;
    WidgetStyle* about_frame;
    WidgetStyle* recorder_panel_frame;
    InputStyle* text_input;
    // No style built in this class uses this image.
    StockImage* mark_star;
    StockImage* list_star;
    // This style is unregistered, as are panel_close, play_button, record_button and
    // record_pause_button among the image styles.
    ImgBStyle* list_row;
    ImgBStyle* list_star_button;
    StockImage* recorder_x;
    ImgBStyle* recorder_close;
    StockImage* font_x;
    ImgBStyle* font_close;
    StockImage* billboard_x;
    ImgBStyle* billboard_close;
    StockImage* options_x;
    ImgBStyle* options_close;
    StockImage* candy_x;
    ImgBStyle* candy_close;
    StockImage* grey_x;
    ImgBStyle* panel_close;
    StockImage* next_arrow;
    ImgBStyle* show_next_button;
    StockImage* up_arrow;
    ImgBStyle* up_button;
    StockImage* down_arrow;
    ImgBStyle* down_button;
    StockImage* hand_icon;
    ImgBStyle* manual_button;
    StockImage* play_icon;
    ImgBStyle* play_button;
    StockImage* pause_icon;
    ImgBStyle* pause_button;
    StockImage* record_icon;
    ImgBStyle* record_button;
    StockImage* record_pause_icon;
    ImgBStyle* record_pause_button;
    // Set to null once the destructor has deleted it.
    StyleBook* book;
};
