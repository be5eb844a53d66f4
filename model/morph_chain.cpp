#include <cstdint>
#include <memory>

#include "model/candy_format.h"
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
    if (srt_tags) stages[count++] = srt_tags.get();
    stages[count++] = &bslash;

    for (Subtitle& sub : list) {
        for (std::size_t i = 0; i < count; ++i) {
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
