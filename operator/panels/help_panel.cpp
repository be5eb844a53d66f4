/*
 * Parses the help text into rows of key labels and a description, then builds one button per key,
 * one per description, a title and an Ok button, and places them at fixed pixel offsets measured
 * from their styled labels. The constructor parses and builds the widgets, lay_out measures them
 * and records positions in a fresh SimpLE, and relayout applies those positions. Keys are kept in
 * one flat vector, and key_counts says how many belong to each row, so both loops in lay_out step
 * through them with one shared index k.
 */
#include "operator/panels/help_panel.h"

#include <FL/Fl_Window.H>

#include <algorithm>
#include <cstring>

#include "widgets/skin.h"
#include "widgets/widget_style.h"

// Example: "a;b|Do x|c|Do y" gives {a,b} with "Do x" and {c} with "Do y". A trailing piece with no
// "|" after a complete pair, like "b" in "a|x|b", hits the break below and adds no row. An empty
// keys field gives one empty key.
std::vector<HelpRow> HelpPanel::parse(const char* text) {
    std::vector<HelpRow> rows;
    if (!text) return rows;
    const char* p = text;
    while (*p) {
        const char* bar = std::strchr(p, '|');
        if (!bar) break;
        HelpRow row;
        const std::string keys(p, bar);
        const char* d = bar + 1;
        const char* next = std::strchr(d, '|');
        row.description.assign(d, next ? next : d + std::strlen(d));
        std::string::size_type start = 0;
        for (;;) {
            const std::string::size_type semi = keys.find(';', start);
            row.keys.push_back(keys.substr(start, semi == std::string::npos ? semi : semi - start));
            if (semi == std::string::npos) break;
            start = semi + 1;
        }
        rows.push_back(std::move(row));
        if (!next) break;
        p = next + 1;
    }
    return rows;
}

namespace {

void ok_cb(Fl_Widget* w, void*) {
    if (Fl_Window* win = w->window()) win->hide();
}

// The label's size at the widget's current label attributes.
void label_size(Fl_Widget* w, int& lw, int& lh) {
    lw = lh = 0;
    w->measure_label(lw, lh);
}

}  // namespace

HelpPanel::HelpPanel(Skin* s, const char* title_text, const char* help_text, const char* ok_label)
    : ControlPanel("HELP", s, 500, 300) {
    ok_button = new Fl_Button(0, 0, 0, 0);
    ok_button->copy_label(ok_label ? ok_label : "Ok");
    title = new Fl_Button(0, 0, 0, 0);
    title->copy_label(title_text ? title_text : "");
    for (const HelpRow& row : parse(help_text)) {
        auto* t = new Fl_Button(0, 0, 0, 0);
        t->copy_label(row.description.c_str());
        texts.push_back(t);
        for (const std::string& k : row.keys) {
            auto* b = new Fl_Button(0, 0, 0, 0);
            b->copy_label(k.c_str());
            keys.push_back(b);
        }
        key_counts.push_back(static_cast<int>(row.keys.size()));
    }
    end();
    resizable(nullptr);
    ok_button->callback(ok_cb);
    for (Fl_Button* b : keys) b->clear_visible_focus();
    for (Fl_Button* b : texts) b->clear_visible_focus();
    title->clear_visible_focus();
    // lay_out runs before the panel's own styles so that it can apply the text and key styles it
    // measures with. The title is measured before help_title is applied below.
    lay_out();
    if (skin) {
        skin->about_button->apply(ok_button);
        skin->help_title->apply(title);
        skin->about_frame->apply(this);
    }
    relayout();
    restyle();
}

HelpPanel::~HelpPanel() = default;

void HelpPanel::lay_out() {
    layout = std::make_unique<SimpLE>();
    const int rows = static_cast<int>(texts.size());
    std::vector<int> key_w(keys.size()), key_h(keys.size());
    std::vector<int> text_w(rows), text_h(rows);
    row_heights.assign(rows, 0);
    int K = 0, D = 0;
    std::size_t k = 0;
    for (int r = 0; r < rows; ++r) {
        if (skin) skin->help_text->apply(texts[r]);
        label_size(texts[r], text_w[r], text_h[r]);
        // Every label gets 10 px of padding each way. D ends as the widest description and K as
        // the widest row of key caps, counting 10 px between caps.
        text_h[r] += 10;
        D = std::max(D, text_w[r]);
        int row_w = 0, last_h = 0;
        for (int i = 0; i < key_counts[r]; ++i, ++k) {
            if (skin) skin->help_key->apply(keys[k]);
            label_size(keys[k], key_w[k], key_h[k]);
            key_w[k] += 10;
            key_h[k] += 10;
            row_w += key_w[k] + (i > 0 ? 10 : 0);
            last_h = key_h[k];
        }
        K = std::max(K, row_w);
        // A row's height takes the last key cap's height, not the tallest cap's.
        row_heights[r] = std::max(text_h[r], last_h);
    }
    // Example: K 80 and D 200 give a width of 345. The keys end at K+20=100, the descriptions
    // start at K+45=125 and end at 325, leaving 20 px at the right.
    width = D + K + 65;
    // Measured at the toolkit's default label font and size, before the title style.
    title->labelfont(FL_HELVETICA);
    title->labelsize(FL_NORMAL_SIZE);
    int tw = 0, th = 0;
    label_size(title, tw, th);
    tw += 10;
    th += 10;
    layout->add(title, (width - tw) / 2, 10, 0, 0, 0, 0, 0, 0, tw, th);
    int y = th + 40;
    k = 0;
    for (int r = 0; r < rows; ++r) {
        // Caps are placed leftwards from the right edge of the key column, so a row's first key is
        // the rightmost. With widths 30 and 40 and right at 100, they land at x 70 and 20.
        int right = K + 20;
        for (int i = 0; i < key_counts[r]; ++i, ++k) {
            layout->add(keys[k], right - key_w[k], y, 0, 0, 0, 0, 0, 0, key_w[k], key_h[k]);
            right -= key_w[k] + 10;
        }
        layout->add(texts[r], K + 45, y, 0, 0, 0, 0, 0, 0, text_w[r], text_h[r]);
        y += row_heights[r] + 10;
    }
    layout->add(ok_button, (width - 80) / 2, -50, 0, 1, 0, 0, 0, 0, 80, 40);
    height = y + 60;
}

void HelpPanel::relayout() {
    if (layout) layout->layout_from(this);
}

bool HelpPanel::preferred_size(int* w, int* h) {
    *w = width;
    *h = height;
    return true;
}
