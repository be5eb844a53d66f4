#include "operator/panel_tree.h"

#include <FL/Fl.H>
#include <FL/Fl_Scrollbar.H>

#include <algorithm>
#include <vector>

#include "model/sub_list.h"
#include "operator/prefs.h"
#include "operator/title_panel.h"
#include "widgets/body_pack.h"
#include "widgets/drag_line.h"
#include "widgets/skin.h"
#include "widgets/widget_style.h"

// ---- font panel bindings ----

FontPanelCfg::FontPanelCfg(Heart* h, Fl_Color* c, int* f, int* s, int* b)
    : color(c), font(f), size(s), border(b), heart(h) {}
FontPanelCfg::~FontPanelCfg() = default;
void FontPanelCfg::set_color(Fl_Color) {}
void FontPanelCfg::set_font(int) {}
void FontPanelCfg::set_size(int) {}
void FontPanelCfg::set_border(int) {}

AttachedFPCfg::AttachedFPCfg(Heart* h, Prefs* p)
    : FontPanelCfg(h, &p->title_font_color, &p->title_font, &p->title_font_size,
                   &p->title_border_size) {}

DetachedFPCfg::DetachedFPCfg(Heart* h, Prefs* p)
    : FontPanelCfg(h, &p->bb_title_font_color, &p->bb_title_font, &p->bb_title_font_size,
                   &p->bb_title_border_size) {}

// ---- permissions ----

ControlsPlan plan_controls(unsigned bits, unsigned list_flags) {
    const bool drive = (bits & 0x1) != 0;
    const bool timed = (list_flags & LIST_TIMED) != 0;
    const bool all_timed = (list_flags & LIST_ALL_TIMED) != 0;
    ControlsPlan plan;
    plan.open_save = (bits & 0x8) != 0;
    plan.spaces = drive;
    plan.click = drive && !(timed && all_timed);
    plan.play = drive && timed;
    plan.search = plan.click || plan.play;
    return plan;
}

namespace {

void show_if(Fl_Widget* w, bool on) {
    if (!w) return;
    if (on)
        w->show();
    else
        w->hide();
}

void attach(Skin* skin, int id, Fl_Widget* w) {
    if (skin && skin->book && w) skin->book->attach(id, w);
}

}  // namespace

// ---- the row of control panels ----

DashPanel::DashPanel(Heart* h, Skin* s, Prefs* p)
    : ControlPanel("DASH", h, s, 0, 0),
      prefs(p),
      attached_cfg(nullptr),
      detached_cfg(nullptr),
      font_target(nullptr) {
    // The control panels, in row order, are created here by their own parts of the program:
    //   file_panel      = new FilePanel(heart)       "FILE"
    //   options_panel   = new OptionsPanel(heart)    "OPTIONS" (with the language switch)
    attached_cfg = new AttachedFPCfg(h, p);
    detached_cfg = new DetachedFPCfg(h, p);
    //   font_panel      = new FontPanel(heart, ...)  "FONT"
    //   candy_panel     = new CandyPanel(heart)      "FONT"
    //   net_panel       = new NetPanel(heart)        "FILE"
    //   billboard_panel = new BillboardPanel(heart)  "FONT"
    //   player_panel    = new PlayerPanel(heart)     "PLAYER"
    //   click_panel     = new SubClickPanel(heart)   "SUBCLICK"
    //   recorder_panel  = new RecorderPanel(heart)   "RECORDER"
    //   search_panel    = new SearchPanel(heart)     "SEARCH"
    //   edit_panel      = new EditPanel(heart)       "EDIT"
    //   info_panel      = new InfoPanel(heart)       "INFO"
    font_target = (p && p->bb_visible) ? static_cast<FontPanelCfg*>(detached_cfg) : attached_cfg;

    enables.add(click_panel, EnableSet::SHOW);
    enables.add(search_panel, EnableSet::SHOW);

    show_if(font_panel, false);
    show_if(options_panel, false);
    show_if(candy_panel, false);
    show_if(edit_panel, false);
    show_if(net_panel, p && p->net_panel_visible);
    show_if(billboard_panel, p && p->bb_panel_visible);
    end();
    resizable(nullptr);

    for (Fl_Widget* w :
         {static_cast<Fl_Widget*>(file_panel), static_cast<Fl_Widget*>(search_panel),
          static_cast<Fl_Widget*>(net_panel), static_cast<Fl_Widget*>(billboard_panel),
          static_cast<Fl_Widget*>(click_panel)})
        attach(skin, STYLE_PANEL_BACKGROUND, w);
    attach(skin, STYLE_FONT_PANEL_FRAME, font_panel);
    attach(skin, STYLE_OPTIONS_PANEL_FRAME, options_panel);
    attach(skin, STYLE_CANDY_PANEL_FRAME, candy_panel);
    attach(skin, STYLE_BILLBOARD_PANEL_FRAME, billboard_panel);
    attach(skin, STYLE_NET_PANEL_BACKGROUND, net_panel);
    attach(skin, STYLE_RECORDER_PANEL_FRAME, recorder_panel);
    attach(skin, STYLE_DASH_BACKGROUND, this);

    show_if(recorder_panel, false);
    relayout();
    restyle();
}

