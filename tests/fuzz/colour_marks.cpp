// Arbitrary texts through the colour marks, candy detection and colouring in every mode,
// the "===" parts, the .srt tags, merging, and the tag writer, whose output must read back
// and match the first styled-text walk.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "model/candy_parse.h"
#include "model/debug_log.h"
#include "model/multi_format.h"
#include "model/rainbow.h"
#include "model/run_fixup.h"
#include "model/sub_list.h"
#include "model/subtitle_doc.h"
#include "model/subtitle_formats.h"
#include "tests/widgets/reference_styled_text_visit.h"
#include "widgets/styled_text_visit.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

void check_list(const SubList& list) {
    for (const Subtitle& s : list)
        check(runs_in_order(s.paints().to_list(), s.display_text().size()));
}

std::string to_tags(const Subtitle& sub, SrtTagsRC& rc, Paint& carried) {
    rc.clear();
    rc.newline();
    styled_text_visit_lines(sub.display_text().c_str(), sub.paints(), carried, rc);
    return rc.output;
}

std::string reference_tags(const Subtitle& sub, SrtTagsRC& rc, Paint& carried) {
    rc.clear();
    rc.newline();
    reference::styled_text_visit_lines(sub.display_text().c_str(), sub.paints(), carried, rc);
    return rc.output;
}

}  // namespace

// Inputs of tens of kilobytes make many diagnostic lines; writing them would take the time
// meant for the code under test.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    set_debug_log_quiet(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Long subtitles are where time that is not linear shows; beyond this only the run slows.
    if (size > 256 * 1024) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string ctext = text.c_str();  // what the readers see

    // The parser alone: raw runs in order and inside the text once its edits are applied.
    {
        const int carried = size ? data[0] % 10 : 0;
        CandyParseResult r = CandyParse(ctext, carried);
        std::string shown = ctext;
        r.edits.shift_paints(r.runs);
        r.edits.apply(shown);
        check(runs_in_order(r.runs, shown.size()));
        check(!r.runs.empty() && r.runs.front().position == 0);

        // The chain's direct walk gives what the tables give.
        static CandyParser direct;
        direct.parse(ctext, carried, true);
        const CandyParseContext& d = direct.context();
        check(d.current_color == r.end_color && d.runs.size() == r.runs.size());
        std::string direct_shown = ctext;
        std::vector<Paint> direct_runs = d.runs;
        d.edits.shift_paints(direct_runs);
        d.edits.apply(direct_shown);
        check(direct_shown == shown);
        for (std::size_t i = 0; i < direct_runs.size(); ++i) {
            check(direct_runs[i].position == r.runs[i].position &&
                  direct_runs[i].color == r.runs[i].color);
        }

        // Rendering gives the edited text and the runs where they land.
        normalize_runs(r.runs, shown.size());
        const std::string_view rendered = direct.render(ctext.c_str(), ctext.size(), carried);
        check(rendered == shown && direct.context().runs.size() == r.runs.size());
        for (std::size_t i = 0; i < r.runs.size(); ++i)
            check(direct.context().runs[i].position == r.runs[i].position);
    }

    // A long input goes through one format and candy mode, picked by its first byte, so that
    // it stays within the per-input time limit under the sanitizers; short ones through all.
    const bool long_input = size > 4096;
    const int pick = size ? data[0] : 0;
    std::vector<SubList> lists;
    for (int format = FORMAT_TXT; format <= FORMAT_SRT; ++format) {
        for (int mode = CANDY_OFF; mode <= CANDY_STRICT; ++mode) {
            if (long_input && (format != FORMAT_TXT + pick % 2 || mode != (pick / 2) % 4)) continue;
            SubList list;
            ParseOptions options;
            options.format = format;
            options.candy_mode = mode;
            const ErrorCode result = SubtitleFormats::Parse(ctext.c_str(), list, options);
            if (format == FORMAT_TXT) check(result == 0);
            if (result != 0) continue;
            check_list(list);
            // Recolouring keeps the decision and gives the same result.
            SubList again = list;
            ParseErrorList errors;
            ParseOptions recolor;
            recolor.candy_mode = (list.flags & LIST_CANDY) ? CANDY_ALWAYS : CANDY_OFF;
            check(SubtitleFormats::Morph(again, recolor, errors) == 0);
            check_list(again);

            // The tag writer's output reads back.
            SrtTagsRC rc;
            Paint carried;
            for (const Subtitle& s : list) {
                if (s.flags & SUB_COMMENT) continue;
                SrtTagsRC reference_rc = rc;
                Paint reference_carried = carried;
                const std::string tags = to_tags(s, rc, carried);
                // The first walk, quadratic in lines and runs, gives the same tags: compared on
                // short inputs only.
                if (!long_input) {
                    check(reference_tags(s, reference_rc, reference_carried) == tags);
                    check(reference_carried.values == carried.values &&
                          reference_carried.mask == carried.mask &&
                          reference_carried.color == carried.color &&
                          reference_carried.position == carried.position);
                }
                SubList back;
                ParseOptions plain;
                plain.format = FORMAT_TXT;
                check(SubtitleFormats::Parse(tags.c_str(), back, plain) == 0);
                check_list(back);
            }
            if (mode == CANDY_AUTO || long_input) lists.push_back(std::move(list));
        }
    }

    // Merging the text with itself and with a shifted copy: a save and reload keeps the count.
    if (!lists.empty()) {
        SubtitleDoc a, b;
        *a.subs = lists.front();
        *b.subs = lists.front();
        if (b.subs->count() > 1) b.subs->erase_at(0), b.subs->append(*lists.front().at(0));
        SubList* merged = nullptr;
        check(merge_documents(&merged, {&a, &b}) == ERR_OK);
        check_list(*merged);
        for (bool timed : {false, true}) {
            SubList saved = *merged;
            if (timed) saved.flags |= LIST_TIMED;
            std::string out;
            check(serialize_subtitles(saved, out) == saved.count());
            SubList back;
            ParseOptions options;
            options.format = timed ? FORMAT_SRT : FORMAT_TXT;
            check(SubtitleFormats::Parse(out.c_str(), back, options) == 0);
            check(back.count() == saved.count());
            check_list(back);
        }
        delete merged;
    }
    return 0;
}
