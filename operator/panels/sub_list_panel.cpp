/*
 * Keeps a pool of row widgets, made on demand and reused, and fills them from the current list.
 * set_first settles first_index through visible_first, layout_buttons fills and places the rows
 * through plan_rows, and update_scrollbar then reads the rows_shown that the layout left. The
 * scrollbar, the wheel and pushes on rows never move the view; they call the controller's
 * commands, which answer with set_first.
 */
#include "operator/panels/sub_list_panel.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <algorithm>

#include "model/candy_palette.h"
#include "model/debug_log.h"
#include "operator/panels/sub_list_numbered_button.h"
#include "widgets/skin.h"

namespace {

constexpr int MIN_KNOB = 25;  // pixels
constexpr Fl_Color SCROLLBAR_COLOR = 0x55555500;
constexpr int INDICATOR_GAP = 10;  // between the indicator and the scrollbar
constexpr int INDICATOR_TOP = 5;

// The slider's range is 0..count-1, so its value cast to int is a subtitle index; the view waits
// for the controller's set_first to move.
void scroll_moved(Fl_Widget* w, void* data) {
    auto* panel = static_cast<SubListPanel*>(data);
    auto* bar = static_cast<LumoSlider*>(w);
    if (panel->commands.set_cursor) panel->commands.set_cursor(static_cast<int>(bar->value()));
}

// Measures in the current font, so the caller selects it first.
int text_width(const char* text) {
    int w = 0, h = 0;
    fl_measure(text, w, h, 0);
    return w;
}

}  // namespace

SubListPanel::SubListPanel(Skin* s, const Fl_Color* candy_settings, int w, int h)
    : ControlPanel(nullptr, s, w, h),
      list(nullptr),
      row_gap(0),
      margin(0),
      first_index(0),
      rows_shown(0),
      start_width(0),
      duration_width(0),
      number_width(0),
      scrollbar(nullptr),
      mark_indicator(nullptr),
      candy_settings_(candy_settings),
      cached_face_(0),
      family_(get_font_family(0)) {
    // Filled first: a row uses the palette only when it holds at least eight entries.
    reload_candy_colors();
    const ImgBStyle* row_style = skin ? skin->list_row : nullptr;
    const int font = row_style ? row_style->label_font : 0;
    const int size = row_style ? row_style->label_size : FL_NORMAL_SIZE;
    // A label size of 14 gives a gap of 9 pixels.
    row_gap = size * 2 / 3;

    mark_indicator = new Fl_Button(0, 0, INDICATOR_SIZE, INDICATOR_SIZE);
    mark_indicator->copy_label("");
    if (skin && skin->book) skin->book->attach(STYLE_LIST_STAR_BUTTON, mark_indicator);

    scrollbar = new LumoSlider(0, 0, SCROLLBAR_WIDTH, 0);
    scrollbar->min_knob = MIN_KNOB;
    scrollbar->color(SCROLLBAR_COLOR);
    scrollbar->box(FL_NO_BOX);
    scrollbar->slider(FL_PLASTIC_UP_FRAME);
    scrollbar->visible_focus(0);
    end();
    // The layout places the rows, the scrollbar and the indicator; scaling them with the
    // group (from a start that may be 0 x 0) would only get in its way.
    resizable(nullptr);

    // Measured once, in the row style's font; restyle does not measure them again.
    fl_font(font, size);
    start_width = text_width("-00:00:00.000|");
    duration_width = text_width("-00.000|");
    number_width = text_width("00000|");

    mark_indicator->hide();
    scrollbar->callback(scroll_moved, this);
    if (skin && skin->book) skin->book->attach(STYLE_LIST_BACKGROUND, this);
    // The group does not clip its children; draw clips them to the panel.
    clip_children(0);
}

SubListPanel::~SubListPanel() {
    for (SubListNumberedButton* row : rows) delete row;  // each leaves the group as it goes
    rows.clear();
    colors.clear();
}

void SubListPanel::set_document(SubList* l, int first) {
    list = l;
    // Laid out at once: the rows still hold copies of the old document, and an empty one
    // brings no cursor move that would hide them.
    set_first(first);
}

// With ten subtitles, set_first(10) keeps first_index 10 and the layout fills no row. Fl::awake
// wakes a main loop sleeping in Fl::wait.
void SubListPanel::set_first(int index) {
    first_index = visible_first(index, list ? list->count() : 0);
    layout_buttons();
    update_scrollbar();
    redraw();
    Fl::awake();
}

void SubListPanel::show_mark_indicator(bool on) {
    if (on)
        mark_indicator->show();
    else
        mark_indicator->hide();
    redraw();
}

void SubListPanel::colors_changed() {
    reload_candy_colors();
    redraw();
}

