#include "model/medit.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

void SimpleMEdit::shift_other(MEdit& other) const {
    other.move_by(position, growth());
}

void SimpleMEdit::shift_paints(PaintList& runs) const {
    const int end = position + length;
    const int delta = growth();
    for (Paint& run : runs) {
        if (run.position >= end) run.position += delta;
    }
}

void SimpleMEdit::apply(std::string& text) const {
    // An edit that does not fit the text changes nothing rather than corrupting it.
    if (position < 0 || length < 0 || static_cast<std::size_t>(position) > text.size()) return;
    text.replace(static_cast<std::size_t>(position), static_cast<std::size_t>(length), replacement);
}

void SimpleMEdit::unshift_paints(PaintList& runs) const {
    const int size = static_cast<int>(replacement.size());
    const int threshold = position + length - size;
    for (Paint& run : runs) {
        if (run.position >= threshold) run.position += length - size;
    }
}

void SimpleMEdit::move_by(int threshold, int delta) {
    if (position >= threshold) position += delta;
}

namespace {

// Below these sizes doing every member in turn is cheaper than preparing the search.
constexpr std::size_t kFewEdits = 8;
constexpr std::size_t kFewRuns = 4;

// A sequence of steps "x >= threshold[j]: x += delta[j]", j in order, applied to many values.
// Going through every step for every value would cost steps times values; instead the walk
// jumps over stretches of steps in which the value keeps passing (its position in terms of
// the text before those steps stays the same) or keeps failing (the value stays), each
// found by a search in a tree of minima or maxima.
class StepWalk {
public:
    StepWalk(const std::vector<std::int64_t>& thresholds, const std::vector<std::int64_t>& deltas)
        : count_(thresholds.size()), thresholds_(thresholds), deltas_(deltas) {
        prefix_.assign(count_ + 1, 0);
        for (std::size_t j = 0; j < count_; ++j) prefix_[j + 1] = prefix_[j] + deltas_[j];
        leaves_ = 1;
        while (leaves_ < count_) leaves_ *= 2;
        // Padding never passes and never fails: it ends both searches.
        min_threshold_.assign(2 * leaves_, INT64_MAX);
        max_reach_.assign(2 * leaves_, INT64_MIN);
        for (std::size_t j = 0; j < count_; ++j) {
            min_threshold_[leaves_ + j] = thresholds_[j];
            // A value passing every step before j passes step j exactly when its position
            // before all of them is at least this.
            max_reach_[leaves_ + j] = thresholds_[j] - prefix_[j];
        }
        for (std::size_t v = leaves_; v-- > 1;) {
            min_threshold_[v] = std::min(min_threshold_[2 * v], min_threshold_[2 * v + 1]);
            max_reach_[v] = std::max(max_reach_[2 * v], max_reach_[2 * v + 1]);
        }
    }

    std::int64_t map(std::int64_t x, std::size_t j = 0) const {
        while (j < count_) {
            // Passing from j on: x stays this far from the growth before each step.
            const std::int64_t base = x - prefix_[j];
            const std::size_t fail = first_reach_above(j, base);
            x = base + prefix_[fail];
            if (fail >= count_) break;
            // Failing from there on: x stays.
            const std::size_t pass = first_threshold_at_most(fail, x);
            if (pass >= count_) break;
            x += deltas_[pass];
            j = pass + 1;
        }
        return x;
    }

private:
    // The first j' >= j whose value satisfies the test, or count_.
    template <typename Test>
    std::size_t first_from(const std::vector<std::int64_t>& tree, std::size_t j, Test ok) const {
        if (j >= count_) return count_;
        std::size_t v = leaves_ + j;
        while (!ok(tree[v])) {
            while (v & 1) v >>= 1;  // climb while a right child: its right side is done
            if (v == 0) return count_;
            ++v;  // the subtree just right of everything searched
        }
        while (v < leaves_) {
            v *= 2;
            if (!ok(tree[v])) ++v;
        }
        return std::min(v - leaves_, count_);
    }
    std::size_t first_reach_above(std::size_t j, std::int64_t base) const {
        return first_from(max_reach_, j, [base](std::int64_t r) { return r > base; });
    }
    std::size_t first_threshold_at_most(std::size_t j, std::int64_t x) const {
        return first_from(min_threshold_, j, [x](std::int64_t t) { return t <= x; });
    }

