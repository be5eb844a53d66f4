#include "operator/panels/sub_list_numbered_button.h"

#include <FL/Fl_Image.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <vector>

#include "operator/panels/sub_list_panel.h"
#include "operator/panels/sub_list_rules.h"
#include "widgets/styled_text.h"

namespace {

// What the runs leave open: every attribute off, in the label colour.
Paint defaults_paint(Fl_Color label_color) {
    Paint p;
    p.position = 0;
    p.values = 0;
    p.mask = 0x1F;
    p.color = static_cast<int>(label_color);
    return p;
}

const char* measured_text(const Subtitle& s) {
    // An empty subtitle is still one line high.
    return s.display_text().empty() ? "A" : s.display_text().c_str();
}

}  // namespace

SubListNumberedButton::SubListNumberedButton(SubListPanel* o, const Subtitle* s, int i)
    : SubListButton(o, s, i) {
    set_index(i);
}

void SubListNumberedButton::set_index(int n) {
    index = n;
    number = std::to_string(n + 1);
}

void SubListNumberedButton::measure_text(int& w, int& h) {
    const FontFamily* family = owner ? &owner->font_family(labelfont()) : nullptr;
    fl_font(labelfont(), labelsize());
    Paint style = defaults_paint(labelcolor());
    w = h = 0;
    styled_text_measure(measured_text(subtitle), subtitle.paints(), family, style, w, h);
}

int SubListNumberedButton::text_height() {
    const FontFamily* family = owner ? &owner->font_family(labelfont()) : nullptr;
    fl_font(labelfont(), labelsize());
    Paint style = defaults_paint(labelcolor());
    return styled_text_height(measured_text(subtitle), subtitle.paints(), family, style);
}

bool SubListNumberedButton::preferred_size(int& w, int& h) {
    int tw, th;
    measure_text(tw, th);
    w = owner ? row_preferred_width(tw, owner->number_width, owner->star_width()) : tw;
    h = th;
    return true;
}

void SubListNumberedButton::draw() {
    if (!owner) return;
    // Drawing needs the text's height alone: the text is put at the left of its box, and a
    // subtitle of one long line would otherwise be measured in full on every redraw.
    const int th = text_height();
    const bool comment = subtitle.is_comment();
    // A line wider than the row stops at the row's edge, not over the scrollbar beside it.
    fl_push_clip(x(), y(), w(), h());
    const RowColumns col = row_columns(owner->timed(), owner->number_width, owner->start_width,
                                       owner->duration_width, owner->star_width());
    // Measuring may leave a bold or italic variant selected: the columns use the plain font.
    fl_font(labelfont(), labelsize());
    fl_color(comment ? SubListPanel::COMMENT_COLOR : SubListPanel::NUMBER_COLOR);
    fl_draw(number.c_str(), x() + col.number, y(), owner->number_width, th, FL_ALIGN_LEFT, nullptr,
            0);
    Fl_Image* star = owner->star_image();
    if (subtitle.is_marked() && star) star->draw(x() + col.star, y() + (h() - star->h()) / 2);
    if (owner->timed()) {
        fl_color(SubListPanel::NUMBER_COLOR);
        fl_font(labelfont(), labelsize());
        fl_draw(format_start_time(subtitle.start).c_str(), x() + col.start, y(),
                owner->number_width, th, FL_ALIGN_LEFT, nullptr, 0);
        fl_draw(format_duration(subtitle.start, subtitle.duration).c_str(), x() + col.duration, y(),
                owner->number_width, th, FL_ALIGN_LEFT, nullptr, 0);
    }
    const FontFamily* family = &owner->font_family(labelfont());
    Paint style = defaults_paint(labelcolor());
    const int tw = std::max(0, w() - col.text);  // the row's room; left-aligned, it moves nothing
    if (comment) {
        // The whole line in the comment colour, whatever its runs say.
        Paint one = defaults_paint(SubListPanel::COMMENT_COLOR);
        const std::vector<Paint> runs(1, one);
        Fl_Color palette[8];
        for (Fl_Color& c : palette) c = SubListPanel::COMMENT_COLOR;
        styled_text_draw(subtitle.display_text().c_str(), runs, x() + col.text, y(), tw, th,
                         FL_ALIGN_LEFT, palette, SubListPanel::COMMENT_COLOR, family, style);
    } else {
        const Fl_Color* palette = owner->colors.size() >= 8 ? owner->colors.data() : nullptr;
        styled_text_draw(subtitle.display_text().c_str(), subtitle.paints(), x() + col.text, y(),
                         tw, th, FL_ALIGN_LEFT, palette, labelcolor(), family, style);
    }
    fl_pop_clip();
}
