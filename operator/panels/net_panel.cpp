#include "operator/panels/net_panel.h"

#include <FL/Fl.H>
#include <FL/Fl_Input.H>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "operator/settings/lang_table.h"
#include "operator/settings/prefs.h"
#include "widgets/quick_image.h"
#include "widgets/skin.h"

namespace {

void show_if(Fl_Widget* w, bool on) {
    if (on)
        w->show();
    else
        w->hide();
}

// What each connection state shows: the status text (without and with the web tunnel; null:
// hidden), the connect button's label and its tooltip. English; translated when shown.
struct StateTexts {
    const char* text;
    const char* tunnel_text;
    const char* button;
    const char* tip;
};
constexpr int CONNECTION_STATES = 4;
constexpr StateTexts STATE_TEXTS[CONNECTION_STATES] = {
    {nullptr, nullptr, "Connect", "Connect to a server."},
    {"Connecting...", "Connecting thru WWW...", "Cancel", "Give up trying to connect."},
    {"Connected", "Connected thru WWW", "Disconnect", "Disconnect from the server."},
    {"Disconnecting...", "Disconnecting...", "Don't wait for server",
     "Don't wait for the server and disconnect now."},
};

// Sizes a button for the widest and tallest of the labels it may carry, measured in its own
// (styled) label font when asked, and for the label it carries now: no label spills over the
// frame, and the row keeps its size as the connection state changes.
class LabelSetBrain : public WidgetBrain {
public:
    LabelSetBrain(Fl_Widget* w, std::vector<const char*> texts)
        : WidgetBrain(w), labels(std::move(texts)) {}
    bool preferred_size(int& w, int& h) override {
        if (!widget) return false;
        // The plain brain's room around the label now carried, around the widest of them all.
        int lw = 0, lh = 0;
        widget->measure_label(lw, lh);
        if (!WidgetBrain::preferred_size(w, h)) return false;
        const int pad_w = w - lw, pad_h = h - lh;
        for (const char* text : labels) {
            const Fl_Label l{text,
                             nullptr,
                             nullptr,
                             widget->labelfont(),
                             widget->labelsize(),
                             widget->labelcolor(),
                             widget->align(),
                             static_cast<uchar>(widget->labeltype())};
            int tw = 0, th = 0;
            l.measure(tw, th);
            w = std::max(w, tw + pad_w);
            h = std::max(h, th + pad_h);
        }
        return true;
    }
    std::vector<const char*> labels;
};

// The buttons' user-data slots hold their brains (their preferred sizes), so a callback
// finds the panel through the brain rather than through a callback argument.
NetPanel* panel_of(Fl_Widget* w) {
    return static_cast<NetPanel*>(brain_panel(w));
}

void connect_cb(Fl_Widget* w, void*) {
    if (NetPanel* p = panel_of(w)) p->connect_clicked();
}

void panic_cb(Fl_Widget* w, void*) {
    NetPanel* p = panel_of(w);
    if (p && p->ops) p->ops->panic();
}

BodyPack* pack(bool row, int flags) {
    BodyPack* p = new BodyPack(row);
    p->flags = flags;
    p->spacing = 5;
    p->end();
    return p;
}

}  // namespace

DelaySpinner::DelaySpinner(NetPanel* owner, Skin* s, const char* label_text)
    : LumoSpinner(s, label_text), panel(owner) {
    input->color(56);
    input->textcolor(255);
    input->format("%.*f");
    input->type(FL_FLOAT_INPUT);
    input->minimum(0);
    input->maximum(60);
    input->step(0.1);
    input->value(0);
    label->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    // The toolkit's spinner sets no cursor colour; its field is its first child. The default
    // cursor is black, unseen on the black field.
    if (auto* field = dynamic_cast<Fl_Input*>(input->child(0))) field->cursor_color(255);
}

