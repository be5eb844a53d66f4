// The one application controller. It owns the settings, the language table and the current
// document; the parts of the program that it will drive (styles, windows, players, network)
// join it as they are built.
#pragma once

#include <string>

class LangTable;
class LocaleName;
class Prefs;
class SubtitleDoc;

class Heart {
public:
    // Loads the settings, builds the language table and picks the stored language, prepares
    // the About and welcome texts and an empty document. locale: the user's locale (null:
    // the system's).
    explicit Heart(const LocaleName* locale = nullptr);
    // Writes the settings file (unless the command line was refused) and frees everything.
    ~Heart();
    Heart(const Heart&) = delete;
    Heart& operator=(const Heart&) = delete;

    // Parses and applies the command line. False: the program ends now with exit_code (the
    // usage text, a batch conversion, a bad protocol version, a refused command line). True:
    // the user interface is to start (exit_code 0).
    bool apply_command_line(int argc, const char* const* argv, int& exit_code);

    SubtitleDoc* doc;  // never null
    Prefs* prefs;
    std::string about_text;
    std::string splash_text;
    bool rebuild;         // the user interface must be built again for another language
    LangTable* lang;

    // Cleared when the command line was refused: such a run leaves the settings file alone.
    bool write_settings_at_exit;
};

// The one controller, set as soon as it is built and cleared when it is deleted.
extern Heart* heart;
