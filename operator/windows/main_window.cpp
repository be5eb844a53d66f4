/*
 * Builds the main window and joins it to the controller. The constructor opens a double-buffered
 * window at the stored geometry and fills a PanelContext whose callbacks forward panel actions to
 * the Heart. It then creates the root panel inside the window and hands the controller its window
 * part, the root parts and the floating help and About windows. MainWindowPart adapts the window
 * to the WindowPart interface, including running work on the GUI loop through Fl::awake. Several
 * callbacks capture the addresses of the root and floating members rather than their values,
 * because those are set only after the context is built.
 */
#include "operator/windows/main_window.h"

#include <FL/Fl.H>

#include <memory>

#include "operator/control/heart.h"
#include "operator/control/net_link.h"
#include "operator/control/timed_parts.h"
#include "operator/panels/floating_panels.h"
#include "operator/panels/panel_tree.h"
#include "operator/panels/sub_list_panel.h"
#include "operator/settings/prefs.h"
#include "operator/windows/heart_commands.h"
#include "operator/windows/root_parts.h"

void limit_window_size(Fl_Window* w) {
    w->size_range(100, 100, 10000, 10000, 0, 0, 0);
}

void main_window_cb(Fl_Widget*, void* data) {
    auto* h = static_cast<Heart*>(data);
    // Escape reaches the window callback as a shortcut event; it goes to escape_pressed and
    // returns before the quit question. Any other call of the callback, such as the close button,
    // asks to quit.
    if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) {
        h->escape_pressed();
        return;
    }
    h->ask_quit();
}

PanelContext make_panel_context(Heart& h, Skin* skin) {
    PanelContext ctx;
    ctx.skin = skin;
    ctx.prefs = h.prefs;
    ctx.lang = h.lang;
    ctx.net = h.net_link;
    // Every lambda captures the raw controller pointer, so the Heart must outlive the context and
    // all copies of its callbacks.
    Heart* p = &h;
    ctx.click.show_next = [p] { p->show_next(); };
    ctx.click.browse_up = [p] { p->move_cursor(-1); };
    ctx.click.browse_down = [p] { p->move_cursor(1); };
    ctx.click.clear_screen = [p] { p->toggle_hide(); };
    ctx.click.mark = [p] { p->toggle_mark_displayed(); };
    ctx.billboard.close_panel = [p] { p->toggle_billboard_panel(Toggle::HIDE); };
    ctx.billboard.projector = [p](bool on) { p->projector_checked(on); };
    ctx.billboard.fullscreen = [p](bool on) { return p->billboard_fullscreen_checked(on); };
    ctx.billboard.on_top = [p](bool on) { p->billboard_on_top_checked(on); };
    // The candy panel's button stays inactive while the row has no candy panel.
    for (const DashEntry& e : dash_table())
        if (e.slot == DashSlot::CANDY && e.make)
            ctx.info.candy_panel = [p] { p->toggle_candy_panel(Toggle::FLIP); };
    bind_row_commands(ctx, h);
    return ctx;
}

ScreenRect MainWindowPart::rect() const {
    return ScreenRect{window_->x(), window_->y(), window_->w(), window_->h()};
}

bool MainWindowPart::fullscreen() const {
    return window_->fullscreen_active() != 0;
}

// Turning on enters fullscreen only when not already in it. Turning off leaves fullscreen at r, or
// just moves and resizes to r when the window was not fullscreen.
void MainWindowPart::set_fullscreen(bool on, const ScreenRect& r) {
    if (on) {
        if (!window_->fullscreen_active()) window_->fullscreen();
    } else if (window_->fullscreen_active()) {
        window_->fullscreen_off(r.x, r.y, r.w, r.h);
    } else {
        window_->resize(r.x, r.y, r.w, r.h);
    }
}

void MainWindowPart::resize(const ScreenRect& r) {
    window_->resize(r.x, r.y, r.w, r.h);
}

void MainWindowPart::show() {
    window_->show();
}

void MainWindowPart::hide() {
    window_->hide();
}

