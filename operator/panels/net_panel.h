// The network panel: the connection's status image and text, the server, login, password and
// venue fields, one button that connects, cancels or disconnects by the connection state,
// "Panic!" for an operator who drives and the delay of received subtitles for one who follows.
// It holds no connection state of its own: it always shows the network controller's, read
// through NetPanelOps. GUI thread only.
#pragma once

#include <FL/Fl_Button.H>

#include <cstdint>
#include <string>

#include "operator/panels/control_panel.h"
#include "operator/panels/panel_context.h"
#include "widgets/body_pack.h"
#include "widgets/lumo_button.h"
#include "widgets/lumo_input.h"

class NetPanel;

// What the panel asks of the network controller.
class NetPanelOps {
public:
    virtual ~NetPanelOps() = default;
    // 0 disconnected, 1 connecting, 2 connected, 3 disconnecting.
    virtual int state() const = 0;
    virtual unsigned perms() const = 0;
    virtual bool uses_tunnel() const = 0;
    virtual void connect(const std::string& server, const std::string& login,
                         const std::string& password, const std::string& venue) = 0;
    virtual void disconnect(bool force) = 0;
    virtual void panic() = 0;
    // The delay of received subtitles, in milliseconds.
    virtual std::int64_t delay_ms() const = 0;
    virtual void set_delay_ms(std::int64_t ms) = 0;
    // The panel that shows the state and the controller's messages, while it exists.
    virtual void set_view(NetPanel* view) = 0;
    virtual void leave_view(NetPanel* view) = 0;
};

// Seconds, 0 to 60 in steps of 0.1; a change sets the controller's delay.
class DelaySpinner : public LumoSpinner {
public:
    DelaySpinner(NetPanel* owner, Skin* skin, const char* label_text);
    int input_changed() override;
    NetPanel* panel;
};

class NetPanel : public ControlPanel {
public:
    // ops null: the panel shows state 0 and its buttons do nothing.
    NetPanel(const PanelContext& ctx, NetPanelOps* ops);
    ~NetPanel() override;

    // Shows the controller's connection state; with relayout the main panel is laid out again.
    void update_state(bool relayout);
    // A message of the network controller in the status text, until the next state change.
    // The text is not copied (translations live as long as the language table).
    void set_status(const char* text);
    // The connect button's action in the current state.
    void connect_clicked();

    void relayout() override;
    bool preferred_size(int* w, int* h) override;

    BodyPack* outer;
    BodyPack* fields;
    BodyPack* top_row;
    BodyPack* middle_row;
    BodyPack* bottom_row;
    BodyPack* image_column;
    // These two are sized for the widest of the labels their states give them.
    LumoButtonT<Fl_Button>* status_text;
    LumoButtonT<Fl_Button>* connect_button;
    ImageButton* status_image;
    LumoInputNonEmpty* server;
    LumoInputNonEmpty* login;
    LumoSecretInput* password;
    LumoInputNonEmpty* venue;
    DelaySpinner* delay;
    LumoButtonT<Fl_Button>* panic_button;
    LumoButtonT<Fl_Button>* blank_field;
    NetPanelOps* ops;

private:
    const char* tr(const char* english) const;
    void store_fields();

    Prefs* prefs_;
    const LangTable* lang_;
};

// The row's factory: a network panel served by the context's network operations.
ControlPanel* make_net_panel(const PanelContext& ctx);