    std::size_t count_;
    const std::vector<std::int64_t>& thresholds_;
    const std::vector<std::int64_t>& deltas_;
    std::vector<std::int64_t> prefix_;  // prefix_[j]: the deltas of the steps before j
    std::size_t leaves_;
    std::vector<std::int64_t> min_threshold_;
    std::vector<std::int64_t> max_reach_;
};

bool all_simple(const std::vector<std::shared_ptr<MEdit>>& edits) {
    for (const auto& edit : edits) {
        if (edit->kind != MEDIT_SIMPLE) return false;
    }
    return true;
}

const SimpleMEdit& simple(const std::shared_ptr<MEdit>& edit) {
    return static_cast<const SimpleMEdit&>(*edit);
}

void walk_runs(PaintList& runs, const std::vector<std::int64_t>& thresholds,
               const std::vector<std::int64_t>& deltas) {
    const StepWalk walk(thresholds, deltas);
    for (Paint& run : runs) {
        // The members' arithmetic is 32-bit; wrap the same way.
        run.position = static_cast<std::int32_t>(
            static_cast<std::uint32_t>(static_cast<std::uint64_t>(walk.map(run.position))));
    }
}

}  // namespace

void ComposedMEdit::refresh_summary() {
    summary_reach = LLONG_MIN;
    summary_growth = 0;
    for (const auto& edit : edits) {
        if (edit->kind != MEDIT_SIMPLE) {
            summary_count = -1;
            return;
        }
        const SimpleMEdit& e = simple(edit);
        summary_reach = std::max(summary_reach, e.position - summary_growth);
        summary_growth += e.growth();
    }
    summary_count = static_cast<long long>(edits.size());
}

void ComposedMEdit::add(const std::shared_ptr<MEdit>& edit) {
    if (!edit) return;
    if (edit->kind == MEDIT_COMPOSED) {
        // Copy the member list first: the edit may be this one.
        const std::vector<std::shared_ptr<MEdit>> members =
            static_cast<const ComposedMEdit&>(*edit).edits;
        if (edit.get() == this) {
            // Re-adding its own members moves them: nothing known of them holds any more.
            for (const auto& member : members) {
                shift_other(*member);
                edits.push_back(member);
            }
            summary_count = -2;
            return;
        }
        for (const auto& member : members) add(member);
        return;
    }
    if (summary_count != static_cast<long long>(edits.size())) refresh_summary();
    SimpleMEdit* e = edit->kind == MEDIT_SIMPLE ? static_cast<SimpleMEdit*>(edit.get()) : nullptr;
    const bool known = summary_count == static_cast<long long>(edits.size());
    if (known && e && e->position >= summary_reach) {
        // At or after every member: each moves it by its growth.
        e->position = static_cast<int>(
            static_cast<std::uint32_t>(static_cast<std::uint64_t>(e->position + summary_growth)));
    } else {
        shift_other(*edit);
    }
    edits.push_back(edit);
    if (known && e) {
        summary_reach = std::max(summary_reach, e->position - summary_growth);
        summary_growth += e->growth();
        summary_count = static_cast<long long>(edits.size());
    }
}

void ComposedMEdit::shift_other(MEdit& other) const {
    for (const auto& edit : edits) edit->shift_other(other);
}

