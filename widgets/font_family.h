// Font families: the regular, bold, italic and bold-italic neighbours of a toolkit font.
#pragma once

#include <FL/Enumerations.H>

// Index 0 regular, 1 bold, 2 italic, 3 bold-italic (bit 0 bold, bit 1 italic).
struct FontFamily {
    int fonts[4];
    // The attributes of the font the family was made for: a text drawn in the family takes
    // them as its own, so that a chosen italic or bold face is not drawn as its regular one.
    int attributes = 0;
    int operator[](int i) const { return fonts[i & 3]; }
};

// A read-only view of a font table: how many fonts, and each one's name and attributes
// (0 plain, 1 bold, 2 italic, 3 bold-italic).
class FontTable {
public:
    virtual ~FontTable() = default;
    virtual int count() const = 0;
    // Only called for 0 <= f < count().
    virtual const char* name(int f, int* attributes) const = 0;
};

// The toolkit's own font table.
class ToolkitFontTable : public FontTable {
public:
    int count() const override;
    const char* name(int f, int* attributes) const override;
};

// The neighbouring font of `font` with the wanted attributes (0..3), or -1 when there is none.
// A font number outside the table is taken as 0.
int find_font_variant(const FontTable& table, int font, int wanted);
int find_font_variant(int font, int wanted);

// The four variants of `font`, and its own attributes; a missing variant a is font number a
// itself.
FontFamily get_font_family(const FontTable& table, int font);
FontFamily get_font_family(int font);

// The number of fonts in the toolkit's table. The first call with a display open loads the
// system fonts (Fl::set_fonts, which keeps them once loaded); until then only the built-in
// fonts exist and FL_FREE_FONT is returned.
int toolkit_font_count();
// True once the system fonts have been loaded.
bool toolkit_fonts_loaded();
// Loads the system fonts now (needs a display) and returns the font count.
int load_toolkit_fonts();
// A font number that is safe to hand to the toolkit: negative numbers, and once the fonts are
// loaded numbers beyond the table, become 0. Before loading, a number beyond the built-in fonts
// is kept (it may name a system font that is loaded later).
Fl_Font checked_font(Fl_Font font);
