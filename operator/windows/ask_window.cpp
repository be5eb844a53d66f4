/*
 * Builds and runs a modal question. parse_ask_spec turns a "|"-separated list into AskItems, and
 * AskDialog makes one AskButton per item and sizes itself around the message and the button row.
 * AskWindow places that dialog near an anchor and spins the event loop until a button hides it.
 * Each button keeps its result number in its user data; answer_cb copies it into the enclosing
 * AskDialog's result and then hides the window. run() wraps all this, deactivating the rest of the
 * interface and silencing the main window's close callback.
 */
#include "operator/windows/ask_window.h"

#include <FL/Fl.H>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "operator/settings/lang_table.h"
#include "widgets/skin.h"
#include "widgets/widget_style.h"

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// A number right at s (no blanks before it), with base detection. False when none is there.
bool parse_signed(const char* s, long& out, const char*& end) {
    const char* p = s;
    // The sign-and-digit check refuses what strtol alone would take, such as leading blanks, so "#
    // 3" is not a prefix.
    if (*p == '+' || *p == '-') ++p;
    if (!is_digit(*p)) return false;
    char* e = nullptr;
    errno = 0;
    // Base 0 takes "0x" hex and leading-zero octal as well as decimal, so "#010" gives 8. Values
    // outside int are clamped before the cast.
    long v = std::strtol(s, &e, 0);
    if (e == s) return false;
    if (v > INT_MAX) v = INT_MAX;
    if (v < INT_MIN) v = INT_MIN;
    out = v;
    end = e;
    return true;
}

bool parse_unsigned(const char* s, unsigned long long& out, const char*& end) {
    // No sign is allowed here, because strtoull would accept "-1" and wrap it.
    if (!is_digit(*s)) return false;
    char* e = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(s, &e, 0);
    if (e == s) return false;
    // A colour beyond 32 bits cannot be a toolkit colour: keep the style's.
    if (errno == ERANGE || v > 0xFFFFFFFFull) v = 0xFFFFFFFFull;
    // An overflowing colour such as 0x1FFFFFFFF thus becomes ASK_KEEP_COLOR.
    out = v;
    end = e;
    return true;
}

// An item shorter than two characters has no prefix and is the label. Prefixes come in any order;
// each advances p past its number and the spaces after it, and a later one overrides an earlier
// one. For example, "#3 #c0xFF0000 Yes" gives result 3, colour 0xFF0000 and label "Yes", while
// "#x" keeps its position as result and "#x" as label.
AskItem parse_item(const std::string& item, int position) {
    AskItem out;
    out.result = position;
    if (item.size() < 2) {
        out.label = item;
        return out;
    }
    const char* p = item.c_str();
    while (*p == '#') {
        const char* end = nullptr;
        if (p[1] == 'c') {
            unsigned long long c = 0;
            if (!parse_unsigned(p + 2, c, end)) break;
            out.color = static_cast<Fl_Color>(c);
        } else {
            long n = 0;
            if (!parse_signed(p + 1, n, end)) break;
            out.result = static_cast<int>(n);
        }
        p = end;
        while (*p == ' ') ++p;
    }
    out.label = p;
    return out;
}

// Walks up the parents, and the first AskDialog found takes the answer. Hiding the window is what
// ends the wait in ask().
void answer_cb(Fl_Widget* w, void*) {
    auto* b = static_cast<AskButton*>(w);
    for (Fl_Group* g = b->parent(); g; g = g->parent()) {
        if (auto* d = dynamic_cast<AskDialog*>(g)) {
            d->result = b->result_number();
            break;
        }
    }
    if (Fl_Window* win = b->window()) win->hide();
}

// The window closes only through its buttons: Escape and the window manager's close do nothing.
void ignore_close_cb(Fl_Widget*, void*) {}

}  // namespace

std::vector<AskItem> parse_ask_spec(const char* spec) {
    std::vector<AskItem> items;
    if (!spec) return items;
    const char* start = spec;
    for (;;) {
        // Each "|" ends an item: "A||B" gives three items with an empty one at position 1, and ""
        // gives one empty item.
        const char* bar = std::strchr(start, '|');
        std::string item = bar ? std::string(start, bar) : std::string(start);
        items.push_back(parse_item(item, static_cast<int>(items.size())));
        if (!bar) break;
        start = bar + 1;
    }
    return items;
}

AskButton::AskButton(int x, int y, int w, int h, const char* label, int result)
    : Fl_Button(x, y, w, h) {
    copy_label(label ? label : "");
    // The result number is kept in user_data as a pointer-sized integer; result_number casts it
    // back.
    user_data(reinterpret_cast<void*>(static_cast<intptr_t>(result)));
    callback(answer_cb);
}

AskButton::AskButton(const AskButton& other)
    : AskButton(other.x(), other.y(), other.w(), other.h(), other.label(), other.result_number()) {}

int AskButton::result_number() const {
    return static_cast<int>(reinterpret_cast<intptr_t>(user_data()));
}

