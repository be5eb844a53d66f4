/*
 * Fills a selection browser with the toolkit's fonts. The constructor loads all system fonts, and
 * list_fonts adds one line per font in index order, marking bold and italic fonts with format
 * codes.
 */
#include "widgets/font_chooser.h"

#include <FL/Fl.H>

FontChooser::FontChooser() : Fl_Select_Browser(0, 0, 0, 0) {
    font_count = Fl::set_fonts("*");
    list_fonts(font_count, [](Fl_Font f, int* a) { return Fl::get_font_name(f, a); });
}

std::string FontChooser::font_line(const char* name, int attributes) {
    std::string line;
    if (attributes & FL_BOLD) line += "@b";
    if (attributes & FL_ITALIC) line += "@i";
    // "@." ends the format codes, so a name starting with @ is shown as text.
    line += "@.";
    line += name ? name : "";
    return line;
}

int FontChooser::list_fonts(int count, NameSource names) {
    int added = 0;
    // Only the fonts the toolkit reported: asking past them reads outside its font table.
    for (int i = 0; i < count && names; ++i) {
        int attributes = 0;
        const char* name = names(static_cast<Fl_Font>(i), &attributes);
        if (!name || !*name) break;
        add(font_line(name, attributes).c_str());
        ++added;
    }
    return added;
}
