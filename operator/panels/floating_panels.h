// The keyboard-help and About windows of one main window: each button press opens its window
// when none is open and closes it when it is. A window hidden through its "Ok" or its close
// button counts as closed, so the next press opens it again. GUI thread only.
#pragma once

#include <functional>
#include <string>

class Fl_Widget;
class Fl_Window;
class LangTable;
class PanelWindow;
class Skin;

class FloatingPanels {
public:
    // Windows go inside main, centred on the anchor that anchor() names when they open; keys
    // they do not use go to keys first. lang null: the English texts.
    FloatingPanels(Fl_Window* main, Skin* skin, const LangTable* lang,
                   std::function<Fl_Widget*()> anchor, std::function<int(int event)> keys,
                   std::string about_html);
    // Deletes the windows (before the main window goes).
    ~FloatingPanels();
    FloatingPanels(const FloatingPanels&) = delete;
    FloatingPanels& operator=(const FloatingPanels&) = delete;

    void toggle_help();
    void toggle_about();
    // The help window placed again on its anchor (the list moved).
    void place_help();
    // Both windows deleted, open or not: the main window changed its size under them.
    void close_all();

    PanelWindow* help = nullptr;
    PanelWindow* about = nullptr;

private:
    const char* tr(const char* english) const;
    // true: it was open and is closed now; false: there was nothing open (a hidden one is gone).
    bool close(PanelWindow*& w);
    void open(PanelWindow*& w, PanelWindow* made);
    Fl_Window* main_;
    Skin* skin_;
    const LangTable* lang_;
    std::function<Fl_Widget*()> anchor_;
    std::function<int(int)> keys_;
    std::string about_html_;
};
