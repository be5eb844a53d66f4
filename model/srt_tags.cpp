#include "model/srt_tags.h"

#include <FL/Enumerations.H>

#include <algorithm>
#include <boost/regex.hpp>
#include <cstdlib>
#include <cstring>

#include "model/debug_log.h"
#include "model/subtitle.h"

namespace {

// A tag found in a text: <(/)?([ibsu](?=>)|font(?=[\s>]))([^>]*)> in the terms of a regular
// expression. Whole tag names only: a one-letter tag must close right after its letter and
// "font" must be followed by its attributes or the ">", so <br>, <span> or <img> stay text.
struct TagMatch {
    const char* start;       // the "<"
    const char* stop;        // behind the ">"
    bool closing;            // "</"
    char letter;             // i, b, s, u, or f for font
    const char* attributes;  // what follows "font" up to the ">" (empty for the others)
};

// Blanks as the pattern language's \s knows them in the classic locale.
bool is_pattern_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The leftmost tag in [from, end), looked for by hand: a search with the pattern would cost
// far more than the scan, and the backslashes in front of a tag are counted by the caller
// (inside the pattern a long run of them would make every search quadratic).
bool find_tag(const char* from, const char* end, TagMatch& m) {
    for (const char* lt = from; lt < end; ++lt) {
        lt = static_cast<const char*>(std::memchr(lt, '<', static_cast<std::size_t>(end - lt)));
        if (!lt) return false;
        const char* q = lt + 1;
        const bool closing = q < end && *q == '/';
        if (closing) ++q;
        if (q + 1 < end && q[1] == '>' && (*q == 'i' || *q == 'b' || *q == 's' || *q == 'u')) {
            m = {lt, q + 2, closing, *q, q + 1};
            return true;
        }
        if (end - q > 4 && std::memcmp(q, "font", 4) == 0 &&
            (q[4] == '>' || is_pattern_space(q[4]))) {
            const char* gt = static_cast<const char*>(
                std::memchr(q + 4, '>', static_cast<std::size_t>(end - q - 4)));
            if (gt) {
                m = {lt, gt + 1, closing, 'f', q + 4};
                return true;
            }
        }
    }
    return false;
}

const boost::regex& color_pattern() {
    static const boost::regex re(R"re(color *= *"?(?>(?>#([0-9a-fA-F]{6}))|([a-zA-Z]+))"?)re",
                                 boost::regex::perl);
    return re;
}

Paint make_run(std::int32_t position, std::int32_t values, std::int32_t mask, std::int32_t color) {
    return Paint{position, values, mask, color};
}

}  // namespace

const std::map<std::string, std::uint32_t>& srt_color_names() {
    static const std::map<std::string, std::uint32_t> names = {
        {"aliceblue", 0xF0F8FF00u},
        {"antiquewhite", 0xFAEBD700u},
        {"aqua", 0x00FFFF00u},
        {"aquamarine", 0x7FFFD400u},
        {"azure", 0xF0FFFF00u},
        {"beige", 0xF5F5DC00u},
        {"bisque", 0xFFE4C400u},
        {"black", 0x00000000u},
        {"blanchedalmond", 0xFFEBCD00u},
        {"blue", 0x0000FF00u},
        {"blueviolet", 0x8A2BE200u},
        {"brown", 0xA52A2A00u},
        {"burlywood", 0xDEB88700u},
        {"cadetblue", 0x5F9EA000u},
        {"chartreuse", 0x7FFF0000u},
        {"chocolate", 0xD2691E00u},
        {"coral", 0xFF7F5000u},
        {"cornflowerblue", 0x6495ED00u},
        {"cornsilk", 0xFFF8DC00u},
        {"crimson", 0xDC143C00u},
        {"cyan", 0x00FFFF00u},
        {"darkblue", 0x00008B00u},
        {"darkcyan", 0x008B8B00u},
        {"darkgoldenrod", 0xB8860B00u},
        {"darkgray", 0xA9A9A900u},
        {"darkgreen", 0x00640000u},
        {"darkgrey", 0xA9A9A900u},
        {"darkkhaki", 0xBDB76B00u},
        {"darkmagenta", 0x8B008B00u},
        {"darkolivegreen", 0x556B2F00u},
        {"darkorange", 0xFF8C0000u},
        {"darkorchid", 0x9932CC00u},
        {"darkred", 0x8B000000u},
        {"darksalmon", 0xE9967A00u},
        {"darkseagreen", 0x8FBC8F00u},
        {"darkslateblue", 0x483D8B00u},
        {"darkslategray", 0x2F4F4F00u},
        {"darkslategrey", 0x2F4F4F00u},
        {"darkturquoise", 0x00CED100u},
        {"darkviolet", 0x9400D300u},
        {"deeppink", 0xFF149300u},
        {"deepskyblue", 0x00BFFF00u},
        {"dimgray", 0x69696900u},
        {"dimgrey", 0x69696900u},
        {"dodgerblue", 0x1E90FF00u},
        {"firebrick", 0xB2222200u},
        {"floralwhite", 0xFFFAF000u},
        {"forestgreen", 0x228B2200u},
        {"fuchsia", 0xFF00FF00u},
        {"gainsboro", 0xDCDCDC00u},
        {"ghostwhite", 0xF8F8FF00u},
        {"gold", 0xFFD70000u},
        {"goldenrod", 0xDAA52000u},
        {"gray", 0x80808000u},
        {"green", 0x00800000u},
        {"greenyellow", 0xADFF2F00u},
        {"grey", 0x80808000u},
        {"honeydew", 0xF0FFF000u},
        {"hotpink", 0xFF69B400u},
        {"indianred", 0xCD5C5C00u},
        {"indigo", 0x4B008200u},
        {"ivory", 0xFFFFF000u},
        {"khaki", 0xF0E68C00u},
        {"lavender", 0xE6E6FA00u},
        {"lavenderblush", 0xFFF0F500u},
        {"lawngreen", 0x7CFC0000u},
        {"lemonchiffon", 0xFFFACD00u},
        {"lightblue", 0xADD8E600u},
        {"lightcoral", 0xF0808000u},
        {"lightcyan", 0xE0FFFF00u},
        {"lightgoldenrodyellow", 0xFAFAD200u},
        {"lightgray", 0xD3D3D300u},
        {"lightgreen", 0x90EE9000u},
        {"lightgrey", 0xD3D3D300u},
        {"lightpink", 0xFFB6C100u},
        {"lightsalmon", 0xFFA07A00u},
        {"lightseagreen", 0x20B2AA00u},
        {"lightskyblue", 0x87CEFA00u},
        {"lightslategray", 0x77889900u},
        {"lightslategrey", 0x77889900u},
        {"lightsteelblue", 0xB0C4DE00u},
        {"lightyellow", 0xFFFFE000u},
        {"lime", 0x00FF0000u},
        {"limegreen", 0x32CD3200u},
        {"linen", 0xFAF0E600u},
        {"magenta", 0xFF00FF00u},
        {"maroon", 0x80000000u},
        {"mediumaquamarine", 0x66CDAA00u},
        {"mediumblue", 0x0000CD00u},
        {"mediumorchid", 0xBA55D300u},
        {"mediumpurple", 0x9370DB00u},
        {"mediumseagreen", 0x3CB37100u},
        {"mediumslateblue", 0x7B68EE00u},
        {"mediumspringgreen", 0x00FA9A00u},
        {"mediumturquoise", 0x48D1CC00u},
        {"mediumvioletred", 0xC7158500u},
        {"midnightblue", 0x19197000u},
        {"mintcream", 0xF5FFFA00u},
        {"mistyrose", 0xFFE4E100u},
        {"moccasin", 0xFFE4B500u},
        {"navajowhite", 0xFFDEAD00u},
        {"navy", 0x00008000u},
        {"oldlace", 0xFDF5E600u},
        {"olive", 0x80800000u},
        {"olivedrab", 0x6B8E2300u},
        {"orange", 0xFFA50000u},
        {"orangered", 0xFF450000u},
        {"orchid", 0xDA70D600u},
        {"palegoldenrod", 0xEEE8AA00u},
        {"palegreen", 0x98FB9800u},
        {"paleturquoise", 0xAFEEEE00u},
        {"palevioletred", 0xDB709300u},
        {"papayawhip", 0xFFEFD500u},
        {"peachpuff", 0xFFDAB900u},
        {"peru", 0xCD853F00u},
        {"pink", 0xFFC0CB00u},
        {"plum", 0xDDA0DD00u},
        {"powderblue", 0xB0E0E600u},
        {"purple", 0x80008000u},
        {"rebeccapurple", 0x66339900u},
        {"red", 0xFF000000u},
        {"rosybrown", 0xBC8F8F00u},
        {"royalblue", 0x4169E100u},
        {"saddlebrown", 0x8B451300u},
        {"salmon", 0xFA807200u},
        {"sandybrown", 0xF4A46000u},
        {"seagreen", 0x2E8B5700u},
        {"seashell", 0xFFF5EE00u},
        {"sienna", 0xA0522D00u},
        {"silver", 0xC0C0C000u},
        {"skyblue", 0x87CEEB00u},
        {"slateblue", 0x6A5ACD00u},
        {"slategray", 0x70809000u},
        {"slategrey", 0x70809000u},
        {"snow", 0xFFFAFA00u},
        {"springgreen", 0x00FF7F00u},
        {"steelblue", 0x4682B400u},
        {"tan", 0xD2B48C00u},
        {"teal", 0x00808000u},
        {"thistle", 0xD8BFD800u},
        {"tomato", 0xFF634700u},
        {"turquoise", 0x40E0D000u},
        {"violet", 0xEE82EE00u},
        {"wheat", 0xF5DEB300u},
        {"white", 0xFFFFFF00u},
        {"whitesmoke", 0xF5F5F500u},
        {"yellow", 0xFFFF0000u},
        {"yellowgreen", 0x9ACD3200u},
    };
    return names;
}

bool parse_font_color(const std::string& attributes, std::int32_t& color) {
    boost::smatch m;
    try {
        if (!boost::regex_search(attributes, m, color_pattern())) return false;
    } catch (const std::exception& e) {
        debug_log("parse_font_color", DBG_COLOR, "Colour not understood: %s\n", e.what());
        return false;
    }
    std::uint32_t rgb;
    if (m[1].matched && m[1].length() > 0) {
        rgb = static_cast<std::uint32_t>(std::strtoul(m[1].str().c_str(), nullptr, 16)) << 8;
    } else if (m[2].matched && m[2].length() > 0) {
        std::string name = m[2].str();
        for (char& c : name) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        const auto& names = srt_color_names();
        auto it = names.find(name);
        if (it == names.end()) return false;
        rgb = it->second;
    } else {
        return false;
    }
    // fl_rgb_color gives the toolkit's black for 0,0,0; a plain 0 would be candy slot 0.
    color = static_cast<std::int32_t>(fl_rgb_color(static_cast<uchar>(rgb >> 24),
                                                   static_cast<uchar>(rgb >> 16),
                                                   static_cast<uchar>(rgb >> 8)));
    return true;
}

bool SrtTagSyntax::parse(const std::string& text, const std::vector<Paint>& existing) {
    runs = existing;
    edits.clear();
    open_fonts.clear();
    // The runs a tag makes, in the order of the tags, merged into `runs` at the end: each
    // goes behind every run at or before its tag, and the tags come in increasing order, so
    // inserting them one by one would only cost more.
    std::vector<Paint>& made = made_;
    made.clear();
    // The colour a font tag returns to when it closes, for every open font tag.
    std::vector<std::int32_t>& return_colors = return_colors_;
    return_colors.clear();
    // Walking the existing runs along with the tags: `passed` of them lie at or before the
    // current tag, the last colour among them is `passed_color` at `passed_color_at`.
    std::size_t passed = 0;
    bool have_passed_color = false;
    std::int32_t passed_color = PAINT_DEFAULT_COLOR;
    std::int32_t passed_color_at = 0;
    // The last colour run made so far, and where.
    bool have_made_color = false;
    std::int32_t made_color = PAINT_DEFAULT_COLOR;
    std::int32_t made_color_at = 0;

    const char* const base = text.data();
    // No tag reaches past the last ">".
    const std::size_t last_close = text.rfind('>');
    const char* const stop = last_close == std::string::npos ? base : base + last_close + 1;
    const char* p = base;
    TagMatch m;
    while (p != stop) {
        if (!find_tag(p, stop, m)) break;
        // Backslashes in front of the tag, from where this search started.
        const char* b = m.start;
        while (b != p && *(b - 1) == '\\') --b;
        const std::ptrdiff_t k = m.start - b;
        if (k % 2 == 1) {
            // An escaped tag stays text; its escaping backslash goes.
            edits.add(static_cast<std::int32_t>(m.start - base) - 1, 1);
            p = m.stop;
            continue;
        }
        // An even run stays for the collapser and the tag takes effect.
        const std::int32_t t = static_cast<std::int32_t>(m.start - base);
        const std::int32_t length = static_cast<std::int32_t>(m.stop - m.start);
        const bool closing = m.closing;
        const char letter = m.letter;
        const bool font = letter == 'f';
        const std::string attributes = font ? std::string(m.attributes, m.stop - 1) : std::string();

        // Runs that fall inside the removed tag take effect where the tag stood.
        for (; passed < runs.size() && runs[passed].position < t + length; ++passed) {
            Paint& run = runs[passed];
            if (run.position > t) run.position = t;
            if (run.mask & PAINT_COLOR) {
                have_passed_color = true;
                passed_color = run.color;
                passed_color_at = run.position;
            }
        }

        bool have_run = false;
        Paint run;
        if (!font) {
            std::int32_t bit = 0;
            switch (letter) {
                case 'b':
                    bit = PAINT_BOLD;
                    break;
                case 'i':
                    bit = PAINT_ITALIC;
                    break;
                case 'u':
                    bit = PAINT_UNDERLINE;
                    break;
                default:
                    bit = PAINT_STRIKE;
                    break;
            }
            run = make_run(t, closing ? 0 : bit, bit, 0);
            have_run = true;
        } else if (!closing) {
            std::int32_t color = 0;
            if (parse_font_color(attributes, color)) {
                run = make_run(t, PAINT_COLOR, PAINT_COLOR, color);
                have_run = true;
                // The nearest colour run before this one: a made run lies behind every
                // existing run at its own position.
                std::int32_t back_to = PAINT_DEFAULT_COLOR;
                if (have_passed_color && (!have_made_color || passed_color_at > made_color_at)) {
                    back_to = passed_color;
                } else if (have_made_color) {
                    back_to = made_color;
                }
                return_colors.push_back(back_to);
                open_fonts.push_back(made.size());
            } else {
                debug_log("SrtTagSyntax::parse", DBG_COLOR, "Bad or no font color: %s!\n",
                          attributes.c_str());
            }
        } else if (!return_colors.empty()) {
            run = make_run(t, PAINT_COLOR, PAINT_COLOR, return_colors.back());
            return_colors.pop_back();
            open_fonts.pop_back();
            have_run = true;
        }

        if (have_run) {
            made.push_back(run);
            if (run.mask & PAINT_COLOR) {
                have_made_color = true;
                made_color = run.color;
                made_color_at = t;
            }
        }
        edits.add(t, length);
        p = m.stop;
    }
    if (!made.empty()) {
        // Merged from the back into room behind the existing runs, which come first where
        // positions are equal.
        std::size_t i = runs.size(), j = made.size();
        runs.resize(i + j);
        for (std::size_t k = i + j; j > 0;) {
            if (i > 0 && runs[i - 1].position > made[j - 1].position) {
                runs[--k] = runs[--i];
            } else {
                runs[--k] = made[--j];
            }
        }
    }
    return true;
}

namespace {

// Up to this many runs or edits the room stays for the next subtitle and the next load.
constexpr std::size_t kKeptRoom = 1 << 18;

}  // namespace

void SrtTagSyntax::release_room_above(std::size_t count) {
    for (std::vector<Paint>* v : {&runs, &made_}) {
        if (v->capacity() > count) std::vector<Paint>().swap(*v);
    }
    if (return_colors_.capacity() > count) std::vector<std::int32_t>().swap(return_colors_);
    if (open_fonts.capacity() > count) std::vector<std::size_t>().swap(open_fonts);
    edits.release_if_larger(count);
}

int SrtTagFormat::morph(Subtitle& sub, ParseErrorList&, bool dry) {
    if (sub.flags & SUB_COMMENT) return 0;
    // Without a "<" there is no tag; nothing to do.
    if (sub.display_text().find('<') == std::string::npos) return 0;
    // One syntax for every subtitle of the thread, so that its room is reused; the subtitle
    // gets a copy of the runs of exactly their size.
    thread_local SrtTagSyntax syntax;
    SubtitleTexts& texts = sub.open();
    syntax.parse(texts.display_text, texts.paints);
    if (!dry) {
        syntax.edits.apply(texts.display_text);
        syntax.edits.shift_paints(syntax.runs);
        normalize_runs(syntax.runs, texts.display_text.size());
        texts.paints.assign(syntax.runs.begin(), syntax.runs.end());
    }
    syntax.release_room_above(kKeptRoom);
    return 0;
}

std::unique_ptr<SubMorph> make_srt_tag_format() {
    return std::make_unique<SrtTagFormat>();
}