DashPanel::~DashPanel() {
    delete attached_cfg;
    delete detached_cfg;
}

void DashPanel::set_enabled(unsigned mask, bool on) {
    if (!on && (mask & 1)) set_edit_mode(false);
    enables.apply(mask, on);
}

void DashPanel::set_edit_mode(bool edit) {
    show_if(edit_panel, edit);
    show_if(search_panel, !edit);
    relayout();
}

void DashPanel::apply_controls(const ControlsPlan& plan) {
    if (file_panel) {
        // The file panel's set: bit 0 "Open Subtitles", bit 1 "Save Subtitles", bit 2 "Spaces".
        file_panel->set_enabled(3, plan.open_save);
        file_panel->set_enabled(4, plan.spaces);
    }
    show_if(search_panel, plan.search);
    show_if(click_panel, plan.click);
    show_if(player_panel, plan.play);
}

void DashPanel::set_font_target(bool billboard) {
    font_target = billboard ? static_cast<FontPanelCfg*>(detached_cfg) : attached_cfg;
    // The font panel takes the target and its reference height once it exists.
}

void DashPanel::relayout() {
    if (children() == 0) return;
    pack_widget_run(x(), y(), w(), h(), array(), children(), true, 0, 0, 0, 0, GAP, BP_SPREAD);
}

bool DashPanel::preferred_size(int* pw, int* ph) {
    int w = 0, h = 0;
    measure_widget_run(array(), children(), true, 0, 0, 0, 0, GAP, w, h);
    *pw = w;
    *ph = h;
    return true;
}

// ---- the scrolling strip ----

MainPanel::MainPanel(Heart* h, Skin* s, Prefs* p) : ControlPanel("MAIN", h, s, 0, 0) {
    scroll = new Fl_Scroll(0, 0, 0, 500);
    scroll->scrollbar_size(scrollbar_size);
    scroll->type(Fl_Scroll::HORIZONTAL);
    scroll->clip_children(1);
    scroll->color(FL_BLACK);
    scroll->selection_color(FL_BLACK);
    scroll->box(FL_NO_BOX);
    scroll->hscrollbar.color(FL_BLACK);
    scroll->hscrollbar.slider(FL_PLASTIC_UP_FRAME);
    scroll->hscrollbar.labelcolor(49);
    scroll->hscrollbar.visible_focus(0);
    dash = new DashPanel(h, s, p);
    scroll->end();
    end();
    resizable(nullptr);
    attach(skin, STYLE_PANEL_BACKGROUND, this);
    attach(skin, STYLE_SCROLL_BACKGROUND, scroll);
    restyle();
    relayout();
}

void MainPanel::relayout() {
    int pw = 0, ph = 0;
    dash->preferred_size(&pw, &ph);
    dash->resize(dash->x(), dash->y(), std::max(pw, w()), ph);
    scroll->resize(x(), y(), w(), h());
}

