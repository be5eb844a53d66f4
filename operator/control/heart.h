// The one application controller. It owns the settings, the language table and the current
// document; the parts of the program that it will drive (styles, windows, players, network)
// join it as they are built.
#pragma once

#include <string>
#include <vector>

#include "model/paint.h"
#include "operator/control/billboard_part.h"
#include "operator/control/chooser_part.h"
#include "operator/control/dash_part.h"
#include "operator/control/edit_part.h"
#include "operator/control/list_part.h"
#include "operator/control/network_part.h"
#include "operator/control/part_slot.h"
#include "operator/control/player_part.h"
#include "operator/control/question_part.h"
#include "operator/control/recorder_part.h"
#include "operator/control/screen_saver.h"
#include "operator/control/title_part.h"
#include "operator/control/window_part.h"

class LangTable;
class LocaleName;
class NetLink;
class Screens;
class Prefs;
class SubList;
class SubtitleDoc;

class Heart {
public:
    // Loads the settings, builds the language table and picks the stored language, prepares
    // the About and welcome texts and an empty document. locale: the user's locale; screens:
    // where windows go (null for either: the system's; screens must outlive the controller).
    explicit Heart(const LocaleName* locale = nullptr, Screens* screens = nullptr);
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
    // Resets the show state for a new document; a rebuilt user interface keeps it and shows it
    // again on the new title.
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
    // The candy colours of the settings changed: the list view and the title follow.
    void candy_colors_changed();
    // The candy panel's "Load" and "Save": the eight candy colours from or into a palette file.
    void load_or_save_candy_colors(bool save);
    // Optional panels of the row.
    void toggle_candy_panel(Toggle mode);
    void toggle_font_panel(Toggle mode);
    void toggle_options_panel(Toggle mode);
    void toggle_recorder_panel(Toggle mode);
    void toggle_billboard_panel(Toggle mode);
    // The network panel; "net-panel-visible" follows, so the next start shows it as left.
    void toggle_net_panel(Toggle mode);
    // The clicking panel (the player panel's manual controls).
    void toggle_click_panel(Toggle mode);
    // The clicking panel is usable only while the timed player is idle.
    void set_click_panel_active(bool on);
    // The save chooser (the recorder's save), pre-set with the suggested name: false when
    // cancelled.
    bool choose_save_path(const std::string& suggested, std::string& path);
    // Shows the controls that the permission bits and the list's timing allow.
    void update_controls(bool redraw);
    // The row of control panels laid out again (with redraw: drawn).
    void relayout_dash(bool redraw);

    // The one modal question: the pressed button's result number, -1 without an answer. The
    // texts are shown as given (callers translate them).
    int ask(const char* title, const char* message, const char* spec);

    // Windows, screens and the billboard.
    // Chooses the billboard's screen next to the main window and fits its rectangle there.
    void fix_billboard_prefs();
    // Takes the main window out of full screen when it shares the billboard's screen.
    bool leave_fullscreen_for_billboard();
    // Copies the billboard window's state into the settings ("bb-visible" 0 without one).
    void store_billboard_geometry();
    // Opens or closes the billboard window after the current event; with sync_check the
    // billboard panel's "Projector" check follows.
    void set_billboard_shown(bool show, bool sync_check);
    // Creates the billboard window now, or hides and deletes it.
    void show_billboard(bool show);
    // 0: billboard and main window are on different screens; -1: they share the only
    // screen; 1: the billboard was moved to a neighbour screen.
    int move_billboard_to_other_screen();
    void set_fullscreen(bool on);
    // The billboard panel's checks: "Projector", "Fullscreen" (false: the check must be
    // unchecked again) and "On Top".
    void projector_checked(bool on);
    bool billboard_fullscreen_checked(bool on);
    void billboard_on_top_checked(bool on);
    // The main window's Escape: closes a billboard window on the main window's screen.
    void escape_pressed();
    // The quit question; only its "Quit" answers end the program.
    void ask_quit();
    void set_language(int index);
    // Keeps the screen saver and sleep away (on) or puts back what was there (off).
    bool inhibit_screensaver(bool on);
    // The title colour: the setting, then the title display and the list view.
    void set_title_font_color(unsigned color);
    void refresh_billboard_title();
    // The main title's font, size or border changed: laid out and drawn again.
    void refresh_title();
    // The billboard window was resized: its title is now height pixels high.
    void billboard_title_resized(int height);
    Screens& screens() { return *screens_; }