void ComposedMEdit::shift_paints(PaintList& runs) const {
    if (edits.size() < kFewEdits || runs.size() < kFewRuns || !all_simple(edits)) {
        for (const auto& edit : edits) edit->shift_paints(runs);
        return;
    }
    const std::size_t count = edits.size();
    std::vector<std::int64_t> thresholds, deltas;
    thresholds.reserve(count);
    deltas.reserve(count);
    // Where each member ends in the scanned text (before any member), and the growth before it.
    std::vector<std::int64_t> scanned_end(count), growth_before(count + 1, 0);
    bool recorded = true;  // members in increasing order and apart, as recorders add them
    for (std::size_t j = 0; j < count; ++j) {
        const SimpleMEdit& e = simple(edits[j]);
        thresholds.push_back(static_cast<std::int64_t>(e.position) + e.length);
        deltas.push_back(e.growth());
        growth_before[j + 1] = growth_before[j] + deltas[j];
        const std::int64_t start = e.position - growth_before[j];
        if (e.length < 0 || (j > 0 && start < scanned_end[j - 1])) recorded = false;
        scanned_end[j] = start + e.length;
    }
    if (!recorded) {
        walk_runs(runs, thresholds, deltas);
        return;
    }
    // A run passes every member that ends (in the scanned text) at or before it and no other:
    // the members after it start behind it. Only a run inside a member's range may be moved by
    // a later member; the full walk decides those.
    std::unique_ptr<StepWalk> walk;
    for (Paint& run : runs) {
        const std::int64_t r = run.position;
        const std::size_t j = static_cast<std::size_t>(
            std::upper_bound(scanned_end.begin(), scanned_end.end(), r) - scanned_end.begin());
        std::int64_t x = r + growth_before[j];
        // Inside member j (it fails it) and reaching where the next one starts.
        if (j + 1 < count && x >= simple(edits[j]).position && x >= simple(edits[j + 1]).position) {
            if (!walk) walk.reset(new StepWalk(thresholds, deltas));
            x = walk->map(x, j + 1);
        }
        run.position =
            static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(x)));
    }
}

void ComposedMEdit::apply(std::string& text) const {
    if (edits.empty()) return;
    if (edits.size() < kFewEdits || !all_simple(edits)) {
        for (const auto& edit : edits) edit->apply(text);
        return;
    }
    // The text as the members see it is `out` followed by the rest of `source` from `taken`
    // on. A member at or behind the end of `out` only appends; one that reaches back into
    // `out` (members not in increasing order) first joins the two again.
    std::string source;
    source.swap(text);
    std::string out;
    out.reserve(source.size());
    std::size_t taken = 0;
    for (const auto& edit : edits) {
        const SimpleMEdit& e = simple(edit);
        if (e.position < 0 || e.length < 0) continue;
        const std::size_t at = static_cast<std::size_t>(e.position);
        if (at > out.size() + (source.size() - taken)) continue;  // does not fit the text
        if (at < out.size()) {
            out.append(source, taken, std::string::npos);
            source.swap(out);
            out.clear();
            taken = 0;
        }
        const std::size_t keep = at - out.size();
        out.append(source, taken, keep);
        taken += keep;
        taken += std::min(static_cast<std::size_t>(e.length), source.size() - taken);
        out += e.replacement;
    }
    out.append(source, taken, std::string::npos);
    text.swap(out);
}

void ComposedMEdit::unshift_paints(PaintList& runs) const {
    if (edits.size() < kFewEdits || runs.size() < kFewRuns || !all_simple(edits)) {
        for (auto it = edits.rbegin(); it != edits.rend(); ++it) (*it)->unshift_paints(runs);
        return;
    }
    std::vector<std::int64_t> thresholds, deltas;
    thresholds.reserve(edits.size());
    deltas.reserve(edits.size());
    for (auto it = edits.rbegin(); it != edits.rend(); ++it) {
        const SimpleMEdit& e = simple(*it);
        const std::int64_t size = static_cast<std::int64_t>(e.replacement.size());
        thresholds.push_back(static_cast<std::int64_t>(e.position) + e.length - size);
        deltas.push_back(e.length - size);
    }
    walk_runs(runs, thresholds, deltas);
}