AskDialog::AskDialog(Skin* s, const LangTable* lang, const char* message_text, const char* spec)
    : ControlPanel(nullptr, s, 0, 0), message(nullptr) {
    // The default list makes Cancel answer 0 and OK answer 1, by position.
    if (!spec) spec = lang ? lang->translate("CANCEL|OK") : "CANCEL|OK";
    message = new Fl_Button(0, 0, 0, 0);
    message->copy_label(message_text ? message_text : "");
    if (skin) {
        skin->ask_message->apply(message);
        skin->ask_frame->apply(this);
    }
    for (const AskItem& item : parse_ask_spec(spec)) {
        auto* b = new AskButton(0, 0, 0, 0, item.label.c_str(), item.result);
        if (skin) skin->ask_button->apply(b);
        // An explicit colour replaces the skin's; ASK_KEEP_COLOR leaves the skin's colour.
        if (item.color != ASK_KEEP_COLOR) b->color(item.color);
        b->show();
        buttons.push_back(b);
    }
    // end() closes the group before lay_out, which sizes the dialog around the buttons already
    // made.
    end();
    resizable(nullptr);
    lay_out();
    restyle();
}

// Lays the buttons out in one row from x 5, each 40 wider and 20 taller than its label, with 5
// pixels between them. The dialog's width is the larger of the row and the message width plus 50.
// For example, two 30-wide labels end at x 155, which beats a 60-wide message's 110, so W is 155.
void AskDialog::lay_out() {
    int mw = 0, mh = 0;
    message->measure_label(mw, mh);
    const int by = mh + 35;
    int x = 5;
    int tallest = 0;
    for (AskButton* b : buttons) {
        int bw = 0, bh = 0;
        b->measure_label(bw, bh);
        b->resize(x, by, bw + 40, bh + 20);
        x += bw + 40 + 5;
        if (bh + 20 > tallest) tallest = bh + 20;
    }
    const int W = x > mw + 50 ? x : mw + 50;
    const int H = tallest + mh + 40;
    message->resize((W - (mw + 40)) / 2, 5, mw + 40, mh + 20);
    // The group alone: its children stay where they were put.
    Fl_Widget::resize(0, 0, W, H);
}

AskWindow::AskWindow(Skin* skin, const LangTable* lang, Fl_Widget* a, int oy, const char* title,
                     const char* message, const char* spec)
    : Fl_Window(0, 0, 0, 0), dialog(nullptr), offset_y(oy), anchor(a) {
    copy_label(title ? title : "");
    color(FL_BLACK);
    callback(ignore_close_cb);
    // Made while the window is the current group, the dialog becomes its child and is deleted with
    // it.
    dialog = new AskDialog(skin, lang, message, spec);
    end();
    resizable(nullptr);
    // The window takes the dialog's computed size and stays hidden until ask().
    size(dialog->w(), dialog->h());
    hide();
}

void AskWindow::place() {
    if (!anchor) return;
    int nx = anchor->x() + offset_x;
    // The window's bottom edge lands offset_y below the anchor's bottom edge, so with -50 it ends
    // 50 above. Both coordinates are clamped at 0.
    int ny = anchor->y() + offset_y + anchor->h() - h();
    if (nx < 0) nx = 0;
    if (ny < 0) ny = 0;
    position(nx, ny);
}

int AskWindow::ask() {
    place();
    show();
    activate();
    dialog->activate();
    // Fl::wait handles events until answer_cb hides the window. If that happens without a pressed
    // button, result stays -1.
    take_focus();
    while (shown() && visible()) Fl::wait();
    return dialog->result;
}

int AskWindow::run(Skin* skin, const LangTable* lang, Fl_Window* main_window, Fl_Widget* anchor,
                   bool on_top, Fl_Widget* root, const char* title, const char* message,
                   const char* spec) {
    // Clearing the current group keeps the new window out of whatever group is being built; the
    // saved group is restored right after.
    Fl_Group* saved = Fl_Group::current();
    Fl_Group::current(nullptr);
    auto* win = new AskWindow(skin, lang, anchor, on_top ? -50 : 50, title, message, spec);
    Fl_Group::current(saved);
    // Inside the main window only when it is on screen; otherwise nothing would show it.
    Fl_Window* host = main_window && main_window->shown() ? main_window : nullptr;
    Fl_Callback* host_cb = nullptr;
    if (host) {
        host->add(win);
        // Escape and the close button reach the main window's callback (the quit question):
        // while a question is open only its buttons answer.
        host_cb = host->callback();
        host->callback(ignore_close_cb);
    } else {
        // Without a shown host, place() returns early and the window stays where the constructor
        // put it.
        win->anchor = nullptr;
    }
    if (root) root->deactivate();
    const int answer = win->ask();
    // The window is deleted before the host's callback and root are restored.
    delete win;
    if (host) host->callback(host_cb);
    if (root) root->activate();
    return answer;
}