bool MainPanel::preferred_size(int* pw, int* ph) {
    int w = 100, h = 100;
    dash->preferred_size(&w, &h);
    *pw = w;
    *ph = h + scrollbar_size;
    return true;
}

// ---- the root panel ----

namespace {

void drag_moved(DragLine* line) {
    if (auto* root = dynamic_cast<TotalPanel*>(line->parent())) root->relayout();
}

// The deepest visible widget under the mouse, starting from g (g itself when no child is).
Fl_Widget* widget_under_mouse(Fl_Group* g) {
    for (int i = g->children() - 1; i >= 0; --i) {
        Fl_Widget* c = g->child(i);
        if (!c->visible() || !Fl::event_inside(c)) continue;
        // A child window has coordinates of its own: stop there.
        if (Fl_Group* cg = c->as_group(); cg && !c->as_window()) return widget_under_mouse(cg);
        return c;
    }
    return g;
}

}  // namespace

TotalPanel::TotalPanel(Heart* h, Skin* s, Prefs* p, int w, int h_px)
    : ControlPanel("TOTAL", h, s, w, h_px),
      prefs(p),
      main(nullptr),
      title(nullptr),
      drag(nullptr),
      laid_out_on_top(p->on_top != 0) {
    title = new TitlePanel(STYLE_TITLE, &p->title_border_size, h, s, p->candy_colors, w, h_px / 2,
                           p->on_top != 0);
    main = new MainPanel(h, s, p);
    //   list = new SubListPanel(heart, ...)   the subtitle list view
    drag = new DragLine(p->title_height);
    drag->thickness = DRAG_THICKNESS;
    end();
    resizable(nullptr);
    drag->moved = drag_moved;
    attach(skin, STYLE_ROOT_BACKGROUND, this);
}

TotalPanel::~TotalPanel() {
    // Focus changes while the tree goes away must not reach the controller any more.
    key_handler = nullptr;
    prefs->title_height = drag->pos;
    delete drag;
    delete title;
    delete main;
    delete list;
}

int TotalPanel::handle(int event) {
    if (event == FL_FOCUS) return 1;
    if (event == FL_PUSH) {
        Fl_Widget* under = widget_under_mouse(this);
        if (under == this || !under->visible_focus()) {
            // Directly: take_focus() keeps the focus where it is when a child of ours holds it.
            Fl::focus(this);
            return Fl_Group::handle(event);
        }
    }
    if (key_handler && key_handler(event) == 1) return 1;
    return Fl_Group::handle(event);
}

void TotalPanel::relayout() {
    const int W = w(), H = h();
    const int X = x(), Y = y();
    int pw = 0, ch = 0;
    main->preferred_size(&pw, &ch);
    const bool on_top = prefs->on_top != 0;
    if (on_top != laid_out_on_top) {
        drag->flip();
        laid_out_on_top = on_top;
        title->set_top(on_top);
    }
    const int T = DRAG_THICKNESS;
    // Negative heights come only from a window smaller than its controls; show nothing then.
    auto at_least_0 = [](int v) { return v < 0 ? 0 : v; };
    if (on_top) {
        drag->min_frac = 0.2;
        drag->max_frac = 1.0;
        drag->min_px = 0;
        drag->max_px = H - ch;
        const int p = drag->pixel_pos();
        title->resize(X, Y + 4, W, at_least_0(p));
        if (list) list->resize(X, Y + T + p + 4, W, at_least_0(H - T - p - ch - 8));
        main->resize(X, Y + H - ch - 4, W, ch);
    } else {
        drag->min_frac = 0.0;
        drag->max_frac = 0.8;
        drag->min_px = ch;
        drag->max_px = H;
        const int p = drag->pixel_pos();
        main->resize(X, Y + 4, W, ch);
        if (list) list->resize(X, Y + ch + 4, W, at_least_0(p - ch - 8));
        const int th = at_least_0(H - T - p);
        title->resize(X, Y + H - th - 4, W, th);
    }
    drag->resize(0, 0, 0, 0);  // places itself by its fraction
    // Once the font panel exists, it takes the title's height as its reference here (when
    // there is no billboard window).
    redraw();
}
