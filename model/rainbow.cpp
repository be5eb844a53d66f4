#include "model/rainbow.h"

#include <FL/Fl.H>

#include <cstdio>

RainbowConverter::~RainbowConverter() = default;
void RainbowConverter::text(const char*) {}
void RainbowConverter::text_bytes(const char* segment, std::size_t length) {
    text(std::string(segment, length).c_str());
}
void RainbowConverter::style(const Paint&) {}
void RainbowConverter::clear() {}
void RainbowConverter::newline() {}
void RainbowConverter::end_line() {}

namespace {

bool is_on(const Paint& p, std::int32_t bit) {
    return (p.mask & bit) && (p.values & bit);
}
bool has_color(const Paint& p) {
    return (p.mask & PAINT_COLOR) != 0;
}

struct TagBit {
    std::int32_t bit;
    const char* letter;
};
// The order in which tags are opened and closed, by a style change and at a line's end.
const TagBit kTagOrder[] = {
    {PAINT_ITALIC, "i"}, {PAINT_BOLD, "b"}, {PAINT_UNDERLINE, "u"}, {PAINT_STRIKE, "s"}};

}  // namespace

SrtTagsRC::SrtTagsRC(std::vector<std::uint32_t> palette_, std::uint32_t default_color_)
    : palette(std::move(palette_)), default_color(default_color_) {
    state.position = 0;
    state.values = 0;
    state.mask = 0;
    state.color = 0;
}

void SrtTagsRC::text(const char* segment) {
    if (segment) output += segment;
}

void SrtTagsRC::text_bytes(const char* segment, std::size_t length) {
    output.append(segment, length);
}

void SrtTagsRC::style(const Paint& p) {
    const bool s_color = has_color(state);
    const bool p_color = has_color(p);
    if ((s_color && !p_color) || (s_color && p_color && state.color != p.color)) {
        output += "</font>";
    }
    if (p_color && (!s_color || state.color != p.color)) {
        // Appended piece by piece: the whole tag would not fit a short string.
        output += "<font color=\"#";
        output += srt_color_text(p.color);
        output += "\">";
    }
    for (const TagBit& t : kTagOrder) {
        const bool on_p = is_on(p, t.bit);
        const bool on_s = is_on(state, t.bit);
        if (on_p && !on_s) {
            output += "<";
            output += t.letter;
            output += ">";
        } else if (on_s && !on_p) {
            output += "</";
            output += t.letter;
            output += ">";
        }
    }
    Paint::merge_into(state, p);
    // The state says what is open: a style that leaves an attribute or the colour unset has
    // just closed it. (Styles from the walk only ever add to their mask, so for them this
    // changes nothing.)
    for (const TagBit& t : kTagOrder) {
        if (!is_on(p, t.bit)) state.values &= ~t.bit;
    }
    if (!p_color) state.mask &= ~PAINT_COLOR;
}

void SrtTagsRC::clear() {
    output.clear();
}

void SrtTagsRC::newline() {
    if (!output.empty()) output += "\n";
}

void SrtTagsRC::end_line() {
    if (output.empty()) return;
    if (has_color(state)) output += "</font>";
    for (const TagBit& t : kTagOrder) {
        if (is_on(state, t.bit)) {
            output += "</";
            output += t.letter;
            output += ">";
        }
    }
    state.mask = 0;
}

std::string SrtTagsRC::srt_color_text(std::int32_t color) const {
    std::uint32_t c = static_cast<std::uint32_t>(color);
    if (c == PAINT_DEFAULT_COLOR) {
        c = default_color;
    } else if (c < palette.size()) {
        c = palette[c];
    }
    // Index colours, from a colour number, the palette or the default, have an RGB value in
    // the toolkit's colour map.
    if (c < 256) c = static_cast<std::uint32_t>(Fl::get_color(static_cast<Fl_Color>(c)));
    char buf[16];
    std::snprintf(buf, sizeof buf, "%06x", static_cast<unsigned>(c >> 8));
    return buf;
}
