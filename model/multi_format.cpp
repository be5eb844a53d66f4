#include "model/multi_format.h"

#include <cstring>
#include <memory>
#include <string_view>

#include "model/run_fixup.h"
#include "model/srt_tags.h"
#include "model/string_helpers.h"
#include "model/subtitle.h"
#include "model/subtitle_doc.h"

namespace {

// Empty, or only blanks: a line that would end a subtitle in a plain-text file.
bool is_blank_line(const std::string& line) {
    for (std::size_t i = 0; i < line.size();) {
        int length = 0;
        const unsigned c = utf8_decode_char(line.c_str() + i, &length);
        if (length < 1 || !is_unicode_space(c)) return false;
        i += static_cast<std::size_t>(length);
    }
    return true;
}

bool starts_with(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

// Whether the tag stage could take a tag starting at this "<" (whatever follows it): such a
// "<" gets an escaping backslash. Where no tag follows after all, the backslash is a lone
// one and the collapse removes it, so the text shows the same either way.
bool may_start_tag(const std::string& text, std::size_t i) {
    std::size_t j = i + 1;
    if (j < text.size() && text[j] == '/') ++j;
    if (j + 1 < text.size() && text[j] != '\0' && std::strchr("ibsu", text[j]) &&
        text[j + 1] == '>') {
        return true;
    }
    if (text.compare(j, 4, "font") != 0) return false;
    if (j + 4 >= text.size()) return true;  // the line end that joins the next part may follow
    const char c = text[j + 4];
    return c == '>' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Whether some line of the text (split at "\n"; a final line end adds no empty line) is
// exactly the separator: the text then has two or more parts.
bool has_separator_line(std::string_view text, const std::string& separator) {
    for (std::size_t at = text.find(separator); at != std::string::npos;
         at = text.find(separator, at + 1)) {
        const std::size_t end = at + separator.size();
        if ((at == 0 || text[at - 1] == '\n') && (end == text.size() || text[end] == '\n'))
            return true;
    }
    return false;
}

}  // namespace

int MultiFormat::morph(Subtitle& sub, ParseErrorList&, bool dry) {
    subtitle_count += 1;
    if (sub.flags & SUB_COMMENT) return 0;
    if (dry && !separator.empty()) {
        // Detection only counts the parts: no need to build the text.
        if (has_separator_line(sub.display_text(), separator)) multi_count += 1;
        return 0;
    }
    SubtitleTexts& texts = sub.open();
    std::vector<Paint> runs = texts.paints;
    runs.push_back(Paint::color_run(0, part_colors[0]));
    std::string out;
    int parts = 1;
    const std::string& text = texts.display_text;
    std::size_t start = 0;
    while (true) {
        const std::size_t nl = text.find('\n', start);
        const std::size_t stop = nl == std::string::npos ? text.size() : nl;
        const bool separator_line = text.compare(start, stop - start, separator) == 0;
        if (separator_line) {
            if (parts == MULTI_MAX_PARTS) break;
            if (out.empty()) out = "\n";  // an empty first part keeps its line
            runs.push_back(
                Paint::color_run(static_cast<std::int32_t>(out.size()), part_colors[parts]));
            parts += 1;
        } else {
            out.append(text, start, stop - start);
            out += '\n';
        }
        // A final line end adds no empty line.
        if (nl == std::string::npos || nl + 1 >= text.size()) break;
        start = nl + 1;
    }
    if (!out.empty()) out.pop_back();
    normalize_runs(runs, out.size());
    texts.display_text = std::move(out);
    texts.paints = std::move(runs);
    if (parts > 1) multi_count += 1;
    return 0;
}

bool MultiFormat::detect(SubList& list, ParseErrorList& errors) {
    reset();
    if (apply(list, errors, true, false) != 0) return false;
    return judge();
}

bool MultiFormat::judge() const {
    return multi_count > subtitle_count / 10;
}

void MultiFormat::reset() {
    subtitle_count = 0;
    multi_count = 0;
}

std::unique_ptr<SubMorph> make_multi_format() {
    return std::make_unique<MultiFormat>();
}

std::string escape_part(const std::string& display_text, bool first, bool comment) {
    std::string out;
    std::size_t start = 0;
    bool first_line = true;
    while (true) {
        const std::size_t nl = display_text.find('\n', start);
        const std::size_t stop = nl == std::string::npos ? display_text.size() : nl;
        const std::string line = display_text.substr(start, stop - start);
        std::string stored;
        if (is_blank_line(line)) {
            // A line holding a lone backslash shows as an empty line and ends nothing. Its blanks
            // go: a plain-text file could not keep them.
            out += "\\";
            first_line = false;
            if (nl == std::string::npos) break;
            out += '\n';
            start = nl + 1;
            continue;
        } else if (line == "===") {
            stored = "\\";
        } else if (first_line && first && !comment &&
                   (starts_with(line, "#") || starts_with(line, "(*)") ||
                    starts_with(line, "\xC2\xA0") || starts_with(line, "\xE2\x80\x8B"))) {
            stored = "\\";  // keeps the subtitle from turning into a comment or a marked one
        }
        for (std::size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            if (c == '\\') {
                stored += "\\\\";  // the collapser halves it again
                continue;
            }
            if (c == '<' && may_start_tag(display_text, start + i)) {
                stored += '\\';  // shown as text, not taken as a tag
            }
            stored += c;
        }
        out += stored;
        first_line = false;
        if (nl == std::string::npos) break;
        out += '\n';
        start = nl + 1;
    }
    return out;
}

namespace SubtitleFormats {

ErrorCode JoinMulti(SubList& dest, const std::vector<const SubList*>& sources) {
    if (sources.empty()) return ERR_NO_DATA;
    for (const SubList* list : sources) {
        if (!list) return ERR_NO_DATA;
    }
    const int count = sources.front()->count();
    for (const SubList* list : sources) {
        if (list->count() != count) return ERR_COUNT_MISMATCH;
    }
    // One position per source list, stepped along together: looking each subtitle up by index
    // would walk the lists again for every subtitle.
    std::vector<SubList::const_iterator> at;
    for (const SubList* list : sources) at.push_back(list->begin());
    for (int j = 0; j < count; ++j) {
        std::string text;
        std::string comment_text;
        bool has_text = false;
        for (std::size_t k = 0; k < sources.size(); ++k) {
            const Subtitle* s = &*at[k]++;
            const bool first = k == 0;
            if (s->flags & SUB_COMMENT) {
                comment_text += escape_part(s->display_text().str(), first, true);
                text += escape_part(std::string(), first, false);  // an empty part
            } else {
                text += escape_part(s->display_text().str(), first, false);
                has_text = true;
            }
            if (k + 1 < sources.size()) {
                text += "\n===\n";
                comment_text += "\n===\n";
            }
        }
        Subtitle sub;
        if (has_text) {
            sub.open().source_text = std::move(text);
            sub.flags = 0;
        } else {
            sub.open().source_text = std::move(comment_text);
            sub.flags = SUB_COMMENT;
        }
        sub.start = UNTIMED;
        sub.duration = 0;
        dest.append(sub);
    }
    return ERR_OK;
}

}  // namespace SubtitleFormats

ErrorCode merge_documents(SubList** out, const std::vector<SubtitleDoc*>& documents) {
    std::vector<const SubList*> lists;
    for (SubtitleDoc* doc : documents) {
        if (!doc || !doc->subs) return ERR_NO_DATA;
        lists.push_back(doc->subs);
    }
    std::unique_ptr<SubList> merged(new SubList());
    ErrorCode result = SubtitleFormats::JoinMulti(*merged, lists);
    if (result != ERR_OK) return result;
    ParseErrorList errors;
    MultiFormat multi;
    result = multi.apply(*merged, errors, false, true);
    if (result != ERR_OK) return result;
    // The escapes of the stored form come off as they will when the file is read back.
    SrtTagFormat tags;
    BSlashCollapser collapser;
    if (tags.apply(*merged, errors, false, false) != 0 ||
        collapser.apply(*merged, errors, false, false) != 0) {
        return ERR_FAILED;
    }
    *out = merged.release();
    return ERR_OK;
}
