// What a panel of the main window is built with: the styles, the settings, the language table
// and the narrow command interfaces through which panels reach the controller (null while
// nobody serves them; a panel then does nothing on its buttons). GUI thread only.
#pragma once

#include <FL/Enumerations.H>

#include <functional>

class AutoPlayer;
class LangTable;
class NetPanelOps;
class PlayerPanelOps;
class Prefs;
class Skin;
class SubRecorder;

// The clicking panel's buttons.
struct ClickCommands {
    std::function<void()> show_next;
    std::function<void()> browse_up;
    std::function<void()> browse_down;
    std::function<void()> clear_screen;
    std::function<void()> mark;
};

// The billboard panel's close button and checks.
struct BillboardCommands {
    std::function<void()> close_panel;
    std::function<void(bool on)> projector;
    // false: the check goes back to unchecked.
    std::function<bool(bool on)> fullscreen;
    std::function<void(bool on)> on_top;
};

// The information panel's buttons; a button without a command stays inactive.
struct InfoCommands {
    std::function<void()> keyboard_help;
    std::function<void()> about;
    std::function<void()> candy_panel;
};

// What the file panel's buttons ask of the controller.
struct FileCommands {
    std::function<void()> open;
    std::function<void()> save;
    std::function<void()> quit;
    std::function<void()> text_settings;
    std::function<void()> options;
    // Flips the network panel and stores its new visibility.
    std::function<void()> net;
    std::function<void()> projector;
    std::function<void()> recorder;
    // The row laid out again and drawn (after "+" / "-").
    std::function<void()> relayout_dash;
};

// What the search panel asks of the controller.
struct SearchCommands {
    std::function<void(const char* needle, bool forward)> search;
    // Shows the text as free text and sends it.
    std::function<void(const char* text)> show_text;
    // Puts the cursor at index and hides what is shown; false when the index is refused.
    std::function<bool(int index)> go_to;
};

// What the edit panel's buttons ask of the controller.
struct EditCommands {
    // Applies the edited text to the subtitle.
    std::function<void()> use;
    // Stops editing (the panel has emptied the editor already).
    std::function<void()> cancel;
};

// The colour panel's buttons.
struct CandyCommands {
    std::function<void()> reset;
    std::function<void()> load;
    std::function<void()> save;
    std::function<void()> close;
    // A candy colour was changed in the settings: the list view and the title follow.
    std::function<void(int slot, Fl_Color color)> color_changed;
    // The candy mode changed: the title and the list view restyled.
    std::function<void()> mode_changed;
};

// What the font panel and its two title bindings ask of the controller.
struct FontCommands {
    // "Test": the sample text shown as free text, not sent.
    std::function<void()> test;
    std::function<void()> close;
    // A chooser was shown or hidden: the row laid out again and drawn.
    std::function<void()> relayout_dash;
    // The main title's colour: the setting, its style, the list's mark.
    std::function<void(Fl_Color color)> title_color;
    // The main title's style or border changed: laid out and drawn again.
    std::function<void()> title_changed;
    // The billboard's title style or border changed: laid out and drawn again.
    std::function<void()> billboard_changed;
};

// The options panel's checks, its close button and the language switch.
struct OptionsCommands {
    // "on-top" changed: the root panel laid out again, the help window placed again.
    std::function<void()> on_top_changed;
    std::function<void(bool on)> fullscreen;
    std::function<void()> close;
    std::function<void(int language)> set_language;
};

struct PanelContext {
    Skin* skin = nullptr;             // may be null: nothing is styled
    Prefs* prefs = nullptr;           // never null for a built tree
    const LangTable* lang = nullptr;  // null: the English texts
    NetPanelOps* net = nullptr;       // the network controller; null: no network panel
    // After a button's action: the keys go back to the root panel.
    std::function<void()> focus_root;
    ClickCommands click;
    BillboardCommands billboard;
    InfoCommands info;
    FileCommands file;
    SearchCommands search;
    EditCommands edit;
    CandyCommands candy;
    FontCommands font;
    OptionsCommands options;
    // The timed player and what its panel asks of the controller; no player panel without a
    // player.
    AutoPlayer* player = nullptr;
    PlayerPanelOps* player_ops = nullptr;
    // The timing recorder and its panel's close button; no recorder panel without a recorder.
    SubRecorder* recorder = nullptr;
    std::function<void()> close_recorder;
};

// The text in the context's language.
const char* tr(const PanelContext& ctx, const char* english);
