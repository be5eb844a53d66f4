// The user interface's texts in English and Czech.
//
// Every user-visible literal is written in English and passed through
// LangTable::translate when a widget is built or a message is shown; the English
// literal itself is the key, compared byte for byte. Diagnostic lines and the
// error-code texts never go through the table.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

// The compiled table: each row is the English text followed by one translation
// per language after English, rows laid out one after another, ended by a row
// whose English text is null. LANG_NAMES is the null-terminated list of language
// names, English first.
extern const char* const LANG_NAMES[];
extern const char* const LANG_ROWS[];

// English keys of the long texts that the controller formats or hands to panels.
extern const char* const KEYBOARD_HELP_TEXT;  // "key|description|..." pairs
extern const char* const ABOUT_TEMPLATE;      // HTML; formatted with major, minor, year
extern const char* const WELCOME_TEMPLATE;    // formatted with major, minor

class LangTable {
public:
    // Builds the map from the compiled table above; English is current.
    LangTable();
    // Builds it from another table of the same layout (null-terminated names,
    // rows of names-count texts ended by a null English text).
    LangTable(const char* const* names, const char* const* rows);

    LangTable(const LangTable&) = delete;
    LangTable& operator=(const LangTable&) = delete;

    // The text in the current language; the argument itself when English is
    // current, when the table is empty or when the text has no row. The result
    // lives as long as the table (it points into the compiled rows) or the argument.
    const char* translate(const char* english) const;

    // Null-terminated language names: "English", "Česky".
    const char* const* names() const { return names_; }
    // Number of languages; 0 when the table could not be built.
    int language_count() const { return language_count_; }
    int current() const { return current_; }
    // Index 0 .. language_count() - 1; anything else falls back to English.
    void set_current(int index);
    // Index of a language name (exact comparison), 0 (English) when unknown.
    int language_index(const char* name) const;
    // Number of rows that made it into the map.
    size_t row_count() const { return rows_.size(); }

private:
    std::map<std::string, std::vector<const char*>, std::less<>> rows_;
    const char* const* names_ = nullptr;
    int language_count_ = 0;
    int current_ = 0;
};

// The text through the table; with no table (null), the English text itself.
inline const char* tr(const LangTable* lang, const char* english) {
    return lang ? lang->translate(english) : english;
}
