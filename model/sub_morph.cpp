#include "model/sub_morph.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "model/medit.h"
#include "model/run_fixup.h"
#include "model/string_helpers.h"
#include "model/sub_list.h"

int SubMorph::morph(Subtitle&, ParseErrorList&, bool) {
    return 0;
}

int SubMorph::apply(SubList& list, ParseErrorList& errors, bool dry, bool reset) {
    int result = 0;
    for (Subtitle& sub : list) {
        if (reset) {
            sub.display_text = sub.source_text;
            sub.paints.clear();
        }
        result = morph(sub, errors, dry);
        if (result != 0) break;
    }
    return result;
}

bool SubMorph::detect(SubList&, ParseErrorList&) {
    return false;
}

void SubMorph::reset() {}

namespace {

constexpr unsigned BACKSLASH = 0x5C;
constexpr unsigned NO_BREAK_SPACE = 0xA0;
constexpr unsigned ZERO_WIDTH_SPACE = 0x200B;

bool is_escape_char(unsigned cp) {
    return cp == BACKSLASH || cp == NO_BREAK_SPACE || cp == ZERO_WIDTH_SPACE;
}

// Cuts the first n bytes of the display text, moving the runs with them.
void cut_front(Subtitle& sub, int n) {
    if (n <= 0) return;
    shift_paints_for_cut(sub.paints, 0, n);
    sub.display_text.erase(0, n);
}

}  // namespace

int BaseFormat::morph(Subtitle& sub, ParseErrorList&, bool dry) {
    if (dry) return 0;
    const std::string& t = sub.display_text;
    if (t.empty()) return 0;
    int n = 1;
    const unsigned first = utf8_decode_char(t.c_str(), &n);
    if (n >= 1 && static_cast<size_t>(n) <= t.size() && is_escape_char(first)) {
        // An escape keeps a leading "#" or "(*)" from taking effect; the escape itself goes.
        const std::string rest = t.substr(n, 3);
        if (rest.empty()) return 0;
        if (rest[0] == '#' || rest == "(*)") cut_front(sub, n);
        return 0;
    }
    n = 0;
    if (t.compare(0, 3, "(*)") == 0) {
        sub.flags |= SUB_MARKED;
        sub.apply_mark_prefix();
        n = 3;
    }
    if (t.size() > static_cast<size_t>(n) && t[n] == '#') sub.flags |= SUB_COMMENT;
    cut_front(sub, n);
    return 0;
}

bool BaseFormat::detect(SubList&, ParseErrorList&) {
    return true;
}

int BSlashCollapser::morph(Subtitle& sub, ParseErrorList&, bool dry) {
    // The same result as recording one deletion per run in a composed edit and performing
    // it, done in one pass so that a text full of backslashes costs linear time.
    const std::string& t = sub.display_text;
    size_t i = t.find('\\');
    if (dry) return 0;
    if (i == std::string::npos) {
        normalize_runs(sub.paints, t.size());
        return 0;
    }
    std::string out;
    out.reserve(t.size());
    // For each deletion: the offset behind it (in the scanned text) and the bytes deleted
    // up to and including it.
    std::vector<std::pair<size_t, int>> cuts;
    size_t copied = 0;
    int deleted = 0;
    for (; i != std::string::npos; i = t.find('\\', i)) {
        size_t k = 1;
        while (i + k < t.size() && t[i + k] == '\\') ++k;
        const size_t cut = (k + 1) / 2;  // the run keeps half of itself, rounded down
        out.append(t, copied, i - copied);
        copied = i + cut;
        deleted += static_cast<int>(cut);
        cuts.emplace_back(i + cut, deleted);
        i += k;
    }
    out.append(t, copied, std::string::npos);
    // A run moves back by every deletion that ends at or before it; a run inside a deleted
    // range moves only by the deletions before that range.
    for (Paint& p : sub.paints) {
        if (p.position < 0) continue;
        auto it = std::upper_bound(
            cuts.begin(), cuts.end(), static_cast<size_t>(p.position),
            [](size_t pos, const std::pair<size_t, int>& c) { return pos < c.first; });
        if (it != cuts.begin()) p.position -= std::prev(it)->second;
    }
    sub.display_text.swap(out);
    // A run between two backslashes of one run would stay behind the runs after it.
    normalize_runs(sub.paints, sub.display_text.size());
    return 0;
}
