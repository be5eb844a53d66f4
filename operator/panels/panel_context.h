// What a panel of the main window is built with: the styles, the settings, the language table
// and the narrow command interfaces through which panels reach the controller (null while
// nobody serves them; a panel then does nothing on its buttons). GUI thread only.
#pragma once

#include <functional>

class LangTable;
class NetPanelOps;
class Prefs;
class Skin;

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
};

// The text in the context's language.
const char* tr(const PanelContext& ctx, const char* english);
