/*
 * Checks the compiled translation table and the locale helpers that choose a default language. The
 * data tests read the raw LANG_ROWS pairs directly. They compare each Czech text with its English
 * key for printf conversions, button prefixes, toolkit symbols, separators, tab filter patterns
 * and edge blanks, then look up fixed rows through LangTable. The LangTable tests drive
 * set_current and translate with valid, out-of-range and null inputs, and build tables from small
 * hand-written arrays. The LocaleName tests cover the order of sources in choose_locale_name, the
 * Czech-locale check, and SystemLocaleName reading the environment, with LocaleEnv putting the
 * variables back afterwards.
 */
#include "operator/settings/lang_table.h"
#include "operator/settings/locale_name.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

// One English key with its Czech text, copied out of LANG_ROWS so the checks can use std::string
// operations.
struct Row {
    std::string english;
    std::string czech;
};

// Walks LANG_ROWS two pointers at a time (English, then Czech) and stops at the first null English
// entry, so the array must end with a null in the key position. A null Czech cell is kept as ""
// rather than skipped, so this list still counts a row that LangTable would drop; the first test
// compares the two counts to catch that case.
std::vector<Row> compiled_rows() {
    std::vector<Row> rows;
    for (const char* const* r = LANG_ROWS; r[0]; r += 2) rows.push_back({r[0], r[1] ? r[1] : ""});
    return rows;
}

// Collects every non-overlapping match from left to right, so two result lists compare equal only
// when the same pieces occur in the same order.
std::vector<std::string> all_matches(const std::string& text, const std::regex& re) {
    std::vector<std::string> out;
    for (std::sregex_iterator it(text.begin(), text.end(), re), end; it != end; ++it)
        out.push_back(it->str());
    return out;
}

// printf conversions, in order.
std::vector<std::string> placeholders(const std::string& s) {
    // Matches "%", optional flags, a width and precision (digits or "*"), a length modifier and
    // one conversion letter; "hh" and "ll" are listed before "h" and "l" so the longer modifier
    // wins. "%%" also matches, so an escaped percent counts as well. Example: "at most %d
    // (%5.2f%%)" gives "%d", "%5.2f", "%%".
    static const std::regex re(
        R"(%[-+ #0]*(\*|[0-9]+)?(\.(\*|[0-9]+))?(hh|h|ll|l|L|z|j|t)?[diouxXeEfFgGaAcspn%])");
    return all_matches(s, re);
}

// Question-button prefixes: result numbers "#0" and frame colours "#c0x...".
std::vector<std::string> button_prefixes(const std::string& s) {
    // Example: "#0 #c0xff000000 Quit|#2 Save" gives "#0", "#c0xff000000", "#2"; a "#" not followed
    // by digits or "c0x" is not matched.
    static const std::regex re(R"(#c0x[0-9a-fA-F]+|#[0-9]+)");
    return all_matches(s, re);
}

// Toolkit symbols ("@->", "@2<-") and the escaped "@@".
std::vector<std::string> at_symbols(const std::string& s) {
    // "@@" comes first so an escaped pair is one match instead of two separate "@" matches. A
    // symbol runs up to whitespace, "|", ";" or the next "@": "@->|Show" gives "@->".
    static const std::regex re(R"(@@|@[^\s|;@]*)");
    return all_matches(s, re);
}

// File-chooser filter patterns: what follows each "\t" up to the line end.
std::vector<std::string> tab_patterns(const std::string& s) {
    // Each pattern runs from after a tab to the next newline. When no newline follows, find
    // returns npos, the length wraps to a huge value and substr clips it to the string end.
    // Example: "Palette\t*.vxp\nAll files\t*" gives "*.vxp" and "*".
    std::vector<std::string> out;
    for (size_t p = s.find('\t'); p != std::string::npos; p = s.find('\t', p + 1))
        out.push_back(s.substr(p + 1, s.find('\n', p) - p - 1));
    return out;
}

size_t count_of(const std::string& s, char c) {
    size_t n = 0;
    for (char x : s) n += x == c;
    return n;
}

// The lead byte decides how many continuation bytes follow; bytes 0x80 to 0xC1 and from 0xF5 up
// cannot start a character and give 4, which is rejected.
bool valid_utf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = s[i];
        const size_t more = c < 0x80                ? 0
                            : c >= 0xC2 && c < 0xE0 ? 1
                            : c >= 0xE0 && c < 0xF0 ? 2
                            : c >= 0xF0 && c < 0xF5 ? 3
                                                    : 4;
        // The sequence needs indexes up to i + more, so reaching the size already runs past the
        // end. Example: "\xC4\x8C" passes with 0 + 1 < 2, and a lone "\xC4" fails with 0 + 1 >= 1.
        if (more == 4 || (more > 0 && i + more >= s.size())) return false;
        for (size_t k = 1; k <= more; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += more + 1;
    }
    return true;
}

}  // namespace

