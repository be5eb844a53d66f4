/*
 * Clamps run positions into a text's length and checks that order; normalize_runs repairs a list
 * in place, runs_in_order only tests it.
 */
#include "model/run_fixup.h"

#include <cstdint>

bool normalize_runs(std::vector<Paint>& runs, std::size_t length) {
    bool changed = false;
    const std::int64_t limit = static_cast<std::int64_t>(length);
    std::int64_t next = limit;
    // Walking from the back caps each position by the one after it: length 5 with positions {2, 9,
    // 4} gives {2, 4, 4}.
    for (std::size_t i = runs.size(); i-- > 0;) {
        std::int64_t p = runs[i].position;
        if (p < 0) p = 0;
        if (p > next) p = next;
        if (p != runs[i].position) {
            runs[i].position = static_cast<std::int32_t>(p);
            changed = true;
        }
        next = p;
    }
    return changed;
}

bool runs_in_order(PaintSpan runs, std::size_t length) {
    // Starting at 0 also rejects any negative position.
    std::int64_t previous = 0;
    for (const Paint& run : runs) {
        if (run.position < previous ||
            static_cast<std::int64_t>(run.position) > static_cast<std::int64_t>(length)) {
            return false;
        }
        previous = run.position;
    }
    return true;
}