void ComposedMEdit::move_by(int threshold, int delta) {
    for (const auto& edit : edits) edit->move_by(threshold, delta);
    summary_count = -2;  // the members moved
}

void RecordedEdits::add(int position, int length, const char* replacement) {
    add(position, length, std::string_view(replacement));
}

void RecordedEdits::add(int position, int length, std::string_view replacement) {
    const std::size_t size = replacement.size();
    const std::int32_t growth_before = static_cast<std::int32_t>(end_growth_);
    if (length < 0 || end_growth_ != growth_before || replacements_.size() + size > UINT32_MAX) {
        ordered_ = false;
    }
    if (!entries_.empty()) {
        const Entry& last = entries_.back();
        if (static_cast<std::int64_t>(position) <
            static_cast<std::int64_t>(last.scanned) + last.length) {
            ordered_ = false;
        }
    }
    // Written in place: an entry built aside and copied in costs a stall on every edit.
    entries_.emplace_back();
    Entry& e = entries_.back();
    e.scanned = position;
    e.length = length;
    e.growth_before = growth_before;
    e.text_at = static_cast<std::uint32_t>(replacements_.size());
    end_growth_ += static_cast<std::int64_t>(size) - length;
    if (end_growth_ > 0) never_ahead_ = false;
    if (size) replacements_.append(replacement.data(), size);
}

void RecordedEdits::clear() {
    entries_.clear();
    replacements_.clear();
    end_growth_ = 0;
    ordered_ = true;
    never_ahead_ = true;
}

void RecordedEdits::release_room() {
    std::vector<Entry>().swap(entries_);
    std::string().swap(replacements_);
    clear();
}

std::uint32_t RecordedEdits::text_size(std::size_t j) const {
    const std::size_t end =
        j + 1 < entries_.size() ? entries_[j + 1].text_at : replacements_.size();
    return static_cast<std::uint32_t>(end - entries_[j].text_at);
}

void RecordedEdits::append_to(ComposedMEdit& composed) const {
    for (std::size_t j = 0; j < entries_.size(); ++j) {
        const Entry& e = entries_[j];
        composed.add(std::make_shared<SimpleMEdit>(e.scanned, e.length,
                                                   replacements_.substr(e.text_at, text_size(j))));
    }
}

namespace {

// The position a ComposedMEdit gives a recorded edit: moved by the growth of every earlier one,
// in the members' 32-bit arithmetic.
std::int32_t wrapped(std::int64_t x) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(x)));
}

}  // namespace

void RecordedEdits::shift_paints(PaintList& runs) const {
    if (entries_.empty() || runs.empty()) return;
    if (!ordered_) {
        ComposedMEdit composed;
        append_to(composed);
        composed.shift_paints(runs);
        return;
    }
    const std::size_t count = entries_.size();
    auto composed_position = [this](std::size_t j) {
        return wrapped(static_cast<std::int64_t>(entries_[j].scanned) + entries_[j].growth_before);
    };
    auto growth = [this](std::size_t j) {
        return static_cast<int>(text_size(j)) - entries_[j].length;
    };
    if (count < kFewEdits || runs.size() < kFewRuns) {
        // Member by member, as the composed edit does for so few.
        for (std::size_t j = 0; j < count; ++j) {
            const int end = composed_position(j) + entries_[j].length;
            const int delta = growth(j);
            for (Paint& run : runs) {
                if (run.position >= end) run.position += delta;
            }
        }
        return;
    }
    // A run passes every edit that ends (in the scanned text) at or before it and no other,
    // unless it lies inside an edit's range and a later one reaches back to it: the full walk
    // decides those, which only zero-length or adjacent edits make.
    std::vector<std::int64_t> thresholds, deltas;
    std::unique_ptr<StepWalk> walk;
    for (Paint& run : runs) {
        const std::int64_t r = run.position;
        const auto it = std::upper_bound(
            entries_.begin(), entries_.end(), r, [](std::int64_t pos, const Entry& e) {
                return pos < static_cast<std::int64_t>(e.scanned) + e.length;
            });
        const std::size_t j = static_cast<std::size_t>(it - entries_.begin());
        std::int64_t x = r + (j < count ? entries_[j].growth_before : end_growth_);
        if (j + 1 < count && x >= composed_position(j) && x >= composed_position(j + 1)) {
            if (!walk) {
                thresholds.reserve(count);
                deltas.reserve(count);
                for (std::size_t i = 0; i < count; ++i) {
                    thresholds.push_back(static_cast<std::int64_t>(composed_position(i)) +
                                         entries_[i].length);
                    deltas.push_back(growth(i));
                }
                walk.reset(new StepWalk(thresholds, deltas));
            }
            x = walk->map(x, j + 1);
        }
        run.position = wrapped(x);
    }
}

