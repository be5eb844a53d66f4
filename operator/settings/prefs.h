// The operator program's settings: one record, loaded from the toolkit's per-user preferences
// store (vendor "Brimwell", application "Lumoquill") when the controller is built and written
// back when it is destroyed. Other code reads and changes the fields directly in between.
#pragma once

#include <FL/Enumerations.H>

#include <string>

#include "model/palette_file.h"

class Fl_Preferences;
class LocaleName;
class ProtectedStore;
class Screens;

class Prefs {
public:
    // The user's locale picks the default language. Null arguments mean the system's locale,
    // the system's screens and the password store beside the settings file.
    explicit Prefs(const LocaleName* locale = nullptr, Screens* screens = nullptr,
                   ProtectedStore* store = nullptr);
    // Deletes the store handle, which writes the settings file when it changed.
    ~Prefs();
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    // Every field to its default, the window geometry and the language included.
    void set_defaults();
    // Defaults, then every stored key, then the migrations; the number of keys found.
    int load();
    // Writes every key, in the order of the fields below (nothing reaches the file until the
    // record is destroyed).
    void save();

    // Replaces the network password of this run; it is stored sealed at exit. When it cannot
    // be sealed (the key file is damaged, a folder, unreadable) the user is told so on the
    // standard error stream at once, false is returned, and the settings file keeps the
    // password entry it had.
    bool set_password(const std::string& password);

    // Where the settings file lies, and the key file of the saved password beside it.
    std::string settings_path() const;
    std::string key_path() const;

    // Stored, in the order in which they are written.
    std::string load_path;
    int use_candy_colors;
    Fl_Color candy_colors[CANDY_SLOTS];  // "candy-color-1".."candy-color-8" are slots 0..7
    int with_spaces;
    double title_height;
    int title_font_size;
    Fl_Color title_font_color;
    int title_font;
    int title_border_size;
    int bb_title_font_size;
    Fl_Color bb_title_font_color;
    int bb_title_font;
    int bb_title_border_size;
    int list_font_size;
    Fl_Color list_font_color;
    Fl_Color list_font_comment_color;
    int ui_font_size;
    int main_window_x;
    int main_window_y;
    int main_window_width;
    int main_window_height;
    int on_top;
    int subtitle_numbers;
    int allow_blank_subs;
    std::string language;
    std::string net_default_server;
    std::string net_default_login;
    std::string net_default_pwd;  // in memory in the clear; sealed in the file
    std::string net_default_venue;
    int bb_visible;
    int bb_fullscreen;
    int bb_ontop;
    int bb_screen_num;
    int bb_window_x;
    int bb_window_y;
    int bb_window_width;
    int bb_window_height;
    int net_panel_visible;
    int bb_panel_visible;
    int version_major;
    int version_minor;

    // Of this run only, never stored.
    int protocol;
    int fullscreen;

private:
    template <class Visitor>
    void visit_stored(Visitor& v);

    std::string locale_name_;
    Screens* screens_;
    ProtectedStore* store_;
    bool own_store_;
    Fl_Preferences* prefs_;
    // A sealed password that could not be opened at load: written back unchanged unless a
    // new password was set, so that a key that is only out of reach for now loses nothing.
    std::string unopened_pwd_;
    // The password entry as the file held it at load, written back when a password cannot be
    // sealed; and whether the user has been told that.
    std::string stored_pwd_;
    bool pwd_problem_told_ = false;
};

// The main window's default geometry on the screen under the mouse pointer: at most 800 x 600
// and 90 % of the work area, centred in it.
void default_window_rect(int& w, int& h, int& x, int& y, Screens& screens);
void default_window_rect(int& w, int& h, int& x, int& y);

// Moves and shrinks the rectangle into the work area of the screen under the mouse pointer;
// true when nothing had to change.
bool fit_rect_to_work_area(int& x, int& y, int& w, int& h, Screens& screens);
bool fit_rect_to_work_area(int& x, int& y, int& w, int& h);
