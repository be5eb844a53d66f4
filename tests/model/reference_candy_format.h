// The first candy colouring stage: every subtitle opened, its text parsed through the handler
// tables, the edits performed and the runs moved by the general edit calls, and a separate walk
// to count the subtitles before detecting. Kept as the reference that the chain's faster stage
// must match byte for byte.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "model/candy_parse.h"
#include "model/run_fixup.h"
#include "model/sub_list.h"
#include "model/sub_morph.h"
#include "model/subtitle.h"

namespace reference {

class CandyFormat : public SubMorph {
public:
    int morph(Subtitle& sub, ParseErrorList&, bool dry) override {
        if (sub.flags & SUB_COMMENT) return 0;
        const std::string text = sub.display_text().str();
        parser_.parse_by_tables(text, carried_color, !dry);
        CandyParseContext& r = parser_.context();
        if (detecting) {
            subtitle_count += 1;
            bool changed = false;
            for (const Paint& run : r.runs) {
                if (!(run.mask & PAINT_COLOR)) continue;
                if (run.color != carried_color || changed) {
                    if (run.color >= 0 && run.color < 8) color_counts[run.color] += 1;
                    changed = true;
                }
            }
        }
        carried_color = r.current_color;
        if (!dry) {
            SubtitleTexts& texts = sub.open();
            r.edits.shift_paints(r.runs);
            r.edits.apply(texts.display_text);
            normalize_runs(r.runs, texts.display_text.size());
            texts.paints.assign(r.runs.begin(), r.runs.end());
        }
        return 0;
    }

    bool detect(SubList& list, ParseErrorList& errors) override {
        reset();
        std::int32_t n = 0;
        for (const Subtitle& sub : list) {
            if (!(sub.flags & SUB_COMMENT)) ++n;
        }
        detecting = true;
        for (Subtitle& sub : list) morph(sub, errors, true);
        detecting = false;
        carried_color = initial_color;
        const std::int32_t threshold = std::max(n / 20, 10);
        int hits = 0;
        std::int64_t sum = 0;
        for (int slot = 0; slot < 3; ++slot) {
            if (color_counts[slot] >= threshold) ++hits;
            sum += color_counts[slot];
        }
        return hits >= 2 && sum >= std::max(n / 10, 10);
    }

    void reset() override {
        carried_color = initial_color;
        subtitle_count = 0;
        std::fill(std::begin(color_counts), std::end(color_counts), 0);
    }

    std::int32_t initial_color = 0;
    std::int32_t carried_color = 0;
    std::int32_t color_counts[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    std::int32_t subtitle_count = 0;
    bool detecting = false;

private:
    CandyParser parser_;
};

}  // namespace reference