void RecordedEdits::apply(std::string& text) const {
    if (entries_.empty()) return;
    const Entry& last = entries_.back();
    if (!ordered_ || entries_.front().scanned < 0 ||
        static_cast<std::int64_t>(last.scanned) + last.length >
            static_cast<std::int64_t>(text.size())) {
        ComposedMEdit composed;
        append_to(composed);
        composed.apply(text);
        return;
    }
    const std::size_t size = text.size();
    if (!never_ahead_) {
        std::string out;
        out.reserve(static_cast<std::size_t>(static_cast<std::int64_t>(size) + end_growth_));
        std::size_t taken = 0;
        for (std::size_t j = 0; j < entries_.size(); ++j) {
            const Entry& e = entries_[j];
            out.append(text, taken, static_cast<std::size_t>(e.scanned) - taken);
            out.append(replacements_, e.text_at, text_size(j));
            taken = static_cast<std::size_t>(e.scanned) + static_cast<std::size_t>(e.length);
        }
        out.append(text, taken, std::string::npos);
        text.swap(out);
        return;
    }
    // Writing never overtakes reading: the edits are performed in place, in one pass.
    char* d = &text[0];
    std::size_t written = 0, taken = 0;
    for (std::size_t j = 0; j < entries_.size(); ++j) {
        const Entry& e = entries_[j];
        const std::size_t at = static_cast<std::size_t>(e.scanned);
        if (at > taken && written != taken) std::memmove(d + written, d + taken, at - taken);
        written += at - taken;
        const std::uint32_t n = text_size(j);
        if (n) std::memcpy(d + written, replacements_.data() + e.text_at, n);
        written += n;
        taken = at + static_cast<std::size_t>(e.length);
    }
    if (size > taken && written != taken) std::memmove(d + written, d + taken, size - taken);
    written += size - taken;
    text.resize(written);
}

void RecordedEdits::apply_to(std::string_view text, std::string& out) const {
    if (entries_.empty() || !ordered_ || entries_.front().scanned < 0 ||
        static_cast<std::int64_t>(entries_.back().scanned) + entries_.back().length >
            static_cast<std::int64_t>(text.size())) {
        out.assign(text.data(), text.size());
        apply(out);
        return;
    }
    // Sized once, then filled: no edit reaches past the text, so the size is known.
    out.resize(static_cast<std::size_t>(static_cast<std::int64_t>(text.size()) + end_growth_));
    char* d = &out[0];
    std::size_t taken = 0;
    for (std::size_t j = 0; j < entries_.size(); ++j) {
        const Entry& e = entries_[j];
        const std::size_t keep = static_cast<std::size_t>(e.scanned) - taken;
        if (keep) std::memcpy(d, text.data() + taken, keep);
        d += keep;
        const std::uint32_t n = text_size(j);
        if (n) std::memcpy(d, replacements_.data() + e.text_at, n);
        d += n;
        taken = static_cast<std::size_t>(e.scanned) + static_cast<std::size_t>(e.length);
    }
    if (text.size() > taken) std::memcpy(d, text.data() + taken, text.size() - taken);
}