int DelaySpinner::input_changed() {
    // The arrows add the step in floating point: 600 steps from 0.0 would make a sum just
    // above 60, which the spinner wraps to 0.0. Kept on whole tenths, they reach 60.0.
    const double tenths = std::round(input->value() * 10.0);
    if (tenths / 10.0 != input->value()) input->value(tenths / 10.0);
    if (panel && panel->ops) panel->ops->set_delay_ms(static_cast<std::int64_t>(tenths) * 100);
    return LumoSpinner::input_changed();
}

NetPanel::NetPanel(const PanelContext& ctx, NetPanelOps* ops_)
    : ControlPanel("FILE", ctx.skin, 0, 0), ops(ops_), prefs_(ctx.prefs), lang_(ctx.lang) {
    outer = pack(true, 32);
    end();
    // The rest is built outside any group and put into the packs below.
    Fl_Group* const saved = Fl_Group::current();
    Fl_Group::current(nullptr);
    fields = pack(false, 32);
    top_row = pack(true, 36);
    middle_row = pack(true, 36);
    bottom_row = pack(true, 36);
    image_column = pack(false, 32);
    Fl_Group::current(nullptr);

    status_text = new LumoButtonT<Fl_Button>(0, 0, nullptr);
    std::vector<Fl_Image*> images = {
        new StockImage(7, 32, 24, FL_RED), new StockImage(6, 32, 24, FL_YELLOW),
        new StockImage(5, 32, 24, FL_GREEN), new StockImage(8, 32, 24, FL_MAGENTA)};
    status_image = new ImageButton(images);
    image_column->add(status_image);
    connect_button = new LumoButtonT<Fl_Button>(0, 0, tr("Connect"));
    // Both are sized for every label a state may give them in this language.
    std::vector<const char*> buttons, texts;
    for (const StateTexts& t : STATE_TEXTS) {
        buttons.push_back(tr(t.button));
        const char* const shown[] = {t.text, t.tunnel_text};
        for (const char* x : shown)
            if (x) texts.push_back(tr(x));
    }
    set_widget_brain(connect_button, new LabelSetBrain(connect_button, std::move(buttons)));
    set_widget_brain(status_text, new LabelSetBrain(status_text, std::move(texts)));
    delay = new DelaySpinner(this, skin, tr("Delay subtitles:"));
    Fl_Group::current(nullptr);
    server = new LumoInputNonEmpty(skin, 10, tr("Server:"));
    Fl_Group::current(nullptr);
    login = new LumoInputNonEmpty(skin, 5, tr("Login:"));
    Fl_Group::current(nullptr);
    // The password is the masked input; its text is never written to the log.
    password = new LumoSecretInput(skin, 5, tr("Password:"));
    Fl_Group::current(nullptr);
    venue = new LumoInputNonEmpty(skin, 10, tr("Venue:"));
    Fl_Group::current(nullptr);
    panic_button = new LumoButtonT<Fl_Button>(0, 0, tr("Panic!"));
    blank_field = new LumoButtonT<Fl_Button>(0, 0, nullptr);

    fields->add(top_row);
    fields->add(middle_row);
    fields->add(bottom_row);
    top_row->add(status_text);
    top_row->add(venue);
    middle_row->add(panic_button);
    middle_row->add(login);
    middle_row->add(password);
    middle_row->add(delay);
    bottom_row->add(server);
    bottom_row->add(connect_button);
    bottom_row->add(blank_field);
    outer->add(image_column);
    outer->add(fields);

    panic_button->tooltip(tr("Find current subtitle from other clickers if there are any."));
    server->input->tooltip(tr("Address of the server to connect to."));
    venue->input->tooltip(tr("Short description of where you are connecting from."));
    const char* delay_tip = tr("Received subtitles are delayed by this number of seconds.");
    delay->input->tooltip(delay_tip);
    delay->label->tooltip(delay_tip);

    if (prefs_) {
        server->input->value(prefs_->net_default_server.c_str());
        login->input->value(prefs_->net_default_login.c_str());
        password->input->value(prefs_->net_default_pwd.c_str());
        venue->input->value(prefs_->net_default_venue.c_str());
    }
    // A rebuilt window shows the delay the controller still has.
    if (ops) delay->input->value(ops->delay_ms() / 1000.0);
    status_image->show();
    if (ops) ops->set_view(this);
    update_state(false);

    link_brain_panel(connect_button, this);
    link_brain_panel(panic_button, this);
    connect_button->callback(connect_cb);
    panic_button->callback(panic_cb);
    Fl_Widget* unfocused[] = {status_text, connect_button, status_image, panic_button, blank_field};
    for (Fl_Widget* w : unfocused) w->visible_focus(0);

    if (skin && skin->book) {
        Fl_Widget* grey[] = {connect_button, panic_button, server, login, password, venue};
        for (Fl_Widget* w : grey) skin->book->attach(STYLE_GREY_BUTTON, w);
        skin->book->attach(STYLE_STATUS_IMAGE, status_image);
        skin->book->attach(STYLE_NET_LABEL, status_text);
        skin->book->attach(STYLE_NET_LABEL, blank_field);
        skin->book->attach(STYLE_NET_LABEL, delay);
    }
    Fl_Group::current(saved);
    restyle();
    relayout();
}

