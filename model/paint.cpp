/*
 * Folds runs into a style, fills a style's open attributes from defaults, and moves a run list
 * along when bytes are cut from its text.
 */
#include "model/paint.h"

void Paint::merge_into(Paint& style, const Paint& run) {
    style.mask |= run.mask;
    // Bits inside the run's mask come from the run; every other bit keeps the style's value.
    style.values = (run.values & run.mask) | (style.values & ~run.mask);
    if (run.mask & PAINT_COLOR) style.color = run.color;
}

void Paint::complete(const Paint& defaults, Paint& style) {
    // Only attributes that defaults sets and the style leaves open are taken.
    int open = defaults.mask & ~style.mask & PAINT_ALL;
    style.values |= defaults.values & open;
    style.mask |= open;
}

int shift_paints_for_cut(PaintList& runs, int position, int length) {
    const int count = static_cast<int>(runs.size());
    int first = 0;
    while (first < count && runs[first].position < position) ++first;
    if (first == count) return first;

    // Summed in 64 bits so a large length cannot overflow. Example: runs at 0, 5, 7, 12 and a cut
    // of 5 at 4: 5 and 7 move to 4, only the former 7 stays, 12 becomes 7, and 1 is returned.
    const long long cut_end = static_cast<long long>(position) + length;
    int inside = 0;
    for (int i = first; i < count && runs[i].position < cut_end; ++i) {
        runs[i].position = position;
        ++inside;
    }
    // Only the last run of the cut range survives; it decides the style from there on.
    if (inside > 1) runs.erase(runs.begin() + first, runs.begin() + first + inside - 1);
    // The surviving collapsed run already sits at position, so it is skipped.
    for (int i = first + (inside > 0 ? 1 : 0); i < static_cast<int>(runs.size()); ++i) {
        runs[i].position -= length;
    }
    return first;
}
