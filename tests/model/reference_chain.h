// The transformation chain as it was first written, kept as the reference: each stage walks
// the whole list in turn, and the detections walk it dry before their stages apply.
#pragma once

#include <memory>

#include "model/sub_list.h"
#include "model/sub_morph.h"
#include "model/subtitle_formats.h"

namespace reference {

// Runs the stages in a fixed order: the base stage, then either the multi-format stage or the
// candy decision, then candy, .srt tags and the backslash collapser. A nonzero result from the
// base stage is returned as it is. Any later stage that fails turns into ERR_FAILED.
inline ErrorCode morph(SubList& list, const ParseOptions& options, ParseErrorList& errors) {
    BaseFormat base;
    std::unique_ptr<SubMorph> multi = make_multi_format();
    std::unique_ptr<SubMorph> candy = make_candy_format();
    std::unique_ptr<SubMorph> srt_tags = make_srt_tag_format();
    BSlashCollapser bslash;

    int result = base.apply(list, errors, false, true);
    if (result != 0) return result;

    // When the multi-format detection succeeds, LIST_CANDY is left as the list already had it, so
    // the candy stage below can still run.
    if (multi && multi->detect(list, errors)) {
        result = multi->apply(list, errors, false, false);
        if (result != 0) return result;
    } else {
        bool on = false;
        switch (options.candy_mode) {
            case CANDY_ALWAYS:
                on = true;
                break;
            case CANDY_AUTO:
                // The header check comes first, so the dry detection walk over the whole list runs
                // only when no candy header is found.
                on =
                    SubtitleFormats::HasCandyHeader(list) || (candy && candy->detect(list, errors));
                break;
            case CANDY_STRICT:
                on = SubtitleFormats::HasCandyHeader(list);
                break;
            // Any other mode leaves on false, which clears LIST_CANDY.
            default:
                break;
        }
        if (on)
            list.flags |= LIST_CANDY;
        else
            list.flags &= ~LIST_CANDY;
    }

    if ((list.flags & LIST_CANDY) && candy && candy->apply(list, errors, false, false) != 0)
        return ERR_FAILED;
    // The .srt tag stage and the backslash collapser run on every list, after candy and in this
    // order.
    if (srt_tags && srt_tags->apply(list, errors, false, false) != 0) return ERR_FAILED;
    if (bslash.apply(list, errors, false, false) != 0) return ERR_FAILED;
    return ERR_OK;
}

}  // namespace reference
