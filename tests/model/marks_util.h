// Small helpers shared by the colour-mark, multi-part and tag tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/paint.h"
#include "model/sub_morph.h"
#include "model/subtitle.h"

// "position:colour" of every colour run, blank separated.
inline std::string color_runs(PaintSpan runs) {
    std::string out;
    for (const Paint& r : runs) {
        if (!(r.mask & PAINT_COLOR)) continue;
        if (!out.empty()) out += ' ';
        out += std::to_string(r.position) + ":" + std::to_string(r.color);
    }
    return out;
}

// Every run as "position:values/mask:colour".
inline std::string all_runs(PaintSpan runs) {
    std::string out;
    for (const Paint& r : runs) {
        if (!out.empty()) out += ' ';
        out += std::to_string(r.position) + ":" + std::to_string(r.values) + "/" +
               std::to_string(r.mask) + ":" + std::to_string(r.color);
    }
    return out;
}

// The style of every byte of a text: runs merged in list order up to the byte.
inline std::vector<Paint> byte_styles(std::string_view text, PaintSpan runs) {
    std::vector<Paint> out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        Paint s;
        s.color = PAINT_DEFAULT_COLOR;
        for (const Paint& r : runs) {
            if (r.position > static_cast<int>(i)) break;
            Paint::merge_into(s, r);
        }
        out.push_back(s);
    }
    return out;
}

inline Subtitle make_sub(const std::string& text, std::uint32_t flags = 0) {
    Subtitle s;
    s.open().source_text = text;
    s.open().display_text = text;
    s.flags = flags;
    return s;
}
