#include "model/candy_format.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "model/byte_scan.h"
#include "model/candy_parse.h"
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

// Room for a text the backslash stage's work is done in, kept for the thread.
std::string& collapse_room() {
    thread_local std::string room;
    return room;
}

// Gives an open subtitle the display text and runs, for the stages after this one.
void store_open(Subtitle& sub, std::string_view shown, const PaintList& runs) {
    SubtitleTexts& texts = sub.open();
    texts.display_text.assign(shown.data(), shown.size());
    texts.paints.assign(runs.begin(), runs.end());
}

// Gives the subtitle the display text and runs the parser rendered. True when the stages after
// this one have nothing left to do: the new text holds no "<" nor a backslash (or it is
// collapsed here), and its runs are in order, as rendered runs are.
bool store(Subtitle& sub, std::string_view shown, PaintList& runs, bool collapses) {
    if (sub.is_open()) {
        store_open(sub, shown, runs);
        return false;
    }
    // A packed subtitle gets one new block holding the new runs and text.
    if (!holds_either(shown, '\\', '<')) {
        sub.replace_texts(sub.source_text(), shown, runs);
        return true;
    }
    if (collapses && shown.find('<') == std::string_view::npos) {
        // Backslashes alone: the last stage's collapse is done here, so that the subtitle is
        // packed once.
        std::string& room = collapse_room();
        room.assign(shown.data(), shown.size());
        BSlashCollapser::collapse(room, runs);
        sub.replace_texts(sub.source_text(), room, runs);
        if (room.capacity() > kKeptRoom) std::string().swap(room);
        return true;
    }
    // Tags are the tag stage's: the subtitle is left open for it.
    store_open(sub, shown, runs);
    return false;
}

}  // namespace

int CandyFormat::morph(Subtitle& sub, ParseErrorList&, bool dry) {
    tail_idle = false;
    if (sub.flags & SUB_COMMENT) return 0;
    // The parser reads the subtitle's own text (packed or open) and its room is reused from
    // subtitle to subtitle; the subtitle gets a copy of the runs of exactly their size.
    CandyParser& parser = chain_candy_parser();
    const SubText text = sub.display_text();
    // The colouring pass renders the shown text as it parses; the judgement only counts.
    std::string_view shown;
    if (dry)
        parser.parse(text.c_str(), text.size(), carried_color, false);
    else
        shown = parser.render(text.c_str(), text.size(), carried_color);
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
    if (!dry) tail_idle = store(sub, shown, r.runs, collapses_backslashes);
    parser.release_room_above(kKeptRoom);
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
    std::int32_t n = 0;
    for (const Subtitle& sub : list) {
        if (!(sub.flags & SUB_COMMENT)) ++n;
    }
    return detect(list, n, errors);
}

bool CandyFormat::detect(SubList& list, std::int32_t n, ParseErrorList& errors) {
    reset();
    // The counts only grow along the list, so once they are enough for the whole list the
    // rest of the walk cannot change the answer: a marked list is judged from its start.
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
