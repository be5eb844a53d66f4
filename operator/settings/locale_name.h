// The name of the user's locale, which picks the default user-interface language.
#pragma once

#include <string>

class LocaleName {
public:
    virtual ~LocaleName() = default;
    // The user's default locale name, such as "cs_CZ.UTF-8"; empty when none is set.
    virtual std::string user_locale_name() const = 0;
};

// Asks the C library and the environment. Leaves the program's own locale as it
// found it, so number formatting in files never follows the user's locale.
class SystemLocaleName final : public LocaleName {
public:
    std::string user_locale_name() const override;
};

// A fixed name, for tests.
class FakeLocaleName final : public LocaleName {
public:
    explicit FakeLocaleName(std::string locale) : name(std::move(locale)) {}
    std::string user_locale_name() const override { return name; }
    std::string name;
};

// The locale name from what setlocale(LC_ALL, "") gave (null when that locale
// is not installed) and the values of LC_ALL, LC_MESSAGES and LANG (null when
// unset): the installed locale's name, else the first non-empty variable.
std::string choose_locale_name(const char* installed, const char* lc_all, const char* lc_messages,
                               const char* lang);

// True for a locale name that begins with "cs" or "Czech".
bool locale_is_czech(const std::string& name);

// The "language" setting a locale implies when none is stored: "Česky" for a
// Czech locale, otherwise empty (English).
std::string default_language_for_locale(const std::string& name);
