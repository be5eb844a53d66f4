// The one modal question window: a message and a row of answer buttons, shown inside the main
// window while the rest of the interface is inactive. The buttons are named by a short
// button list: items separated by "|", each item optionally starting with "#N" (its
// result number) and "#cN" (its frame colour) prefixes. GUI thread only.
#pragma once

#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>

#include <string>
#include <vector>

#include "operator/panels/control_panel.h"

class LangTable;

// One answer as the button list names it.
struct AskItem {
    int result = 0;               // the item's "#" number, else its 0-based position
    Fl_Color color = 0xFFFFFFFF;  // "#c" colour; 0xFFFFFFFF keeps the style's colour
    std::string label;
};

constexpr Fl_Color ASK_KEEP_COLOR = 0xFFFFFFFF;

// Splits a button list into its items (a null text gives none).
std::vector<AskItem> parse_ask_spec(const char* spec);

class AskButton : public Fl_Button {
public:
    // A button with a copy of the label that answers `result`.
    AskButton(int x, int y, int w, int h, const char* label, int result);
    // A new button with the same rectangle, label and result number.
    AskButton(const AskButton& other);
    AskButton& operator=(const AskButton&) = delete;
    int result_number() const;
};

class AskDialog : public ControlPanel {
public:
    std::vector<AskButton*> buttons;  // children of the dialog, in item order
    Fl_Button* message;               // the message, shown as a button's label
    int result = -1;                  // the pressed button's number; -1 until one is pressed

    // spec null: the translation of "CANCEL|OK" (lang may be null: English).
    AskDialog(Skin* skin, const LangTable* lang, const char* message_text, const char* spec);

private:
    void lay_out();
};

class AskWindow : public Fl_Window {
public:
    AskDialog* dialog;  // child of the window
    int offset_x = 50;
    int offset_y;
    Fl_Widget* anchor;  // placed against this widget; null: stays where it is

    AskWindow(Skin* skin, const LangTable* lang, Fl_Widget* anchor, int offset_y, const char* title,
              const char* message, const char* spec);

    // Places, shows and waits (running the event loop) until a button hides the window.
    // Returns the pressed button's number (-1 when none was).
    int ask();
    // Where ask() puts the window for the anchor's current rectangle.
    void place();

    // The controller's whole question: builds the window against `anchor` (50 px above its
    // bottom edge when on_top, 50 below otherwise), inside `main_window` when that is shown
    // (else as a window of its own), deactivates `root` while it waits, deletes the window
    // and activates `root` again. Returns the answer.
    static int run(Skin* skin, const LangTable* lang, Fl_Window* main_window, Fl_Widget* anchor,
                   bool on_top, Fl_Widget* root, const char* title, const char* message,
                   const char* spec);
};
