// .srt style tags in display texts: <b>, <i>, <u>, <s>, their closing forms and
// <font color=...>...</font>, turned into style runs and removed from the text.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/medit.h"
#include "model/paint.h"
#include "model/run_fixup.h"
#include "model/sub_morph.h"

// The CSS named colours (lower case) as 0xRRGGBB00.
const std::map<std::string, std::uint32_t>& srt_color_names();

// Reads the colour of a font tag's attribute text ("color=red", "color = \"#FF8000\"").
// False when it names no usable colour. RGB black comes back as the toolkit's black, which
// is not a candy slot.
bool parse_font_color(const std::string& attributes, std::int32_t& color);

// The tags of one subtitle; kept for many, its room is reused.
class SrtTagSyntax {
public:
    // Fills runs (starting from the existing runs, in non-decreasing position order, as every
    // run list is) and edits; always true. Time linear in the text and the runs.
    bool parse(const std::string& text, const std::vector<Paint>& existing);

    // Gives up the room of every list that holds more than this many (and the results).
    void release_room_above(std::size_t count);

    std::vector<Paint> runs;  // at positions of the text as parsed
    RecordedEdits edits;      // removes the tags and escaping backslashes
    // Unclosed font tags: the index of each one's run among the runs the tags made, in order.
    std::vector<std::size_t> open_fonts;

private:
    // Working room kept from parse to parse.
    std::vector<Paint> made_;
    std::vector<std::int32_t> return_colors_;
};

// The chain stage: every non-comment subtitle's tags become runs.
class SrtTagFormat : public SubMorph {
public:
    int morph(Subtitle& sub, ParseErrorList& errors, bool dry) override;
};
