/*
 * Turns a flat, null-terminated table of texts into a map from each English text to its
 * translations, then looks texts up in the current language. The constructor counts the names to
 * learn the row width; translate reads translation current_ - 1, since English, at index 0, is the
 * key itself.
 */
#include "operator/settings/lang_table.h"

#include <cstring>

LangTable::LangTable() : LangTable(LANG_NAMES, LANG_ROWS) {}

LangTable::LangTable(const char* const* names, const char* const* rows) : names_(names) {
    int count = 0;
    if (names)
        while (names[count]) ++count;
    // With the names "English" and "Česky" followed by a null, count is 2 and each row holds one
    // translation; with fewer than two names the table stays empty.
    const int per_row = count - 1;
    if (per_row < 1 || !rows) {
        language_count_ = 0;
        return;
    }
    language_count_ = count;
    // A row with a null translation is skipped, but the walk still steps by count; a repeated
    // English text keeps the later row.
    for (const char* const* row = rows; row[0]; row += count) {
        std::vector<const char*> texts;
        texts.reserve(per_row);
        bool complete = true;
        for (int i = 1; i <= per_row; ++i) {
            if (!row[i]) {
                complete = false;
                break;
            }
            texts.push_back(row[i]);
        }
        if (complete) rows_[row[0]] = std::move(texts);
    }
}

const char* LangTable::translate(const char* english) const {
    if (!english || language_count_ <= 0 || current_ <= 0 || current_ >= language_count_)
        return english;
    auto it = rows_.find(std::string_view(english));
    if (it == rows_.end()) return english;
    return it->second[current_ - 1];
}

void LangTable::set_current(int index) {
    current_ = (index >= 0 && index < language_count_) ? index : 0;
}

int LangTable::language_index(const char* name) const {
    if (!name) return 0;
    for (int i = 0; i < language_count_; ++i)
        if (std::strcmp(names_[i], name) == 0) return i;
    return 0;
}
