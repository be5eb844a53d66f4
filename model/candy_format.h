// Candy colouring: the colour marks of every subtitle become candy colour runs, with the
// colour in force carried from one subtitle to the next; and the judgement, from colour
// use, whether a list was written with colour marks at all.
#pragma once

#include <cstdint>

#include "model/sub_morph.h"

class CandyFormat : public SubMorph {
public:
    int morph(Subtitle& sub, ParseErrorList& errors, bool dry) override;
    // True when at least two of the slots 0-2 change colour often enough. Leaves the carried
    // colour at the initial colour, so a colouring pass after it starts afresh. The walk stops
    // as soon as the answer is certain, so the counts may cover only the list's beginning.
    bool detect(SubList& list, ParseErrorList& errors) override;
    // The same for a list known to hold `shown` subtitles that are no comments.
    bool detect(SubList& list, std::int32_t shown, ParseErrorList& errors);
    void reset() override;

    std::int32_t initial_color = 0;
    std::int32_t carried_color = 0;
    std::int32_t color_counts[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    std::int32_t subtitle_count = 0;
    bool detecting = false;
    // Set by a chain whose tag and backslash stages come right after this one: a display text
    // with backslashes but no "<" then gets the backslash stage's collapse here, so that the
    // subtitle is packed once.
    bool collapses_backslashes = false;
    // After a colouring morph: the subtitle holds neither a backslash nor a "<" and its runs
    // are in order, which the stages after this one have nothing to do with.
    bool tail_idle = false;
};
