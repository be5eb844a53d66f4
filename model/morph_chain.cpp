#include <cstdint>
#include <memory>

#include "model/byte_scan.h"
#include "model/candy_format.h"
#include "model/run_fixup.h"
#include "model/sub_list.h"
#include "model/sub_morph.h"
#include "model/subtitle_formats.h"

namespace SubtitleFormats {

ErrorCode Morph(SubList& list, const ParseOptions& options, ParseErrorList& errors) {
    // Fresh stages for every run, so no carried state leaks from an earlier run.
    BaseFormat base;
    std::unique_ptr<SubMorph> multi = make_multi_format();
    CandyFormat candy;
    std::unique_ptr<SubMorph> srt_tags = make_srt_tag_format();
    BSlashCollapser bslash;

    // One walk starts every display text again from its source text, applies the base format
    // and gathers the part detection's statistics and the count the candy judgement needs,
    // while each subtitle is at hand.
    int result = 0;
    std::int32_t shown = 0;  // subtitles that are no comments
    if (multi) multi->reset();
    bool multi_failed = !multi;
    for (Subtitle& sub : list) {
        sub.reset_display();
        result = base.morph(sub, errors, false);
        if (result == 0 && !multi_failed && multi->morph(sub, errors, true) != 0)
            multi_failed = true;
        sub.pack();
        if (result != 0) return result;
        if (!(sub.flags & SUB_COMMENT)) ++shown;
    }

    // The stages after the detections each change a subtitle on their own, in list order:
    // they run one after another on each subtitle, which is then packed once.
    SubMorph* stages[4];
    std::size_t count = 0;
    const bool multi_part = !multi_failed && multi->judge();
    if (multi_part) {
        // A multi-part list keeps its earlier candy decision.
        stages[count++] = multi.get();
    } else {
        bool on = false;
        switch (options.candy_mode) {
            case CANDY_ALWAYS:
                on = true;
                break;
            case CANDY_AUTO:
                on = HasCandyHeader(list) || candy.detect(list, shown, errors);
                break;
            case CANDY_STRICT:
                on = HasCandyHeader(list);
                break;
            default:
                break;
        }
        if (on)
            list.flags |= LIST_CANDY;
        else
            list.flags &= ~LIST_CANDY;
    }
    if (list.flags & LIST_CANDY) stages[count++] = &candy;
    // The tag and backslash stages come last. Neither changes a text that holds no "<" and no
    // backslash and whose runs are in order: most texts, which then skip both.
    const std::size_t tail = count;
    const bool candy_before_tail = tail > 0 && stages[tail - 1] == &candy;
    candy.collapses_backslashes = candy_before_tail;
    if (srt_tags) stages[count++] = srt_tags.get();
    stages[count++] = &bslash;
    auto tail_idle = [&](const Subtitle& sub) {
        if (candy_before_tail && candy.tail_idle) return true;
        const SubText text = sub.display_text();
        return !holds_either(text, '\\', '<') && runs_in_order(sub.paints(), text.size());
    };

    for (Subtitle& sub : list) {
        for (std::size_t i = 0; i < count; ++i) {
            if (i == tail && tail_idle(sub)) break;
            result = stages[i]->morph(sub, errors, false);
            if (result != 0) {
                sub.pack();
                return multi_part && i == 0 ? result : ERR_FAILED;
            }
        }
        sub.pack();
    }
    return ERR_OK;
}

}  // namespace SubtitleFormats
