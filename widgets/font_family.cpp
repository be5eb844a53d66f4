#include "widgets/font_family.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

namespace {

int loaded_count = 0;

// Number of leading bytes that two names share.
int common_prefix(const char* a, const char* b) {
    if (!a || !b) return 0;
    int n = 0;
    while (a[n] && a[n] == b[n]) ++n;
    return n;
}

}  // namespace

int ToolkitFontTable::count() const {
    return toolkit_font_count();
}

const char* ToolkitFontTable::name(int f, int* attributes) const {
    return Fl::get_font_name(static_cast<Fl_Font>(f), attributes);
}

int load_toolkit_fonts() {
    if (loaded_count == 0) {
        // Loading resets the toolkit's current font size; this may run in the middle of drawing
        // (the first variant lookup), so the caller's font is put back.
        const Fl_Font font = fl_font();
        const Fl_Fontsize size = fl_size();
        loaded_count = Fl::set_fonts("*");
        if (size > 0) fl_font(font, size);
    }
    return loaded_count;
}

int toolkit_font_count() {
    if (loaded_count) return loaded_count;
    if (fl_display) return load_toolkit_fonts();
    return FL_FREE_FONT;
}

bool toolkit_fonts_loaded() {
    return loaded_count != 0;
}

Fl_Font checked_font(Fl_Font font) {
    if (font < 0) return 0;
    if (loaded_count && font >= loaded_count) return 0;
    return font;
}

int find_font_variant(const FontTable& table, int F, int a) {
    const int count = table.count();
    if (count <= 0) return -1;
    if (F < 0 || F >= count) F = 0;
    a &= 3;
    int attr = 0;
    const char* own = table.name(F, &attr);
    if (attr == a) return F;

    int upper = -1, lower = -1;
    for (int f = F + 1; f < count; ++f) {
        int fa = 0;
        table.name(f, &fa);
        if (fa == a) {
            upper = f;
            break;
        }
        if (fa == 0) break;  // the next family begins (a == 0 was caught just above)
    }
    for (int f = F - 1; f >= 0; --f) {
        int fa = 0;
        table.name(f, &fa);
        if (fa == a) {
            lower = f;
            break;
        }
        if (fa == 0) break;
    }
    if (upper < 0) return lower;
    if (lower < 0) return upper;
    int ua = 0, la = 0;
    const int up = common_prefix(table.name(upper, &ua), own);
    const int down = common_prefix(table.name(lower, &la), own);
    return down > up ? lower : upper;
}

int find_font_variant(int font, int wanted) {
    return find_font_variant(ToolkitFontTable(), font, wanted);
}

FontFamily get_font_family(const FontTable& table, int font) {
    FontFamily fam;
    // As the lookup does, a font outside the table is taken as font 0.
    const int own = font >= 0 && font < table.count() ? font : 0;
    if (table.count() > 0) table.name(own, &fam.attributes);
    fam.attributes &= 3;
    for (int a = 0; a < 4; ++a) {
        int f = find_font_variant(table, font, a);
        fam.fonts[a] = f < 0 ? a : f;
    }
    return fam;
}

FontFamily get_font_family(int font) {
    return get_font_family(ToolkitFontTable(), font);
}