namespace {

void run_deferred(void* data) {
    // Taking ownership deletes the heap function after it runs, whether it came through the awake
    // queue or was run directly.
    std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()>*>(data));
    (*work)();
}

}  // namespace

void MainWindowPart::defer(std::function<void()> work) {
    auto* w = new std::function<void()>(std::move(work));
    // A full awake queue leaves no choice but to run it now.
    if (Fl::awake(run_deferred, w) != 0) run_deferred(w);
}

unsigned long MainWindowPart::id() const {
    return reinterpret_cast<unsigned long>(window_);
}

void MainWindowPart::close_floating() {
    // floating_ points at MainWindow::floating, which is null before the floating panels are built
    // and after the destructor clears it.
    if (floating_ && *floating_) (*floating_)->close_all();
}

MainWindow::MainWindow(Heart& h, Skin* skin, TimedParts* timed)
    : window(nullptr),
      root(nullptr),
      parts(nullptr),
      floating(nullptr),
      heart_(h),
      part_(nullptr, &floating) {
    Prefs* p = h.prefs;
    // Clears the open group so the new window is not added as a child of a group still being
    // built.
    Fl_Group::current(nullptr);
    window = new Fl_Double_Window(p->main_window_x, p->main_window_y, p->main_window_width,
                                  p->main_window_height);
    window->callback(main_window_cb, &h);
    PanelContext ctx = make_panel_context(h, skin);
    // The player and recorder fill their own commands into the context before it is copied into
    // the panels.
    if (timed) timed->fill(ctx);
    // The panels hand the keys back to the root panel after each button; not after the button
    // hid the window (quitting): focusing would show it again and the program would not end.
    TotalPanel** root_slot = &root;
    ctx.focus_root = [root_slot] {
        Fl_Window* w = *root_slot ? (*root_slot)->window() : nullptr;
        if (w && w->shown()) Fl::focus(*root_slot);
    };
    FloatingPanels** floating_slot = &floating;
    ctx.info.keyboard_help = [floating_slot] {
        if (*floating_slot) (*floating_slot)->toggle_help();
    };
    ctx.info.about = [floating_slot] {
        if (*floating_slot) (*floating_slot)->toggle_about();
    };
    ctx.options.on_top_changed = [root_slot, floating_slot] {
        if (*root_slot) (*root_slot)->relayout();
        if (*floating_slot) (*floating_slot)->place_help();
    };
    ctx.candy.mode_changed = [root_slot] {
        if (*root_slot) (*root_slot)->restyle();
    };
    // The root panel is created while the window is the current group, so it becomes the window's
    // child and is deleted with it.
    root = new TotalPanel(ctx, window->w(), window->h());
    window->end();
    limit_window_size(window);
    window->resizable(window);
    // The window part was built with a null window; it gets the real window here, before the
    // controller is handed its address.
    part_ = MainWindowPart(window, &floating);
    h.set_window_part(&part_);
    parts = new RootParts(h, *root, h.lang);
    // The floating panels find the list widget through the root slot, so they get null if the root
    // is gone, and send their keys to the controller's key map.
    floating = new FloatingPanels(
        window, skin, h.lang,
        [root_slot]() -> Fl_Widget* { return *root_slot ? (*root_slot)->list : nullptr; },
        [p = &h](int event) { return p->handle_key(event); }, h.about_text);
    // Styling and layout run last, once every part and callback is in place.
    root->restyle();
    root->relayout();
}

MainWindow::~MainWindow() {
    // The floating panels go first and the member is nulled, so the help, About and on-top
    // callbacks find nothing during the teardown.
    delete floating;
    floating = nullptr;
    // Deleting the root parts makes them leave their own parts of the controller before the window
    // part is left.
    delete parts;
    heart_.leave(static_cast<const WindowPart*>(&part_));
    // The root is deleted as a child of the window; clearing it first keeps focus_root and
    // on_top_changed from using it meanwhile.
    root = nullptr;
    delete window;
}
