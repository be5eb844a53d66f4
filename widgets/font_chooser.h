// The font panel's list of system fonts: browser line i + 1 stands for toolkit font i.
#pragma once

#include <FL/Enumerations.H>
#include <FL/Fl_Select_Browser.H>

#include <string>

class FontChooser : public Fl_Select_Browser {
public:
    int font_count = 0;  // number of fonts the toolkit reported

    // Loads every system font and lists them.
    FontChooser();

    // Source of font names, as the toolkit's Fl::get_font_name.
    using NameSource = const char* (*)(Fl_Font font, int* attributes);
    // Adds one line per font 0 .. count - 1, stopping at the first font without a name.
    // Returns the number of lines added.
    int list_fonts(int count, NameSource names);
    // Browser text of one font: bold and italic format codes, then the name as plain text.
    static std::string font_line(const char* name, int attributes);
};
