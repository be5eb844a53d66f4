#include "model/subtitle.h"

namespace {
const char kMarkPrefix[] = "(*)";
}

void Subtitle::clear() {
    source_text.clear();
    flags = 0;
    start = UNTIMED;
}

int Subtitle::toggle_mark() {
    flags ^= SUB_MARKED;
    apply_mark_prefix();
    return is_marked() ? 1 : 0;
}

void Subtitle::apply_mark_prefix() {
    const bool has_prefix = source_text.compare(0, 3, kMarkPrefix) == 0;
    if (has_prefix && !is_marked()) {
        source_text.erase(0, 3);
    } else if (!has_prefix && is_marked()) {
        source_text.insert(0, kMarkPrefix);
    }
}