    // The key handler of the main window: 1 when the key was used. Looks only at key-down
    // and shortcut events.
    int handle_key(int event);
    // The same decision given what is typed, the event's key and which keys are held.
    int handle_key_state(int event, const char* typed, int event_key, bool (*held)(int key));
    bool player_idle() const;
    bool click_panel_visible() const;
    bool player_panel_ready() const;

    // The parts the controller drives, each set by the part that serves it (null: a
    // do-nothing default). Not owned. A rebuilt main window sets again only what it rebuilt.
    void set_title_part(TitlePart* part) { title_.set(part); }
    void set_billboard_part(BillboardPart* part) { billboard_.set(part); }
    void set_list_part(ListPart* part) { list_.set(part); }
    void set_player_part(PlayerPart* part) { player_.set(part); }
    void set_recorder_part(RecorderPart* part) { recorder_.set(part); }
    void set_network_part(NetworkPart* part) { network_.set(part); }
    void set_chooser_part(ChooserPart* part) { chooser_.set(part); }
    void set_edit_part(EditPart* part) { edit_.set(part); }
    void set_dash_part(DashPart* part) { dash_.set(part); }
    void set_question_part(QuestionPart* part) { question_.set(part); }
    void set_window_part(WindowPart* part) { window_.set(part); }
    void set_screen_saver(ScreenSaver* part) { screen_saver_.set(part); }
    // A part that goes away takes itself out (the default comes back unless another part
    // has taken its place).
    void leave(const TitlePart* part) { title_.clear_if(part); }
    void leave(const BillboardPart* part) { billboard_.clear_if(part); }
    void leave(const ListPart* part) { list_.clear_if(part); }
    void leave(const PlayerPart* part) { player_.clear_if(part); }
    void leave(const RecorderPart* part) { recorder_.clear_if(part); }
    void leave(const NetworkPart* part) { network_.clear_if(part); }
    void leave(const ChooserPart* part) { chooser_.clear_if(part); }
    void leave(const EditPart* part) { edit_.clear_if(part); }
    void leave(const DashPart* part) { dash_.clear_if(part); }
    void leave(const QuestionPart* part) { question_.clear_if(part); }
    void leave(const WindowPart* part) { window_.clear_if(part); }
    void leave(const ScreenSaver* part) { screen_saver_.clear_if(part); }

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
    int saved_screensaver;  // the user's screen-saver setting at start: -1 unknown, 0 off, 1 on

    // The files the command line names, opened once the first main window is up.
    std::vector<std::string> start_files;

    // Cleared when the command line was refused: such a run leaves the settings file alone.
    bool write_settings_at_exit;

    // The network controller with its toolkit outlets; owned, never null, deleted first.
    NetLink* net_link = nullptr;

private:
    int count() const;
    void blank(bool send);
    bool toggle_panel(DashSlot slot, Toggle mode);
    PartSlot<TitlePart> title_;
    PartSlot<BillboardPart> billboard_;
    PartSlot<ListPart> list_;
    PartSlot<PlayerPart> player_;
    PartSlot<RecorderPart> recorder_;
    PartSlot<NetworkPart> network_;
    PartSlot<ChooserPart> chooser_;
    PartSlot<EditPart> edit_;
    PartSlot<DashPart> dash_;
    PartSlot<QuestionPart> question_;
    PartSlot<WindowPart> window_;
    PartSlot<ScreenSaver> screen_saver_;
    Screens* screens_;  // not owned
    int main_screen();
    // The height of the title the font panel's border is measured against (0: not known).
    int font_reference_height(bool billboard);
    int billboard_screen();
};

// Positions of the extension's dot and of the file name in path; npos when absent.
void find_extension(std::string::size_type& dot, std::string::size_type& name,
                    const std::string& path);
// Deletes every document of the vector.
void delete_documents(std::vector<SubtitleDoc*>& docs);

// The one controller, set as soon as it is built and cleared when it is deleted.
extern Heart* heart;
