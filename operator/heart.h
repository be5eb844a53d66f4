// The one application controller. It owns the settings, the language table and the current
// document; the parts of the program that it will drive (styles, windows, players, network)
// join it as they are built.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "model/paint.h"
#include "operator/heart_hooks.h"

class LangTable;
class LocaleName;
class Prefs;
class PanelHooks;
class SubList;
class TotalPanel;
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

    // What is shown: a subtitle of the document (index), free text (-1) or nothing (any other
    // index). True when a subtitle was shown. With send, the network is told.
    bool show_subtitle(int index, const char* text, bool send);
    // The operator's "next": shows the subtitle at the cursor, or only blanks when the
    // "Spaces" option asks for a blank between subtitles. Returns the cursor afterwards.
    int show_next();
    // Hides what is shown, or shows the last shown subtitle again.
    void toggle_hide();
    // Browses by one (|step| <= 1) or by five; hides without telling the network.
    int move_cursor(int step);
    // Puts the cursor at index (0..count); false, changing nothing, outside that range.
    bool set_cursor(int index, bool hide);
    // Shows subtitle index and puts the cursor behind it; index -2 blanks.
    bool show_and_advance(int index, bool send);
    // Shows what another operator showed; never sends.
    void show_at(int index, const char* text);
    void set_list_cursor(int index);
    // Moves the idle player and recorder to subtitle index.
    void seek_players(int index);
    // Toggles the mark of the shown (or just hidden) subtitle: the new mark, or -1.
    int toggle_mark_displayed();
    int toggle_mark(int index);
    // Moves the cursor to the next or previous subtitle holding the needle ("(*)": marked).
    void search(const char* needle, bool forward);
    void show_splash();
    // Gives the billboard its text and runs (null: none) and remembers them for a new window.
    void set_billboard_text(const char* text, const PaintList* runs);
    // Resets the show state for a new document or a rebuilt user interface.
    void on_document_changed();

    // Documents and editing.
    void clicked_open();
    void open_files(const std::vector<std::string>& paths);
    void save_subtitles();
    void set_load_path(const char* path);
    void load_network_subtitles(const std::string& text, const std::string& name);
    // Deletes the current document and takes doc (null: a new empty one).
    void replace_document(SubtitleDoc* doc);
    void edit_subtitle(int index);
    void clicked_edit_use();
    void recolor_subtitles(SubList& list);
    void reset_candy_colors();
    // The candy panel's "Load" and "Save": the eight candy colours from or into a palette file.
    void load_or_save_candy_colors(bool save);
    // Picks the palette file (true with a path); null uses the toolkit's native chooser.
    std::function<bool(bool save, const std::string& start_dir, std::string& path)> palette_chooser;
    // Optional panels: mode 0 hides, 1 shows, 2 toggles.
    void toggle_candy_panel(int mode);
    void toggle_font_panel(int mode);
    void toggle_options_panel(int mode);
    void toggle_recorder_panel(int mode);
    void toggle_billboard_panel(int mode);

    // The one modal question: the pressed button's result number, -1 without an answer. The
    // texts are shown as given (callers translate them).
    int ask(const char* title, const char* message, const char* spec);
    // Replaces the question window (null restores it), e.g. for a scripted operator.
    std::function<int(const char* title, const char* message, const char* spec)> asker;

    // The key handler of the main window: 1 when the key was used. Looks only at key-down
    // and shortcut events.
    int handle_key(int event);
    // The same decision given what is typed, the event's key and which keys are held.
    int handle_key_state(int event, const char* typed, int event_key, bool (*held)(int key));
    bool player_idle() const;
    bool click_panel_visible() const;
    bool player_panel_ready() const;

    // Makes root the current root panel (null: none): its keys reach handle_key, its title
    // display shows what is shown and its title clicks mark or edit; then the show state is
    // reset for the document (rebuild keeps it).
    void attach_root_panel(TotalPanel* root);
    TotalPanel* root_panel;  // not owned

    // Parts of the program not owned here; never null (a do-nothing default).
    void set_hooks(HeartHooks* hooks);
    HeartHooks* hooks() const { return hooks_; }

    SubtitleDoc* doc;  // never null
    Prefs* prefs;
    std::string about_text;
    std::string splash_text;
    bool rebuild;  // the user interface must be built again for another language
    LangTable* lang;

    int shown;       // -2 nothing, -1 free text, 0 or more a subtitle's index
    int last_shown;  // shown before the latest showing (only -1 or a subtitle's index)
    PaintList billboard_runs;
    std::string billboard_text;
    int cursor;          // the subtitle "next" shows; -1 for an empty document; may equal the count
    bool blank_pending;  // the next "next" only blanks (with the "Spaces" option)
    int edit_index;      // the subtitle open in the edit panel, -1 for none

    // Cleared when the command line was refused: such a run leaves the settings file alone.
    bool write_settings_at_exit;

private:
    int count() const;
    void blank(bool send);
    bool toggle_panel(HeartHooks::Panel panel, int mode);
    HeartHooks default_hooks_;
    PanelHooks* panel_hooks_;
    HeartHooks* hooks_;
};

// Positions of the extension's dot and of the file name in path; npos when absent.
void find_extension(std::string::size_type& dot, std::string::size_type& name,
                    const std::string& path);
// Deletes every document of the vector.
void delete_documents(std::vector<SubtitleDoc*>& docs);

// The one controller, set as soon as it is built and cleared when it is deleted.
extern Heart* heart;
