#include "model/candy_format.h"

#include <algorithm>
#include <string>

#include "model/candy_parse.h"
#include "model/run_fixup.h"
#include "model/sub_list.h"
#include "model/subtitle.h"

namespace {

// The parser of this thread's chain runs. Its room stays from run to run, so that the next
// load reuses it instead of asking the system for fresh memory, up to this many runs or edits
// (a few megabytes); a subtitle far larger than any real one leaves none behind.
CandyParser& chain_candy_parser() {
    thread_local CandyParser parser;
    return parser;
}
constexpr std::size_t kKeptRoom = 1 << 18;

}  // namespace

int CandyFormat::morph(Subtitle& sub, ParseErrorList&, bool dry) {
    if (sub.flags & SUB_COMMENT) return 0;
    // The parser's room is reused from subtitle to subtitle; the subtitle gets a copy of the
    // runs of exactly their size.
    CandyParser& parser = chain_candy_parser();
    // A dry walk leaves the subtitle packed and parses a copy in room kept for the thread.
    thread_local std::string dry_text;
    SubtitleTexts* texts = nullptr;
    if (dry) {
        dry_text = sub.display_text();
        parser.parse(dry_text, carried_color, false);
    } else {
        texts = &sub.open();
        parser.parse(texts->display_text, carried_color, true);
    }
    CandyParseContext& r = parser.context();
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
    carried_color = r.current_color;
    if (texts) {
        r.edits.shift_paints(r.runs);
        r.edits.apply(texts->display_text);
        normalize_runs(r.runs, texts->display_text.size());
        texts->paints.assign(r.runs.begin(), r.runs.end());
    }
    parser.release_room_above(kKeptRoom);
    if (dry_text.capacity() > kKeptRoom) std::string().swap(dry_text);
    return 0;
}

namespace {

// The judgement from the counts of slots 0-2, for a list of n non-comment subtitles.
bool enough_color_changes(const std::int32_t* counts, std::int32_t n) {
    const std::int32_t threshold = std::max(n / 20, 10);
    int hits = 0;
    std::int64_t sum = 0;
    for (int slot = 0; slot < 3; ++slot) {
        if (counts[slot] >= threshold) ++hits;
        sum += counts[slot];
    }
    return hits >= 2 && sum >= std::max(n / 10, 10);
}

}  // namespace

bool CandyFormat::detect(SubList& list, ParseErrorList& errors) {
    reset();
    // The counts only grow along the list, so once they are enough for the whole list the
    // rest of the walk cannot change the answer: a marked list is judged from its start.
    std::int32_t n = 0;
    for (const Subtitle& sub : list) {
        if (!(sub.flags & SUB_COMMENT)) ++n;
    }
    detecting = true;
    bool decided = false;
    int result = 0;
    for (Subtitle& sub : list) {
        result = morph(sub, errors, true);
        if (result != 0) break;
        if (enough_color_changes(color_counts, n)) {
            decided = true;
            break;
        }
    }
    detecting = false;
    // The colouring pass must not start in the colour the last subtitle ended with.
    carried_color = initial_color;
    return result == 0 && (decided || enough_color_changes(color_counts, n));
}

void CandyFormat::reset() {
    carried_color = initial_color;
    subtitle_count = 0;
    std::fill(std::begin(color_counts), std::end(color_counts), 0);
}

std::unique_ptr<SubMorph> make_candy_format() {
    return std::make_unique<CandyFormat>();
}