TEST(LangTableData, HasBothLanguagesAndEveryRowOnce) {
    LangTable table;
    ASSERT_EQ(table.language_count(), 2);
    EXPECT_STREQ(table.names()[0], "English");
    EXPECT_STREQ(table.names()[1], "Česky");
    // The language names end with a null entry, which callers can use to find the end.
    EXPECT_EQ(table.names()[2], nullptr);

    auto rows = compiled_rows();
    // This exact count must change with every row that is added or removed.
    EXPECT_EQ(rows.size(), 167u);
    std::set<std::string> seen;
    // insert().second is false for a repeated key; a later duplicate would silently replace the
    // earlier row, as BuildsFromOtherTables shows.
    for (const auto& r : rows) EXPECT_TRUE(seen.insert(r.english).second) << "twice: " << r.english;
    // Every row has its Czech text, so none was dropped while building.
    EXPECT_EQ(table.row_count(), rows.size());
}

// The code that uses a row parses its placeholders, button numbers and colours,
// symbols, separators and filter patterns; a translation that changes any of
// them breaks formatting, answers or file choosers in Czech only.
TEST(LangTableData, CzechKeepsTheStructureOfEveryRow) {
    for (const auto& r : compiled_rows()) {
        SCOPED_TRACE(r.english);
        // Each check below is traced with the English key, so a failure names the row.
        EXPECT_FALSE(r.czech.empty());
        EXPECT_TRUE(valid_utf8(r.english));
        EXPECT_TRUE(valid_utf8(r.czech));
        EXPECT_EQ(placeholders(r.czech), placeholders(r.english));
        EXPECT_EQ(button_prefixes(r.czech), button_prefixes(r.english));
        EXPECT_EQ(at_symbols(r.czech), at_symbols(r.english));
        // Only the number of "|" is compared, because the text between the separators is
        // translated.
        EXPECT_EQ(count_of(r.czech, '|'), count_of(r.english, '|'));
        EXPECT_EQ(tab_patterns(r.czech), tab_patterns(r.english));
        EXPECT_EQ(count_of(r.czech, '\t'), count_of(r.english, '\t'));
        // Help tables separate several keys of one cell with ";".
        if (r.english.find('|') != std::string::npos && r.english.find('@') != std::string::npos) {
            EXPECT_EQ(count_of(r.czech, ';'), count_of(r.english, ';'));
        }
        // Only a trailing newline and the leading and trailing blanks are compared, not the words
        // between them.
        EXPECT_EQ(r.czech.back() == '\n', r.english.back() == '\n');
        EXPECT_EQ(r.czech.front() == ' ', r.english.front() == ' ');
        EXPECT_EQ(r.czech.back() == ' ', r.english.back() == ' ');
    }
}

TEST(LangTableData, FixedCzechRows) {
    const struct {
        const char* english;
        const char* czech;
    } cases[] = {
        {"On Top", "Nahoře"},
        {"Spaces", "Mezery"},
        {"Show\nNext", "Další\nTitulek"},
        {"CANCEL|OK", "ZRUŠIT|OK"},
        {"#0 #c0xff000000 Quit and lose changes|#2 #c0x0000ff00 Save subtitles|#1 #c0x0000ff00 "
         "Do nothing",
         "#0 #c0xff000000 Ukončit a změny zahodit|#2 #c0x0000ff00 Uložit titulky|#1 #c0x0000ff00 "
         "Zpátky"},
        {"Choose at most %d subtitle files to load.",
         "Vyberte titulkové soubory k nahrání (maximálně %d)."},
        {"Lumora Color Config\t*.vxp\nAll files\t*", "Paleta barev\t*.vxp\nAll files\t*"},
        {"unsaved_subtitles.txt", "neuložené_titulky.txt"},
        {"#@@*+-", "@@*+-"},
    };
    LangTable table;
    table.set_current(1);
    // Index 1 selects the Czech column. The last case drops the English "#" yet passes the
    // structure test, because "#@" has no digits for button_prefixes and both texts give "@@" to
    // at_symbols.
    for (const auto& c : cases) EXPECT_STREQ(table.translate(c.english), c.czech) << c.english;
}

