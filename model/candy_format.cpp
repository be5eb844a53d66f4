#include "model/candy_format.h"

#include <algorithm>

#include "model/candy_parse.h"
#include "model/run_fixup.h"
#include "model/subtitle.h"

int CandyFormat::morph(Subtitle& sub, ParseErrorList&, bool dry) {
    if (sub.flags & SUB_COMMENT) return 0;
    CandyParseResult r = CandyParse(sub.display_text, carried_color);
    if (detecting) {
        subtitle_count += 1;
        // From the first change away from the colour carried in, every colour run counts.
        bool changed = false;
        for (const Paint& run : r.runs) {
            if (!(run.mask & PAINT_COLOR)) continue;
            if (run.color != carried_color || changed) {
                if (run.color >= 0 && run.color < 8) color_counts[run.color] += 1;
                changed = true;
            }
        }
    }
    carried_color = r.end_color;
    if (!dry) {
        r.edits.shift_paints(r.runs);
        r.edits.apply(sub.display_text);
        normalize_runs(r.runs, sub.display_text.size());
        sub.paints = std::move(r.runs);
    }
    return 0;
}

bool CandyFormat::detect(SubList& list, ParseErrorList& errors) {
    reset();
    detecting = true;
    const int result = apply(list, errors, true, false);
    detecting = false;
    // The colouring pass must not start in the colour the last subtitle ended with.
    carried_color = initial_color;
    if (result != 0) return false;
    const std::int32_t n = subtitle_count;
    const std::int32_t threshold = std::max(n / 20, 10);
    int hits = 0;
    std::int64_t sum = 0;
    for (int slot = 0; slot < 3; ++slot) {
        if (color_counts[slot] >= threshold) ++hits;
        sum += color_counts[slot];
    }
    return hits >= 2 && sum >= std::max(n / 10, 10);
}

void CandyFormat::reset() {
    carried_color = initial_color;
    subtitle_count = 0;
    std::fill(std::begin(color_counts), std::end(color_counts), 0);
}

std::unique_ptr<SubMorph> make_candy_format() {
    return std::make_unique<CandyFormat>();
}
