#include "operator/settings/locale_name.h"

#include <clocale>
#include <cstdlib>

std::string choose_locale_name(const char* installed, const char* lc_all, const char* lc_messages,
                               const char* lang) {
    if (installed) return installed;
    for (const char* v : {lc_all, lc_messages, lang})
        if (v && *v) return v;
    return std::string();
}

std::string SystemLocaleName::user_locale_name() const {
    // setlocale changes the whole program's locale; keep the current one to put back.
    const char* current = std::setlocale(LC_ALL, nullptr);
    const std::string saved = current ? current : "C";
    std::string installed;
    bool ok = false;
    if (std::setlocale(LC_ALL, "")) {
        // When the categories differ, LC_ALL gives a composite list; the language
        // of messages is the one that matters here.
        const char* messages = std::setlocale(LC_MESSAGES, nullptr);
        if (messages) {
            installed = messages;
            ok = true;
        }
    }
    std::setlocale(LC_ALL, saved.c_str());
    return choose_locale_name(ok ? installed.c_str() : nullptr, std::getenv("LC_ALL"),
                              std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

bool locale_is_czech(const std::string& name) {
    return name.compare(0, 2, "cs") == 0 || name.compare(0, 5, "Czech") == 0;
}

std::string default_language_for_locale(const std::string& name) {
    return locale_is_czech(name) ? "Česky" : "";
}