// The panel base detaches every widget of the panel from the styles.
NetPanel::~NetPanel() {
    if (ops) ops->leave_view(this);
}

const char* NetPanel::tr(const char* english) const {
    return ::tr(lang_, english);
}

void NetPanel::store_fields() {
    if (!prefs_) return;
    prefs_->net_default_server = server->input->value();
    prefs_->net_default_login = login->input->value();
    prefs_->net_default_pwd = password->input->value();
    prefs_->net_default_venue = venue->input->value();
}

void NetPanel::update_state(bool relayout_main) {
    const int state = ops ? ops->state() : 0;
    const bool tunnel = ops && ops->uses_tunnel();
    const bool drives = !ops || (ops->perms() & 0x1);
    if (state < 0 || state >= CONNECTION_STATES) return;
    // The settings keep what made the last successful connection.
    if (state == 2) store_fields();
    const StateTexts& texts = STATE_TEXTS[state];
    const char* text = tunnel ? texts.tunnel_text : texts.text;
    status_image->select_image(state);
    status_image->redraw();
    show_if(status_text, state != 0);
    if (text) status_text->label(tr(text));
    connect_button->label(tr(texts.button));
    connect_button->tooltip(tr(texts.tip));
    Fl_Widget* inputs[] = {server, login, password, venue};
    for (Fl_Widget* w : inputs) show_if(w, state == 0);
    show_if(panic_button, state == 2 && drives);
    show_if(delay, state == 2 && !drives);
    show_if(blank_field, state == 2);
    relayout();
    redraw();
    if (relayout_main && parent()) {
        // The row around the panel packs its new size.
        for (Fl_Widget* w = parent(); w; w = w->parent())
            if (ControlPanel* p = dynamic_cast<ControlPanel*>(w)) p->relayout();
        if (window()) window()->redraw();
    }
}

void NetPanel::set_status(const char* text) {
    status_text->label(text);
    status_text->show();
    relayout();
    redraw();
}

void NetPanel::connect_clicked() {
    if (!ops) return;
    switch (ops->state()) {
        case 0: {
            // All three are validated, so that each label shows its own verdict.
            const bool s = server->validate();
            const bool l = login->validate();
            const bool v = venue->validate();
            if (s && l && v)
                ops->connect(server->input->value(), login->input->value(),
                             password->input->value(), venue->input->value());
            return;
        }
        case 1:
        case 3:
            ops->disconnect(true);
            return;
        case 2:
            ops->disconnect(false);
            return;
        default:
            return;
    }
}

void NetPanel::relayout() {
    outer->resize(x(), y(), w(), h());
}

bool NetPanel::preferred_size(int* pw, int* ph) {
    int mw = 0, mh = 0;
    outer->measure(mw, mh);
    *pw = mw;
    *ph = mh;
    return true;
}

ControlPanel* make_net_panel(const PanelContext& ctx) {
    return ctx.net ? new NetPanel(ctx, ctx.net) : nullptr;
}
