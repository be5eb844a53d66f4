// The billboard (projector) window: a second title display filling a window of its own, and
// the controller's billboard part that opens and closes it. Closing the window (also Escape
// in it) unchecks "Projector". GUI thread only.
#pragma once

#include <FL/Fl_Window.H>

#include "operator/control/billboard_part.h"

class Heart;
class Skin;
class TitlePanel;

class BBWindow : public Fl_Window {
public:
    // At r, the title with the billboard's style and border, at the top when top; shown, then
    // full screen when asked.
    BBWindow(Heart& heart, Skin* skin, const ScreenRect& r, bool fullscreen, bool top);
    ~BBWindow() override;
    // Then the controller's font panel hears the title's new height.
    void resize(int x, int y, int w, int h) override;

    TitlePanel* title;

private:
    Heart& heart_;
};

class BillboardWindows : public BillboardPart {
public:
    BillboardWindows(Heart& heart, Skin* skin);
    ~BillboardWindows() override;
    BillboardWindows(const BillboardWindows&) = delete;
    BillboardWindows& operator=(const BillboardWindows&) = delete;

    bool exists() const override { return window_ != nullptr; }
    void open(const ScreenRect& r, bool fullscreen, bool top, const char* text,
              const PaintList* runs) override;
    void close() override;
    void hide() override;
    void set_text(const char* text, const PaintList* runs) override;
    ScreenRect rect() const override;
    void move(const ScreenRect& r) override;
    bool fullscreen() const override;
    void set_fullscreen(bool on) override;
    void set_top(bool top) override;
    void refresh() override;
    int title_height() const override;

    BBWindow* window() const { return window_; }

private:
    Heart& heart_;
    Skin* skin_;
    BBWindow* window_;
};
