// The main window: a double-buffered window holding the root panel, joined to the controller
// (its title display, its row of control panels, its question window and the window itself).
// Its callback takes Escape and the close request. GUI thread only.
#pragma once

#include <FL/Fl_Double_Window.H>

#include "operator/control/window_part.h"
#include "operator/panels/panel_context.h"

class FloatingPanels;
class Heart;
class RootParts;
class Skin;
class TimedParts;
class TotalPanel;

// Size range 100 x 100 to 10000 x 10000, no size steps, no aspect ratio.
void limit_window_size(Fl_Window* w);

// The main window's callback: Escape closes a billboard window on the same screen and never
// quits; the close request asks the quit question. data: the controller.
void main_window_cb(Fl_Widget* w, void* data);

// The panels' commands, each bound to its controller operation.
PanelContext make_panel_context(Heart& heart, Skin* skin);

class MainWindowPart : public WindowPart {
public:
    // floating: where the window's keyboard-help and About windows are kept (may hold null).
    MainWindowPart(Fl_Double_Window* w, FloatingPanels* const* floating)
        : window_(w), floating_(floating) {}
    bool exists() const override { return true; }
    ScreenRect rect() const override;
    bool fullscreen() const override;
    void set_fullscreen(bool on, const ScreenRect& restore) override;
    void resize(const ScreenRect& r) override;
    void show() override;
    void hide() override;
    void defer(std::function<void()> work) override;
    unsigned long id() const override;
    void close_floating() override;

private:
    Fl_Double_Window* window_;
    FloatingPanels* const* floating_;
};

class MainWindow {
public:
    // At the stored geometry, with the root panel; the controller's parts are set. timed: the
    // player and recorder for their panels (null: the row has neither).
    MainWindow(Heart& h, Skin* skin, TimedParts* timed = nullptr);
    // Takes the parts back from the controller, then deletes the window and its panels.
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    Fl_Double_Window* window;
    TotalPanel* root;
    RootParts* parts;
    FloatingPanels* floating;  // the keyboard-help and About windows inside this window

private:
    Heart& heart_;
    MainWindowPart part_;
};