int SubListPanel::layout_buttons() {
    const int count = list ? list->count() : 0;
    // No top row: every pooled row is hidden.
    if (first_index < 0 || first_index >= count) {
        placed.clear();
        hide_rows_from(0);
        return 0;
    }
    const int x0 = x() + margin;
    const int row_w = std::max(0, w() - 2 * margin - SCROLLBAR_WIDTH);
    // Puts subtitle n into pool slot slot, creating and styling a row when the pool is short, else
    // refreshing the reused row; the height returned is measured after styling, in the row font.
    auto fill = [&](int slot, int n) {
        const Subtitle* s = list->at(n);
        SubListNumberedButton* row;
        if (slot >= static_cast<int>(rows.size())) {
            row = new SubListNumberedButton(this, s, n);
            rows.push_back(row);
            add(row);
            if (skin && skin->list_row) skin->list_row->apply(row);
        } else {
            row = rows[slot];
            row->owner = this;
            if (s) row->set_subtitle(*s);
            row->set_index(n);
        }
        int pw = 0, ph = 0;
        row->preferred_size(pw, ph);
        return ph;
    };
    // The list walks from its remembered position, so each step to the next index is cheap.
    placed = plan_rows(first_index, count, y() + margin, y() + h() - margin, row_gap, fill);
    // placed[i] belongs to rows[i], as plan_rows hands out slots in order. With top 0, bottom 100,
    // gap 9 and rows 20 high, the tops are 0, 29, 58 and 87, and the last row is cut off by the
    // panel's clip.
    for (size_t i = 0; i < placed.size(); ++i) {
        SubListNumberedButton* row = rows[i];
        row->resize(x0, placed[i].y, row_w, placed[i].h);
        row->show();
        row->redraw();
    }
    rows_shown = static_cast<int>(placed.size());
    // Unused rows stay hidden in the pool for the next layout.
    hide_rows_from(rows_shown);
    return rows_shown;
}

void SubListPanel::hide_rows_from(int slot) {
    for (size_t i = std::max(0, slot); i < rows.size(); ++i) rows[i]->hide();
}

// For 50 subtitles, 10 rows shown and first index 20: a range of 0..49, a knob a fifth of the
// length, and a value of 20.
void SubListPanel::update_scrollbar() {
    const ScrollbarPlan p = plan_scrollbar(first_index, rows_shown, list ? list->count() : 0);
    if (!p.visible) {
        scrollbar->hide();
        return;
    }
    scrollbar->bounds(p.minimum, p.maximum);
    scrollbar->slider_size(p.knob);
    scrollbar->show();
    // Setting the value does not run the callback: only the operator's drag does.
    scrollbar->value(p.value);
    scrollbar->redraw();
}

// Without settings, the indices 0, 1, 2 ... are used, each turned into its RGB value by candy_rgb.
void SubListPanel::reload_candy_colors() {
    colors.clear();
    for (int i = 0; i < CANDY_SLOTS; ++i)
        colors.push_back(
            candy_rgb(candy_settings_ ? candy_settings_[i] : static_cast<Fl_Color>(i)));
}

void SubListPanel::set_candy_color(int i, Fl_Color c) {
    if (i < 0 || i >= static_cast<int>(colors.size())) {
        debug_log("SubListPanel::set_candy_color", DBG_STATE,
                  "Cannot set color #%i when there are just %i colors!\n", i,
                  static_cast<int>(colors.size()));
        return;
    }
    colors[i] = candy_rgb(c);
}

// The reference is to the one cached member, so a later call for another face changes what an
// earlier caller holds.
const FontFamily& SubListPanel::font_family(int face) {
    if (face != cached_face_) {
        cached_face_ = face;
        family_ = get_font_family(face);
    }
    return family_;
}

Fl_Image* SubListPanel::star_image() const {
    return skin ? skin->mark_star : nullptr;
}

int SubListPanel::star_width() const {
    const Fl_Image* star = star_image();
    return star ? star->w() : 0;
}

// Button 1 with Ctrl calls show_row(index); a push whose command is unset still counts as used.
bool SubListPanel::row_pushed(int index, int button, bool ctrl) {
    const std::function<void(int)>* op = nullptr;
    switch (row_action(button, ctrl)) {
        case RowAction::SHOW:
            op = &commands.show_row;
            break;
        case RowAction::MARK:
            op = &commands.toggle_mark;
            break;
        case RowAction::EDIT:
            op = &commands.edit_row;
            break;
        case RowAction::NONE:
            return false;
    }
    if (*op) (*op)(index);
    return true;
}

// Rows go first, since the scrollbar plan reads rows_shown. A panel at x 0 and 400 wide puts the
// scrollbar at 390 and the indicator at 350.
void SubListPanel::relayout() {
    layout_buttons();
    scrollbar->resize(x() + w() - scrollbar->w(), y(), scrollbar->w(), h());
    update_scrollbar();
    mark_indicator->resize(x() + w() - scrollbar->w() - INDICATOR_SIZE - INDICATOR_GAP,
                           y() + INDICATOR_TOP, INDICATOR_SIZE, INDICATOR_SIZE);
}

// Hidden pooled rows are restyled too; row_gap and the column widths keep the constructor's font.
void SubListPanel::restyle() {
    if (skin && skin->list_row)
        for (SubListNumberedButton* row : rows) skin->list_row->apply(row);
    ControlPanel::restyle();
}

// The black fill is drawn with clipping turned off; the two pops match the two pushes.
void SubListPanel::draw() {
    fl_push_no_clip();
    fl_rectf(x(), y(), w(), h(), FL_BLACK);
    fl_push_clip(x(), y(), w(), h());
    // Every child again, not only the damaged ones: the rows have no box, so a row drawn
    // alone over the black filled above would stand without its neighbours.
    for (int i = 0; i < children(); ++i) draw_child(*child(i));
    fl_pop_clip();
    fl_pop_clip();
}

// A dy of 1 (a notch down) calls move_cursor(1) and is consumed; other events and sideways turns
// go to the group.
int SubListPanel::handle(int event) {
    if (event == FL_MOUSEWHEEL) {
        const int dy = Fl::event_dy();
        if (wheel_moves(dy, Fl::event_inside(this) != 0)) {
            if (commands.move_cursor) commands.move_cursor(dy);
            return 1;
        }
    }
    return Fl_Group::handle(event);
}
