// The subtitle list view: the document's subtitles one row each, the cursor subtitle (the next
// one to be shown) at the top, down as far as the panel reaches; a thin scrollbar at the right
// and a star (the mark indicator) in the top right corner while the displayed subtitle is
// marked. Mouse actions on the rows go to the controller through SubListCommands; the
// controller tells the view which list to show and where its top row is. GUI thread only.
#pragma once

#include <FL/Fl_Button.H>

#include <vector>

#include "model/sub_list.h"
#include "operator/panels/control_panel.h"
#include "operator/panels/sub_list_commands.h"
#include "operator/panels/sub_list_rules.h"
#include "widgets/font_family.h"
#include "widgets/lumo_slider.h"

class SubListNumberedButton;

class SubListPanel : public ControlPanel {
public:
    static constexpr int SCROLLBAR_WIDTH = 10;
    static constexpr int INDICATOR_SIZE = 30;
    static constexpr int COMMENT_COLOR = 248;  // a comment line, number included
    static constexpr int NUMBER_COLOR = 49;    // numbers and times of other lines

    // skin: the list-row style, the star image and the style book (needed: the rows have no
    // look of their own). candy_settings: the eight candy colours of the settings, read again
    // by reload_candy_colors (null: the toolkit's first eight colours).
    SubListPanel(Skin* skin, const Fl_Color* candy_settings, int w = 0, int h = 0);
    ~SubListPanel() override;

    SubList* list;    // the current document's list, not owned; null shows nothing
    int row_gap;      // pixels between rows: the row font size * 2 / 3
    int margin;       // around the rows; 0
    int first_index;  // subtitle in the top row; -1 for none
    int rows_shown;   // rows the last layout that found any filled
    int start_width;  // widths of the three left-hand columns, in the row font
    int duration_width;
    int number_width;
    LumoSlider* scrollbar;
    Fl_Button* mark_indicator;
    std::vector<Fl_Color> colors;              // the candy palette of the rows, RGB values
    std::vector<SubListNumberedButton*> rows;  // created on demand, reused, owned
    std::vector<RowPlace> placed;              // where the last layout put the rows
    SubListCommands commands;

    // A new current list: the view shows it from first (an empty list has no top row), laid
    // out and redrawn.
    void set_document(SubList* list, int first);
    // The top row becomes subtitle index (the cursor); rows, scrollbar and a redraw follow.
    void set_first(int index);
    void show_mark_indicator(bool on);
    // The candy colours changed in the settings: reload them and redraw.
    void colors_changed();

    // Fills the rows from the first index; returns how many are shown.
    int layout_buttons();
    void update_scrollbar();
    void hide_rows_from(int slot);
    void reload_candy_colors();
    // Entry i of the palette (a palette index is turned into its RGB value); an index
    // outside the palette is logged and ignored.
    void set_candy_color(int i, Fl_Color c);
    // The font family of a label font, cached for the last face asked for.
    const FontFamily& font_family(int face);
    // The list is timed (read from SubRip or recorded): rows show the time columns.
    bool timed() const { return list && (list->flags & LIST_TIMED); }
    // The star image drawn in front of marked rows, and its width (0 without one).
    Fl_Image* star_image() const;
    int star_width() const;

    // A push on row `index` with a mouse button (1 left, 3 right); true when it was used.
    bool row_pushed(int index, int button, bool ctrl);

    void relayout() override;
    void restyle() override;
    int handle(int event) override;

protected:
    void draw() override;

private:
    const Fl_Color* candy_settings_;
    int cached_face_;
    FontFamily family_;
};
