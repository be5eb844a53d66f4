#include "operator/panels/panel_tree.h"

#include <FL/Fl.H>
#include <FL/Fl_Scrollbar.H>

#include <algorithm>
#include <utility>
#include <vector>

#include "model/sub_list.h"
#include "operator/panels/billboard_panel.h"
#include "operator/panels/candy_panel.h"
#include "operator/panels/edit_panel.h"
#include "operator/panels/file_panel.h"
#include "operator/panels/font_panel.h"
#include "operator/panels/info_panel.h"
#include "operator/panels/net_panel.h"
#include "operator/panels/options_panel.h"
#include "operator/panels/player_panel.h"
#include "operator/panels/recorder_panel.h"
#include "operator/panels/search_panel.h"
#include "operator/panels/sub_click_panel.h"
#include "operator/panels/sub_list_panel.h"
#include "operator/panels/title_panel.h"
#include "operator/settings/prefs.h"
#include "widgets/body_pack.h"
#include "widgets/drag_line.h"
#include "widgets/skin.h"
#include "widgets/widget_style.h"

// ---- font panel bindings ----

FontPanelCfg::FontPanelCfg(Fl_Color* c, int* f, int* s, int* b)
    : color(c), font(f), size(s), border(b) {}
FontPanelCfg::~FontPanelCfg() = default;
void FontPanelCfg::set_color(Fl_Color) {}
void FontPanelCfg::set_font(int) {}
void FontPanelCfg::set_size(int) {}
void FontPanelCfg::set_border(int) {}

StyledFPCfg::StyledFPCfg(Fl_Color* c, int* f, int* s, int* b, Skin* skin, int style_id,
                         ButtonStyle* style, std::function<void()> changed)
    : FontPanelCfg(c, f, s, b),
      skin_(skin),
      style_id_(style_id),
      style_(style),
      changed_(std::move(changed)) {}

void StyledFPCfg::restyled() {
    if (skin_ && skin_->book && style_) skin_->book->apply(style_id_);
    if (changed_) changed_();
}

void StyledFPCfg::set_color(Fl_Color c) {
    *color = c;
    if (style_) style_->label_color = c;
    restyled();
}

void StyledFPCfg::set_font(int face) {
    *font = face;
    if (style_) style_->label_font = face;
    restyled();
}

void StyledFPCfg::set_size(int s) {
    *size = s;
    if (style_) style_->label_size = s;
    restyled();
}

void StyledFPCfg::set_border(int pixels) {
    *border = pixels;
    if (changed_) changed_();
}

AttachedFPCfg::AttachedFPCfg(Prefs* p, Skin* skin, const FontCommands& commands)
    : StyledFPCfg(&p->title_font_color, &p->title_font, &p->title_font_size, &p->title_border_size,
                  skin, STYLE_TITLE, skin ? skin->title_style : nullptr, commands.title_changed),
      title_color_(commands.title_color) {}

void AttachedFPCfg::set_color(Fl_Color c) {
    // The controller also recolours the list's mark with the title.
    if (title_color_)
        title_color_(c);
    else
        StyledFPCfg::set_color(c);
}

DetachedFPCfg::DetachedFPCfg(Prefs* p, Skin* skin, const FontCommands& commands)
    : StyledFPCfg(&p->bb_title_font_color, &p->bb_title_font, &p->bb_title_font_size,
                  &p->bb_title_border_size, skin, STYLE_BILLBOARD_TITLE,
                  skin ? skin->billboard_title_style : nullptr, commands.billboard_changed) {}

namespace {

void show_if(Fl_Widget* w, bool on) {
    if (!w) return;
    if (on)
        w->show();
    else
        w->hide();
}

void attach(Skin* skin, int id, Fl_Widget* w) {
    if (skin && skin->book && w && id > 0) skin->book->attach(id, w);
}

template <class P>
ControlPanel* make(const PanelContext& ctx) {
    return new P(ctx);
}

bool hidden_at_start(const Prefs&) {
    return false;
}
bool net_panel_at_start(const Prefs& p) {
    return p.net_panel_visible != 0;
}
bool billboard_panel_at_start(const Prefs& p) {
    return p.bb_panel_visible != 0;
}

}  // namespace

// ---- the row of control panels ----

const std::vector<DashEntry>& dash_table() {
    // A slot whose panel this build does not have yet names no factory and stays empty.
    static const std::vector<DashEntry> table = {
        {DashSlot::FILES, make<FilePanel>, STYLE_PANEL_BACKGROUND, nullptr},
        {DashSlot::OPTIONS, make<OptionsPanel>, STYLE_OPTIONS_PANEL_FRAME, hidden_at_start},
        {DashSlot::FONT, make<FontPanel>, STYLE_FONT_PANEL_FRAME, hidden_at_start},
        {DashSlot::CANDY, make<CandyPanel>, STYLE_CANDY_PANEL_FRAME, hidden_at_start},
        {DashSlot::NET, make_net_panel, STYLE_NET_PANEL_BACKGROUND, net_panel_at_start},
        {DashSlot::BILLBOARD, make<BillboardPanel>, STYLE_BILLBOARD_PANEL_FRAME,
         billboard_panel_at_start},
        {DashSlot::PLAYER, make_player_panel, 0, nullptr},
        {DashSlot::CLICK, make<SubClickPanel>, STYLE_PANEL_BACKGROUND, nullptr},
        {DashSlot::RECORDER, make_recorder_panel, STYLE_RECORDER_PANEL_FRAME, hidden_at_start},
        {DashSlot::SEARCH, make<SearchPanel>, STYLE_PANEL_BACKGROUND, nullptr},
        {DashSlot::EDIT, make<EditPanel>, 0, hidden_at_start},
        {DashSlot::INFO, make<InfoPanel>, 0, nullptr},
    };
    return table;
}

