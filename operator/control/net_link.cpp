/*
 * Bridges the controller and the network controller. Outgoing subtitles, uploads and connection
 * requests go to the owned NetHeart. NetHeart's callbacks come back as the controller's show,
 * cursor, loading and control-update operations. Status text goes to the attached network panel,
 * when there is one.
 */
#include "operator/control/net_link.h"

#include <FL/Fl.H>

#include "operator/control/heart.h"
#include "operator/settings/lang_table.h"
#include "operator/settings/prefs.h"
#include "tunnel/lumo_drill.h"

NetLink::NetLink(Heart& owner)
    : heart_(owner), net_(new NetHeart(this, &poster_, &timers_, nullptr, LumoDrill::Maker())) {}

NetLink::~NetLink() {
    // Resetting here removes NetHeart before the poster and timers it was given.
    net_.reset();
}

void NetLink::send_subtitle(const char* text, int index) {
    // A null text goes out as an empty one.
    net_->SendSubtitle(text ? text : "", index);
}

void NetLink::upload_subtitles(const SubtitleDoc& doc) {
    net_->UploadSubtitles(&doc);
}

void NetLink::show_at(int number, const std::string& text) {
    heart_.show_at(number, text.c_str());
}

void NetLink::set_cursor(int index, bool hide) {
    heart_.set_cursor(index, hide);
}

void NetLink::update_controls() {
    heart_.update_controls(false);
    // The panel is refreshed only while one is attached.
    if (view_) view_->update_state(true);
}

void NetLink::load_network_subtitles(const std::string& text, const std::string& name) {
    heart_.load_network_subtitles(text, name);
}

int NetLink::protocol_version() const {
    // Without settings, protocol 2 is reported.
    return heart_.prefs ? heart_.prefs->protocol : 2;
}

const char* NetLink::translate(const char* english) const {
    return heart_.lang ? heart_.lang->translate(english) : english;
}

void NetLink::show_net_message(const char* text) {
    if (view_) view_->set_status(text);
}

void NetLink::flush() {
    Fl::flush();
}

void NetLink::connect(const std::string& server, const std::string& login,
                      const std::string& password, const std::string& venue) {
    net_->Connect(server, login, password, venue);
}