TEST(LangTableData, LongTextsAreRowsAndFormatInBothLanguages) {
    LangTable table;
    for (int lang : {0, 1}) {
        SCOPED_TRACE(lang);
        table.set_current(lang);
        for (const char* key : {KEYBOARD_HELP_TEXT, ABOUT_TEMPLATE, WELCOME_TEMPLATE})
            EXPECT_EQ(lang == 0, table.translate(key) == key);

        char buf[4096];
        // The template takes three ints; the text formatted with 4, 5 and 2022 must show "4.5" and
        // the year in both languages, so the Czech template kept its conversions in the same
        // order.
        std::snprintf(buf, sizeof buf, table.translate(ABOUT_TEMPLATE), 4, 5, 2022);
        EXPECT_NE(std::strstr(buf, "Lumora 4.5"), nullptr) << buf;
        EXPECT_NE(std::strstr(buf, "2022"), nullptr) << buf;
        std::snprintf(buf, sizeof buf, table.translate(WELCOME_TEMPLATE), 4, 5);
        EXPECT_EQ(std::strncmp(buf, "LUMORA 4.5\n", 11), 0) << buf;

        // Key and description cells come in pairs.
        EXPECT_EQ(count_of(table.translate(KEYBOARD_HELP_TEXT), '|') % 2, 1u);
    }
    // rfind with start 0 can only match at position 0, so this checks that the key text starts
    // with that row.
    EXPECT_EQ(std::string(KEYBOARD_HELP_TEXT).rfind("@->|Show next subtitle|Space|", 0), 0u);
}

TEST(LangTable, TranslateFollowsTheCurrentLanguage) {
    const char* const unknown = "Not a row";
    const char* const trailing_blank = "Spaces ";
    // The unmatched inputs are a trailing blank, a different letter case, an empty string, a null
    // pointer, and the out-of-range languages 2 and -1; each of them must come back unchanged.
    const struct {
        int language;
        const char* in;
        const char* out;  // null: the argument itself comes back
    } cases[] = {
        {0, "Spaces", nullptr},  {0, unknown, nullptr},        {0, "Quit", nullptr},
        {1, "Spaces", "Mezery"}, {1, trailing_blank, nullptr}, {1, unknown, nullptr},
        {1, "", nullptr},        {1, "Quit", "Konec"},         {1, "quit", nullptr},
        {2, "Spaces", nullptr},  {-1, "Spaces", nullptr},      {1, nullptr, nullptr},
    };
    LangTable table;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.language << " " << (c.in ? c.in : "(null)"));
        table.set_current(c.language);
        const char* got = table.translate(c.in);
        if (c.out) {
            EXPECT_STREQ(got, c.out);
        } else {
            // EXPECT_EQ compares pointers here, so the exact argument address must return, not an
            // equal copy.
            EXPECT_EQ(got, c.in);
        }
    }
}

TEST(LangTable, TranslationPointsIntoTheCompiledRows) {
    LangTable table;
    table.set_current(1);
    std::string key = "Connecting...";  // a copy: lookup is by content, not address
    const char* first = table.translate(key.c_str());
    // Overwriting the caller's buffer after the lookup must not change the result, so translate
    // never points into the argument.
    key.assign("overwritten");
    EXPECT_STREQ(first, "Připojuji...");
    // A second lookup with another literal gives the same pointer, so the result lives in the
    // table's own storage.
    EXPECT_EQ(table.translate("Connecting..."), first);
}

TEST(LangTable, LanguageIndexByExactName) {
    const struct {
        const char* name;
        int index;
    } cases[] = {{"Česky", 1},  {"English", 0}, {"Czech", 0}, {"česky", 0},
                 {"Česky ", 0}, {"", 0},        {nullptr, 0}};
    LangTable table;
    for (const auto& c : cases)
        EXPECT_EQ(table.language_index(c.name), c.index) << (c.name ? c.name : "(null)");
}

TEST(LangTable, BuildsFromOtherTables) {
    static const char* const two[] = {"English", "Other", nullptr};
    static const char* const rows[] = {
        "a",     "A",      //
        "b",     nullptr,  // incomplete: skipped, the next row still counts
        "c",     "C",      //
        "a",     "A2",     // a later row replaces an earlier one
        nullptr, nullptr};
    LangTable table(two, rows);
    EXPECT_EQ(table.language_count(), 2);
    // Two rows are counted: "b" is dropped for its null translation, and "a" is counted once.
    EXPECT_EQ(table.row_count(), 2u);
    table.set_current(1);
    EXPECT_STREQ(table.translate("a"), "A2");
    EXPECT_STREQ(table.translate("b"), "b");
    EXPECT_STREQ(table.translate("c"), "C");

    static const char* const only_english[] = {"English", nullptr};
    static const char* const one_column[] = {"a", "b", nullptr};
    LangTable empty(only_english, one_column);
    // With only one name column, the table reports no languages and no rows.
    EXPECT_EQ(empty.language_count(), 0);
    EXPECT_EQ(empty.row_count(), 0u);
    empty.set_current(1);
    // Selecting a language the table lacks leaves index 0.
    EXPECT_EQ(empty.current(), 0);
    EXPECT_STREQ(empty.translate("a"), "a");

    // Null arrays give an empty table whose translate returns its argument.
    LangTable none(nullptr, nullptr);
    EXPECT_EQ(none.language_count(), 0);
    EXPECT_STREQ(none.translate("a"), "a");
}

