/*
 * Keeps subtitles in a std::list beside index_, a lazily built vector of iterators giving
 * constant-time access by position. index_valid_ says whether index_ matches the list: copies,
 * erasures and inserted ranges mark it stale, appends extend a built one, and iterator_at rebuilds
 * a stale one on demand. The other methods shift, spread or cap subtitle times, keep the
 * LIST_ALL_TIMED flag, and search either way for marked subtitles or case-folded text.
 */
#include "model/sub_list.h"

#include <utility>

#include "model/string_helpers.h"

// The index is not copied, because its iterators point into the other list's nodes; it is rebuilt
// at the first look-up.
SubList::SubList(const SubList& other)
    : flags(other.flags), subtitles(other.subtitles), index_valid_(false) {}

SubList& SubList::operator=(const SubList& other) {
    if (this != &other) {
        flags = other.flags;
        subtitles = other.subtitles;
        index_.clear();
        index_valid_ = false;
    }
    return *this;
}

// Moving a std::list keeps its nodes, so the other list's index stays right.
SubList::SubList(SubList&& other) noexcept
    : flags(other.flags),
      subtitles(std::move(other.subtitles)),
      index_(std::move(other.index_)),
      index_valid_(other.index_valid_) {
    // A moved-from std::list is valid but not necessarily empty, so other is cleared and its empty
    // index marked as matching.
    other.subtitles.clear();
    other.index_.clear();
    other.index_valid_ = true;
}

SubList& SubList::operator=(SubList&& other) noexcept {
    if (this != &other) {
        flags = other.flags;
        subtitles = std::move(other.subtitles);
        index_ = std::move(other.index_);
        index_valid_ = other.index_valid_;
        other.subtitles.clear();
        other.index_.clear();
        other.index_valid_ = true;
    }
    return *this;
}

void SubList::clear() {
    subtitles.clear();
    index_.clear();
    index_valid_ = true;
}

void SubList::append(const Subtitle& subtitle) {
    subtitles.push_back(subtitle);
    index_appended();
}

void SubList::append(Subtitle&& subtitle) {
    subtitles.push_back(std::move(subtitle));
    index_appended();
}

void SubList::index_appended() {
    // A list filled from empty (a reader's) builds its index at the first look-up, at its
    // full size, instead of growing it step by step.
    if (!index_valid_) return;
    if (index_.empty()) {
        index_valid_ = false;
    } else {
        // push_back on a std::list keeps every existing iterator valid, so a built index only
        // needs the new last node.
        index_.push_back(std::prev(subtitles.end()));
    }
}

void SubList::rebuild_index() const {
    index_.clear();
    index_.reserve(subtitles.size());
    SubList* self = const_cast<SubList*>(this);
    for (iterator it = self->subtitles.begin(); it != self->subtitles.end(); ++it)
        index_.push_back(it);
    index_valid_ = true;
}

SubList::iterator SubList::iterator_at(int index) {
    if (index < 0 || index >= count()) return subtitles.end();
    if (!index_valid_) rebuild_index();
    return index_[static_cast<std::size_t>(index)];
}

SubList::const_iterator SubList::iterator_at(int index) const {
    return const_cast<SubList*>(this)->iterator_at(index);
}

Subtitle* SubList::at(int index) {
    iterator pos = iterator_at(index);
    return pos == subtitles.end() ? nullptr : &*pos;
}

const Subtitle* SubList::at(int index) const {
    return const_cast<SubList*>(this)->at(index);
}

void SubList::erase_at(int index) {
    iterator pos = iterator_at(index);
    if (pos == subtitles.end()) return;
    subtitles.erase(pos);
    // Only the erased node's iterator dies, but every later position shifts down by one, so the
    // whole index goes stale.
    index_valid_ = false;
}

bool SubList::insert_from(int before, const SubList& source, int from, int to) {
    const int n = count();
    const int source_count = source.count();
    // -1 stands for the end: insert_from(-1, src, 2, -1) appends src's subtitles from position 2
    // onward.
    if (before == -1) before = n;
    if (to == -1) to = source_count;
    if (before < 0 || before > n || from < 0 || from > source_count || to < 0 ||
        to > source_count || from > to) {
        return false;
    }
    // Copy first: the source may be this very list.
    Subtitles copies;
    const_iterator it = source.iterator_at(from);
    for (int i = from; i < to; ++i, ++it) copies.push_back(*it);
    iterator where = before == n ? subtitles.end() : iterator_at(before);
    // splice moves the copied nodes in without copying again, so the source range was fully read
    // before this list changed.
    subtitles.splice(where, copies);
    index_valid_ = false;
    return true;
}

