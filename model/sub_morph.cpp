#include "model/sub_morph.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>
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
        if (reset) sub.reset_display();
        result = morph(sub, errors, dry);
        // One subtitle at a time is open: a load never holds the whole list unpacked.
        sub.pack();
        if (result != 0) break;
    }
    return result;
}

bool SubMorph::detect(SubList&, ParseErrorList&) {
    return false;
}

bool SubMorph::judge() const {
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
    SubtitleTexts& texts = sub.open();
    shift_paints_for_cut(texts.paints, 0, n);
    texts.display_text.erase(0, n);
}

}  // namespace

int BaseFormat::morph(Subtitle& sub, ParseErrorList&, bool dry) {
    if (dry) return 0;
    // Everything is decided on a view first: a change opens the subtitle, and the view goes.
    const SubText t = sub.display_text();
    if (t.empty()) return 0;
    const unsigned char lead = static_cast<unsigned char>(t[0]);
    if (lead != '(' && lead != '#' && lead != '\\' && lead != 0xC2 && lead != 0xE2) {
        return 0;  // no escape, no mark prefix and no comment: nothing to do
    }
    int n = 1;
    const unsigned first = utf8_decode_char(t.c_str(), &n);
    if (n >= 1 && static_cast<size_t>(n) <= t.size() && is_escape_char(first)) {
        // An escape keeps a leading "#" or "(*)" from taking effect; the escape itself goes.
        const std::string_view rest = t.substr(n, 3);
        if (rest.empty()) return 0;
        if (rest[0] == '#' || rest == "(*)") cut_front(sub, n);
        return 0;
    }
    n = 0;
    const bool marked = t.compare(0, 3, "(*)") == 0;
    if (marked) n = 3;
    const bool comment = t.size() > static_cast<size_t>(n) && t[n] == '#';
    if (marked) {
        sub.flags |= SUB_MARKED;
        sub.apply_mark_prefix();
    }
    if (comment) sub.flags |= SUB_COMMENT;
    cut_front(sub, n);
    return 0;
}

bool BaseFormat::detect(SubList&, ParseErrorList&) {
    return true;
}

namespace {

// Halves every run of backslashes in t, moving the runs with the text. The same result as
// recording one deletion per run in a composed edit and performing it, done in place in one
// pass so that a text full of backslashes costs linear time and no memory.
void collapse_backslashes(std::string& t, PaintList& runs) {
    std::size_t i = t.find('\\');
    if (i == std::string::npos) {
        normalize_runs(runs, t.size());
        return;
    }
    // Runs in order (as the stages leave them) move along with the scan; others are placed
    // from a table of the deletions.
    const bool in_order =
        std::is_sorted(runs.begin(), runs.end(),
                       [](const Paint& a, const Paint& b) { return a.position < b.position; });
    std::size_t next_run = 0;
    // For each deletion, when the runs are out of order: the offset behind it (in the scanned
    // text) and the bytes deleted up to and including it.
    std::vector<std::pair<std::size_t, int>> cuts;
    char* d = &t[0];
    const std::size_t size = t.size();
    std::size_t written = i, taken = i;
    int deleted = 0;
    while (i != std::string::npos) {
        std::size_t k = 1;
        while (i + k < size && d[i + k] == '\\') ++k;
        const std::size_t cut = (k + 1) / 2;  // the run keeps half of itself, rounded down
        if (written != taken) std::memmove(d + written, d + taken, i - taken);
        written += i - taken;
        std::memset(d + written, '\\', k - cut);
        written += k - cut;
        taken = i + k;
        // A run moves back by every deletion that ends at or before it; a run inside a
        // deleted range moves only by the deletions before that range.
        if (in_order) {
            for (; next_run < runs.size() && static_cast<std::int64_t>(runs[next_run].position) <
                                                 static_cast<std::int64_t>(i + cut);
                 ++next_run) {
                if (runs[next_run].position >= 0) runs[next_run].position -= deleted;
            }
        }
        deleted += static_cast<int>(cut);
        if (!in_order) cuts.emplace_back(i + cut, deleted);
        i = taken < size ? t.find('\\', taken) : std::string::npos;
    }
    if (written != taken) std::memmove(d + written, d + taken, size - taken);
    written += size - taken;
    t.resize(written);
    if (in_order) {
        for (; next_run < runs.size(); ++next_run) {
            if (runs[next_run].position >= 0) runs[next_run].position -= deleted;
        }
    } else {
        for (Paint& p : runs) {
            if (p.position < 0) continue;
            auto it =
                std::upper_bound(cuts.begin(), cuts.end(), static_cast<std::size_t>(p.position),
                                 [](std::size_t pos, const std::pair<std::size_t, int>& c) {
                                     return pos < c.first;
                                 });
            if (it != cuts.begin()) p.position -= std::prev(it)->second;
        }
    }
    // A run between two backslashes of one run would stay behind the runs after it.
    normalize_runs(runs, t.size());
}

}  // namespace

void BSlashCollapser::collapse(std::string& text, PaintList& runs) {
    collapse_backslashes(text, runs);
}

int BSlashCollapser::morph(Subtitle& sub, ParseErrorList&, bool dry) {
    if (dry) return 0;
    const SubText display = sub.display_text();
    const PaintSpan span = sub.paints();
    // Most texts have no backslash and runs in order: nothing to change then.
    if (display.find('\\') == std::string_view::npos && runs_in_order(span, display.size()))
        return 0;
    if (sub.is_open()) {
        SubtitleTexts& texts = sub.open();
        collapse_backslashes(texts.display_text, texts.paints);
        return 0;
    }
    // A packed subtitle gets its new block straight from room kept for the thread, without
    // unpacking its source text.
    thread_local std::string text;
    thread_local PaintList runs;
    text.assign(display.data(), display.size());
    runs.assign(span.begin(), span.end());
    collapse_backslashes(text, runs);
    sub.replace_texts(sub.source_text(), text, runs);
    if (text.capacity() > (1u << 16)) std::string().swap(text);
    if (runs.capacity() > (1u << 12)) PaintList().swap(runs);
    return 0;
}