TEST(LocaleName, ChoiceAndFallbacks) {
    const struct {
        const char* installed;
        const char* lc_all;
        const char* lc_messages;
        const char* lang;
        const char* expected;
    } cases[] = {
        {"cs_CZ.UTF-8", "en_US.UTF-8", nullptr, nullptr, "cs_CZ.UTF-8"},
        {"C", nullptr, nullptr, "cs_CZ.UTF-8", "C"},
        {nullptr, "cs_CZ.UTF-8", "en_GB", "de_DE", "cs_CZ.UTF-8"},
        {nullptr, "", "cs_CZ", "de_DE", "cs_CZ"},
        {nullptr, nullptr, "", "Czech_Czechia.1250", "Czech_Czechia.1250"},
        {nullptr, "", "", "", ""},
        {nullptr, nullptr, nullptr, nullptr, ""},
    };
    // An installed name wins even when it is "C". Otherwise LC_ALL, LC_MESSAGES and LANG are tried
    // in that order, empty values are skipped, and all empty or null give "".
    for (const auto& c : cases)
        EXPECT_EQ(choose_locale_name(c.installed, c.lc_all, c.lc_messages, c.lang), c.expected)
            << c.expected;
}

TEST(LocaleName, CzechLocalesGiveTheCzechDefault) {
    const struct {
        const char* name;
        bool czech;
    } cases[] = {
        {"cs_CZ.UTF-8", true}, {"cs", true},     {"Czech_Czechia.1250", true},
        {"Czech", true},       {"C", false},     {"c", false},
        {"Czec", false},       {"czech", false}, {"en_US.UTF-8", false},
        {"", false},           {"sk_SK", false}, {"POSIX", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(locale_is_czech(c.name), c.czech) << c.name;
        // Matching is case-sensitive and needs the whole prefix: "cs" and "Czech" match, but
        // "czech", "Czec" and "c" do not.
        EXPECT_EQ(default_language_for_locale(c.name), c.czech ? "Česky" : "") << c.name;
        // The default names a language of the table, or none.
        LangTable table;
        // "" is no table name, so a locale that is not Czech falls back to index 0.
        EXPECT_EQ(table.language_index(default_language_for_locale(c.name).c_str()),
                  c.czech ? 1 : 0);
    }
    // The fake is read through the base interface, which checks that it overrides
    // user_locale_name.
    FakeLocaleName fake("cs_CZ.UTF-8");
    const LocaleName& source = fake;
    EXPECT_EQ(source.user_locale_name(), "cs_CZ.UTF-8");
}

namespace {

// Sets the locale variables for one test and puts the old values back.
class LocaleEnv {
public:
    // Keeps nullopt for an unset variable and "" for an empty one, so the destructor can tell the
    // two apart.
    LocaleEnv() {
        for (const char* n : kNames) {
            const char* v = std::getenv(n);
            saved_.push_back(v ? std::optional<std::string>(v) : std::nullopt);
        }
    }
    // Variables that were unset before are unset again rather than left empty.
    ~LocaleEnv() {
        for (size_t i = 0; i < saved_.size(); ++i)
            set(kNames[i], saved_[i] ? saved_[i]->c_str() : nullptr);
    }
    // A null value removes the variable, which also lets a case leave one unset.
    static void set(const char* name, const char* value) {
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }

private:
    // The order matches the entries of saved_, pairing each saved value with its name.
    static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::optional<std::string>> saved_;
};

}  // namespace

TEST(LocaleName, SystemNameFromTheEnvironment) {
    const struct {
        const char* lc_all;
        const char* lc_messages;
        const char* lang;
        const char* expected;
    } cases[] = {
        // Installed everywhere.
        {"C", nullptr, "cs_CZ.UTF-8", "C"},
        {nullptr, nullptr, "C.UTF-8", "C.UTF-8"},
        // Not installed: the variables decide, in their order.
        {"Czech_Nowhere.UTF-8", "en_NOWHERE", nullptr, "Czech_Nowhere.UTF-8"},
        {nullptr, "cs_NOWHERE.UTF-8", "en_NOWHERE", "cs_NOWHERE.UTF-8"},
    };
    // Declared before any change, so its destructor restores the variables after every case.
    LocaleEnv env;
    // Copied into a std::string because later setlocale calls may overwrite the returned buffer.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    SystemLocaleName system;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        LocaleEnv::set("LC_ALL", c.lc_all);
        LocaleEnv::set("LC_MESSAGES", c.lc_messages);
        LocaleEnv::set("LANG", c.lang);
        // When the named locale is not installed, the first set variable is returned as written,
        // even if a later one would name a working locale.
        EXPECT_EQ(system.user_locale_name(), c.expected);
        // Asking must not switch the program to the user's locale.
        EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before);
    }
}
