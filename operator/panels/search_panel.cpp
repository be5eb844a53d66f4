/*
 * Builds the search panel from BodyPacks: a padded row holding the multiline text box, then a
 * spread row of five grey buttons, stacked in a vertical outer pack. All five buttons share one
 * callback that finds the panel through brain_panel and dispatches on the pushed button to the
 * SearchCommands copied from the context. Find, and a Go to that the command accepts, give the
 * keys back to the root panel. parse_go_to and star_text are static and use no widget state.
 */
#include "operator/panels/search_panel.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "widgets/body_pack.h"
#include "widgets/skin.h"

namespace {

const char kMarkedNeedle[] = "(*)";

}  // namespace

// Traces: "  12abc" skips the blanks, reads 12 and stops at "abc", giving index 11; "0" gives 0;
// "-3" gives -3; "abc" reads nothing and fails.
bool SearchPanel::parse_go_to(const char* text, int& index) {
    if (!text) return false;
    const char* p = text;
    while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
    if (!*p) return false;
    // errno is cleared so that an ERANGE left over from an earlier call is not taken as this one's
    // overflow.
    errno = 0;
    char* end = nullptr;
    const long long n = std::strtoll(p, &end, 10);
    if (end == p) return false;
    // A number beyond the int range is as bad as no number: nothing moves.
    if (errno == ERANGE || n > INT_MAX || n < INT_MIN) return false;
    // Only positive numbers move down by one, so INT_MAX becomes INT_MAX - 1 and cannot overflow.
    index = n > 0 ? static_cast<int>(n - 1) : static_cast<int>(n);
    return true;
}

// A toggle: "" or any other text gives "(*)", "(*)" gives "", and null gives "(*)".
const char* SearchPanel::star_text(const char* current) {
    return current && std::strcmp(current, kMarkedNeedle) == 0 ? "" : kMarkedNeedle;
}

SearchPanel::SearchPanel(const PanelContext& ctx)
    : ControlPanel("SEARCH", ctx.skin, 0, 0), commands_(ctx.search), focus_root_(ctx.focus_root) {
    outer = new BodyPack(false);
    outer->flags = BP_CROSS_FILL;
    outer->spacing = 5;
    text_row = new BodyPack(true);
    text_row->flags = BP_CROSS_FILL;
    text_row->margin_left = text_row->margin_right = text_row->margin_top =
        text_row->margin_bottom = 2;
    text = new Fl_Multiline_Input(0, 0, 150, 40);
    // Created while text_row is the open group, so button_row first lands inside it; the
    // outer->add call moves it out.
    button_row = new BodyPack(true);
    button_row->flags = BP_CROSS_FILL | BP_SPREAD;
    button_row->spacing = 10;
    find = new LumoButton(0, 0, tr(ctx, "Find @2->"));
    find_back = new LumoButton(0, 0, "@2<-");
    star = new LumoButton(0, 0, "*");
    show_text = new LumoButton(0, 0, tr(ctx, "Show"));
    go_to = new LumoButton(0, 0, tr(ctx, "Go to #"));
    button_row->end();
    text_row->end();
    // The buttons go below the text row, not inside it.
    outer->add(button_row);
    outer->end();
    end();
    // With no resizable child, the panel does not stretch its children; relayout sizes outer
    // itself.
    resizable(nullptr);
    set_widget_brain(text, new MLInputBrain(text, 20, 2));
    text->cursor_color(255);

    const struct {
        LumoButton* button;
        const char* tip;
    } buttons[] = {
        {find, "Search for text in the subtitles."},
        {find_back, "Backward search for text in the subtitles."},
        {star,
         "Press this button and then \"Find\"\nto look for marked subtitles.\nPress this button "
         "twice to clear the text box."},
        {show_text, "Shows the text in the box above as a subtitle."},
        {go_to, "Go to subtitle of the number typed in the text box."},
    };
    // Each button is linked to this panel for button_cb. visible_focus(0) keeps clicks from taking
    // keyboard focus away from the root.
    for (const auto& b : buttons) {
        link_brain_panel(b.button, this);
        b.button->tooltip(tr(ctx, b.tip));
        b.button->visible_focus(0);
        b.button->callback(button_cb);
        if (skin && skin->book) skin->book->attach(STYLE_GREY_BUTTON, b.button);
    }
    if (skin && skin->book) {
        skin->book->attach(STYLE_TEXT_INPUT, text);
        skin->book->attach(STYLE_BUTTON_ROW, text_row);
    }
    relayout();
    restyle();
}

void SearchPanel::button_cb(Fl_Widget* w, void*) {
    // A widget with no linked panel is ignored.
    if (auto* p = static_cast<SearchPanel*>(brain_panel(w))) p->clicked(w);
}

void SearchPanel::clicked(Fl_Widget* b) {
    const SearchCommands& c = commands_;
    if (b == find || b == find_back) {
        // true searches forward for Find and false searches backward.
        if (c.search) c.search(text->value(), b == find);
        if (focus_root_) focus_root_();
    } else if (b == star) {
        text->value(star_text(text->value()));
    } else if (b == show_text) {
        if (c.show_text) c.show_text(text->value());
    } else if (b == go_to) {
        int index = 0;
        // Unparsable text, a missing command or a refused index leaves the text in place to be
        // corrected. Only a success clears it and returns focus.
        if (!parse_go_to(text->value(), index) || !c.go_to || !c.go_to(index)) return;
        text->value("");
        if (focus_root_) focus_root_();
    }
}

void SearchPanel::relayout() {
    // outer always takes the panel's whole rectangle.
    outer->resize(x(), y(), w(), h());
}

// The panel asks for exactly what the outer pack reports.
bool SearchPanel::preferred_size(int* w, int* h) {
    int pw = 0, ph = 0;
    widget_preferred_size(outer, pw, ph);
    *w = pw;
    *h = ph;
    return true;
}