DashPanel::DashPanel(const PanelContext& ctx, const std::vector<DashEntry>* table)
    : ControlPanel("DASH", ctx.skin, 0, 0),
      prefs(ctx.prefs),
      attached_cfg(nullptr),
      detached_cfg(nullptr),
      font_target(nullptr) {
    if (!table) table = &dash_table();
    for (const DashEntry& e : *table) {
        // The font panel's two bindings come before it, as it starts bound to one of them.
        if (e.slot == DashSlot::FONT && !attached_cfg) {
            attached_cfg = new AttachedFPCfg(prefs, skin, ctx.font);
            detached_cfg = new DetachedFPCfg(prefs, skin, ctx.font);
        }
        if (!e.make) continue;
        ControlPanel* made = e.make(ctx);
        if (!made) continue;
        if (made->parent() != this) add(made);
        panel(e.slot) = made;
    }
    if (!attached_cfg) {
        attached_cfg = new AttachedFPCfg(prefs, skin, ctx.font);
        detached_cfg = new DetachedFPCfg(prefs, skin, ctx.font);
    }
    // The main title's height comes with the first layout of the root panel.
    const bool billboard = prefs->bb_visible != 0;
    set_font_target(billboard, billboard ? prefs->bb_window_height : 0);

    enables.add(panel(DashSlot::CLICK), EnableSet::SHOW);
    enables.add(panel(DashSlot::SEARCH), EnableSet::SHOW);
    for (const DashEntry& e : *table)
        if (e.shown_at_start) show_if(panel(e.slot), e.shown_at_start(*prefs));
    end();
    resizable(nullptr);
    for (const DashEntry& e : *table) attach(skin, e.style_id, panel(e.slot));
    attach(skin, STYLE_DASH_BACKGROUND, this);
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
    show_if(panel(DashSlot::EDIT), edit);
    show_if(panel(DashSlot::SEARCH), !edit);
    relayout();
}

void DashPanel::apply_controls(const ControlsPlan& plan) {
    if (ControlPanel* file = panel(DashSlot::FILES)) {
        // The file panel's set: bit 0 "Open Subtitles", bit 1 "Save Subtitles", bit 2 "Spaces".
        file->set_enabled(3, plan.open_save);
        file->set_enabled(4, plan.spaces);
    }
    show_if(panel(DashSlot::SEARCH), plan.search);
    show_if(panel(DashSlot::CLICK), plan.click);
    show_if(panel(DashSlot::PLAYER), plan.play);
}

FontPanel* DashPanel::font_panel() const {
    return dynamic_cast<FontPanel*>(panel(DashSlot::FONT));
}

void DashPanel::set_font_target(bool billboard, int reference_height) {
    font_target = billboard ? static_cast<FontPanelCfg*>(detached_cfg) : attached_cfg;
    if (FontPanel* f = font_panel()) {
        f->set_target(font_target);
        f->set_reference_height(reference_height);
    }
}

void DashPanel::set_font_reference_height(bool billboard, int height) {
    // A height is the reference only of its own title's border.
    const FontPanelCfg* of = billboard ? static_cast<FontPanelCfg*>(detached_cfg) : attached_cfg;
    if (font_target != of) return;
    if (FontPanel* f = font_panel()) f->set_reference_height(height);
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

MainPanel::MainPanel(const PanelContext& ctx, const std::vector<DashEntry>* table)
    : ControlPanel("MAIN", ctx.skin, 0, 0) {
    scroll = new Fl_Scroll(0, 0, 0, 500);
    scroll->scrollbar_size(scrollbar_size);
    scroll->type(Fl_Scroll::HORIZONTAL);
    // The toolkit makes both bars at its default size. Its first drawing leaves their area
    // out, then drops the vertical bar and shrinks the horizontal one to our size but paints
    // back only our size: a column at the right and a band at the bottom of the row stay
    // unpainted (cutting whatever is drawn there) until the whole strip is drawn again. The
    // vertical bar is never needed here; the horizontal one has our size from the start.
    scroll->scrollbar.hide();
    scroll->hscrollbar.resize(scroll->x(), scroll->y() + scroll->h() - scrollbar_size, scroll->w(),
                              scrollbar_size);
    scroll->clip_children(1);
    scroll->color(FL_BLACK);
    scroll->selection_color(FL_BLACK);
    scroll->box(FL_NO_BOX);
    scroll->hscrollbar.color(FL_BLACK);
    scroll->hscrollbar.slider(FL_PLASTIC_UP_FRAME);
    scroll->hscrollbar.labelcolor(49);
    scroll->hscrollbar.visible_focus(0);
    dash = new DashPanel(ctx, table);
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

TotalPanel::TotalPanel(const PanelContext& ctx, int w, int h_px)
    : ControlPanel("TOTAL", ctx.skin, w, h_px),
      prefs(ctx.prefs),
      main(nullptr),
      title(nullptr),
      list(nullptr),
      drag(nullptr),
      laid_out_on_top(ctx.prefs->on_top != 0) {
    Prefs* p = ctx.prefs;
    title = new TitlePanel(STYLE_TITLE, &p->title_border_size, skin, p->candy_colors, w, h_px / 2,
                           p->on_top != 0);
    main = new MainPanel(ctx);
    list = new SubListPanel(skin, p->candy_colors);
    // Its rows and scrollbar are placed by its own layout, never scaled from a 0 x 0 start.
    list->resizable(nullptr);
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
    // While the font panel edits the main title, its border is in percent of this height.
    main->dash->set_font_reference_height(false, title->h());
    redraw();
}
