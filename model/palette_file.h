// Colour-palette files: the eight candy colours saved to, and loaded from, a file the
// operator picks. The file is a toolkit preferences file with entries "color_0".."color_7".
#pragma once

#include <FL/Enumerations.H>

#include <string>

#include "model/candy_palette.h"
#include "model/error_code.h"

class Fl_Preferences;

// Appends "#rrggbb"; an indexed colour (below 256) is first resolved through the toolkit's
// colour map.
void color_to_hex_text(std::string& out, Fl_Color color);

// "#rrggbb" (as strtol reads base 16 after the "#") to 0xRRGGBB00. White when the text does
// not start with "#", when no number follows, when it is negative or above 0xFFFFFF.
Fl_Color parse_hex_color(const char* text);

class CandyColorFile {
public:
    // slots: the settings' eight candy colours (not owned). The file at path is read when it
    // exists, otherwise it starts empty in memory.
    CandyColorFile(Fl_Color* slots, const char* path);
    // Writes the file when an entry changed.
    ~CandyColorFile();
    CandyColorFile(const CandyColorFile&) = delete;
    CandyColorFile& operator=(const CandyColorFile&) = delete;

    // "color_" and the slot's digit; out holds at least 8 bytes.
    static void key_name(int slot, char* out);

    // False for a slot of 8 or more, or when the file has no entry for it (the slot keeps
    // its colour); otherwise the slot gets the entry's colour (white when malformed).
    bool load_color(unsigned slot);
    // Writes the slot's colour as "#rrggbb"; a slot of 8 or more writes nothing.
    void save_color(unsigned slot);

    // Writes the file now when it changed. Then reads it back and compares every entry, so
    // that a file that could not be written is found out: ERR_FILE_WRITE in that case.
    ErrorCode flush_checked();

private:
    Fl_Color* slots_;
    Fl_Preferences* file_;
    std::string path_;
};

// The controller's load and save actions. Load returns the number of slots found (0..8), or
// minus ERR_FILE_OPEN when the file cannot be read; save returns ERR_OK or ERR_FILE_WRITE.
// Every failure writes "Failed to load or save color config!\n" to the diagnostic log.
int load_palette_file(Fl_Color* slots, const char* path);
ErrorCode save_palette_file(const Fl_Color* slots, const char* path);
