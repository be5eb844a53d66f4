/*
 * Opens, updates and closes the single billboard window for the controller. BillboardWindows owns
 * at most one BBWindow, forwards each BillboardPart call to it, and does nothing while none
 * exists. BBWindow holds a TitlePanel and reports each new title height to Heart. Its close
 * callback tells Heart to hide the billboard. The part registers itself with Heart when built and
 * leaves it when destroyed.
 */
#include "operator/windows/billboard_window.h"

#include <FL/Fl.H>

#include "operator/control/heart.h"
#include "operator/panels/title_panel.h"
#include "operator/settings/prefs.h"
#include "operator/windows/main_window.h"
#include "widgets/skin.h"

namespace {

// Full screen on the screen the window lies on (the toolkit alone may pick the first).
void go_fullscreen(Fl_Window* w) {
    // Fl::screen_num picks the screen that holds most of the window. Setting all four edges to it
    // keeps full screen on that screen.
    const int n = Fl::screen_num(w->x(), w->y(), w->w(), w->h());
    w->fullscreen_screens(n, n, n, n);
    w->fullscreen();
}

void billboard_cb(Fl_Widget*, void* data) {
    static_cast<Heart*>(data)->set_billboard_shown(false, true);
}

}  // namespace

BBWindow::BBWindow(Heart& h, Skin* skin, const ScreenRect& r, bool full, bool top)
    : Fl_Window(r.x, r.y, r.w, r.h), title(nullptr), heart_(h) {
    limit_window_size(this);
    resizable(this);
    title = new TitlePanel(STYLE_BILLBOARD_TITLE, &h.prefs->bb_title_border_size, skin,
                           h.prefs->candy_colors, r.w, r.h, top);
    end();
    callback(billboard_cb, &h);
    title->restyle();
    show();
    if (full) go_fullscreen(this);
}

BBWindow::~BBWindow() {
    // resize() checks title for null, so clearing it here keeps resize from reaching the panel
    // during teardown.
    title = nullptr;
}

void BBWindow::resize(int x, int y, int w, int h) {
    Fl_Window::resize(x, y, w, h);
    // title is null until the constructor has made it, so resizes before then are not reported.
    if (title) heart_.billboard_title_resized(title->h());
}

BillboardWindows::BillboardWindows(Heart& h, Skin* skin)
    : heart_(h), skin_(skin), window_(nullptr) {
    heart_.set_billboard_part(this);
}

BillboardWindows::~BillboardWindows() {
    // close runs first, so the window is gone before Heart drops this part.
    close();
    heart_.leave(static_cast<const BillboardPart*>(this));
}

void BillboardWindows::open(const ScreenRect& r, bool full, bool top, const char* text,
                            const PaintList* runs) {
    // A second open while a window exists is ignored, even with a different rectangle or text.
    if (window_) return;
    Fl_Group* saved = Fl_Group::current();
    // Clearing the current group keeps the window from being added to a group under construction.
    Fl_Group::current(nullptr);
    window_ = new BBWindow(heart_, skin_, r, full, top);
    Fl_Group::current(saved);
    window_->title->set_text(text, runs);
    // Without a window manager no resize may follow the first show.
    heart_.billboard_title_resized(window_->title->h());
}

void BillboardWindows::close() {
    if (!window_) return;
    // The window is hidden, then deleted; clearing window_ turns exists() false.
    window_->hide();
    delete window_;
    window_ = nullptr;
}

// Unlike close, this keeps the window object, and with it the title and its text.
void BillboardWindows::hide() {
    if (window_) window_->hide();
}

void BillboardWindows::set_text(const char* text, const PaintList* runs) {
    if (window_) window_->title->set_text(text, runs);
}

ScreenRect BillboardWindows::rect() const {
    // An all-zero rectangle is returned while no window exists.
    if (!window_) return ScreenRect{};
    return ScreenRect{window_->x(), window_->y(), window_->w(), window_->h()};
}

void BillboardWindows::move(const ScreenRect& r) {
    if (window_) window_->resize(r.x, r.y, r.w, r.h);
}

bool BillboardWindows::fullscreen() const {
    return window_ && window_->fullscreen_active();
}

void BillboardWindows::set_fullscreen(bool on) {
    if (!window_) return;
    if (on && !window_->fullscreen_active())
        go_fullscreen(window_);
    else if (!on && window_->fullscreen_active())
        window_->fullscreen_off();
}

void BillboardWindows::set_top(bool top) {
    if (!window_) return;
    window_->title->set_top(top);
    window_->title->relayout();
    window_->redraw();
}

int BillboardWindows::title_height() const {
    return window_ && window_->title ? window_->title->h() : 0;
}

void BillboardWindows::refresh() {
    if (!window_) return;
    window_->title->relayout();
    window_->title->redraw();
}