int SubList::shift_times(int from, int to, std::int32_t offset) {
    const int n = count();
    if (from == -1) from = n;
    if (to == -1) to = n;
    if (from < 0 || from > n || to < 0 || to > n || from >= to) return 0;
    int changed = 0;
    iterator it = iterator_at(from);
    for (int i = from; i < to; ++i, ++it) {
        // Untimed subtitles are skipped and not counted; a shifted start is clamped above UNTIMED
        // so a timed subtitle never becomes untimed, and at INT32_MAX so it cannot wrap. Durations
        // stay as they were.
        if (it->start == UNTIMED) continue;
        long long shifted = static_cast<long long>(it->start) + offset;
        if (shifted <= UNTIMED) shifted = UNTIMED + 1LL;
        if (shifted > INT32_MAX) shifted = INT32_MAX;
        it->start = static_cast<std::int32_t>(shifted);
        ++changed;
    }
    return changed;
}

bool SubList::spread_times(std::int32_t start, std::int32_t end) {
    if (end < start || start == UNTIMED) return false;
    long long total = 0;
    // Durations are shared in proportion to the byte length of each display text; when every text
    // is empty the divisor falls back to the count, which only avoids dividing by zero.
    for (const Subtitle& s : subtitles) total += static_cast<long long>(s.display_text().size());
    if (total == 0) total = count();
    if (total == 0) return true;
    const long long span = static_cast<long long>(end) - start;
    long long t = start;
    for (Subtitle& s : subtitles) {
        // 64 bits: a long text times a long interval overflows 32.
        long long share = static_cast<long long>(s.display_text().size()) * span / total;
        if (share > INT32_MAX) share = INT32_MAX;
        s.start = static_cast<std::int32_t>(t);
        s.duration = static_cast<std::int32_t>(share);
        t += share;
    }
    return true;
}

int SubList::find_marked(int from, bool forward) const {
    const int n = count();
    const int step = forward ? 1 : -1;
    // The search starts one step past from; going forward from -1 starts at 0, going backward from
    // the count or beyond starts at the last subtitle. long long keeps from + 1 from overflowing
    // at INT_MAX.
    long long i = static_cast<long long>(from) + step;
    if (i < 0 && forward) i = 0;
    if (i >= n && !forward) i = n - 1;
    for (; i >= 0 && i < n; i += step) {
        const Subtitle* s = at(static_cast<int>(i));
        if (s->is_marked()) return static_cast<int>(i);
    }
    return -1;
}

int SubList::find_text(const std::string& needle, int from, bool forward) const {
    std::string lower_needle;
    // Needle and texts are lower-cased when memory allows; if the needle cannot be, both are
    // compared as given. An empty needle matches the first subtitle searched.
    const bool fold = utf8_to_lower(needle, lower_needle);
    if (!fold) lower_needle = needle;
    const int n = count();
    const int step = forward ? 1 : -1;
    long long i = static_cast<long long>(from) + step;
    if (i < 0 && forward) i = 0;
    if (i >= n && !forward) i = n - 1;
    std::string text;
    std::string haystack;
    for (; i >= 0 && i < n; i += step) {
        text = at(static_cast<int>(i))->display_text();
        if (!fold || !utf8_to_lower(text, haystack)) haystack = text;
        if (haystack.find(lower_needle) != std::string::npos) return static_cast<int>(i);
    }
    return -1;
}

bool SubList::update_all_timed() {
    // LIST_ALL_TIMED is only kept together with LIST_TIMED; a timed list with no subtitles counts
    // as all timed.
    if (!(flags & LIST_TIMED)) {
        flags &= ~LIST_ALL_TIMED;
        return false;
    }
    bool all = true;
    for (const Subtitle& s : subtitles) {
        if (s.start == UNTIMED) {
            all = false;
            break;
        }
    }
    if (all) {
        flags |= LIST_ALL_TIMED;
    } else {
        flags &= ~LIST_ALL_TIMED;
    }
    return all;
}

int SubList::cap_overlaps() {
    if (!(flags & LIST_TIMED)) return -1;
    if (count() < 2) return 0;
    int changed = 0;
    iterator previous = subtitles.begin();
    for (iterator next = std::next(previous); next != subtitles.end(); previous = next++) {
        if (previous->start == UNTIMED || next->start == UNTIMED) continue;
        // Returns -1 for an untimed list, else the number of cut durations. Pairs with an untimed
        // member or not in rising start order are left alone; a start of 1000 with duration 3000
        // before a start of 2500 ends at 4000, so its duration becomes 1500.
        if (previous->start >= next->start) continue;
        // 64 bits: start + duration may pass the 32-bit range.
        const long long previous_end = static_cast<long long>(previous->start) + previous->duration;
        if (previous_end > next->start) {
            previous->duration = next->start - previous->start;
            ++changed;
        }
    }
    return changed;
}

void SubList::shrink_to_fit() {
    for (Subtitle& s : subtitles) s.pack();
    if (index_valid_) {
        index_.shrink_to_fit();
    } else {
        // A stale index is swapped for an empty vector to give its memory back; the next look-up
        // rebuilds it.
        index_ = std::vector<iterator>();
    }
}
