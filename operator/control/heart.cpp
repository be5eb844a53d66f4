/*
 * Builds and tears down the application controller and applies the command line to its settings.
 * The constructor loads the settings before it builds the language table, because the language to
 * pick comes from those settings. It then fills the About and welcome texts from translated
 * templates, starts an empty document and makes the network link the network part. The destructor
 * takes the network link out before anything it reports to is freed, and writes the settings only
 * while write_settings_at_exit is still set.
 */
#include "operator/control/heart.h"
#include "operator/control/net_link.h"

#include <iostream>
#include <vector>

#include "model/string_helpers.h"
#include "model/sub_list.h"
#include "model/subtitle_doc.h"
#include "operator/settings/command_line.h"
#include "operator/settings/lang_table.h"
#include "operator/settings/prefs.h"
#include "operator/settings/screens.h"
#include "widgets/styled_text_visit.h"

Heart* heart = nullptr;

namespace {

constexpr int VERSION_MAJOR = 4;
constexpr int VERSION_MINOR = 5;
constexpr int ABOUT_YEAR = 2022;

}  // namespace

Heart::Heart(const LocaleName* locale, Screens* screens)
    : doc(nullptr),
      prefs(nullptr),
      rebuild(false),
      lang(nullptr),
      shown(-2),
      last_shown(-2),
      cursor(-1),
      blank_pending(false),
      edit_index(-1),
      saved_screensaver(-1),
      write_settings_at_exit(true),
      screens_(screens ? screens : &system_screens()) {
    // screens_ is used rather than screens, so a null argument has already become the system's
    // screens.
    prefs = new Prefs(locale, screens_);
    prefs->load();
    lang = new LangTable();
    lang->set_current(lang->language_index(prefs->language.c_str()));
    string_appendf(about_text, lang->translate(ABOUT_TEMPLATE), VERSION_MAJOR, VERSION_MINOR,
                   ABOUT_YEAR);
    string_appendf(splash_text, lang->translate(WELCOME_TEMPLATE), VERSION_MAJOR, VERSION_MINOR);
    doc = new SubtitleDoc();
    doc->subs->clear();
    // The link is installed as the network part at once, so network calls from then on reach it
    // rather than the do-nothing default.
    net_link = new NetLink(*this);
    set_network_part(net_link);
}

Heart::~Heart() {
    // First: stops the node's and the tunnel's threads while everything they may report to
    // still exists.
    leave(net_link);
    delete net_link;
    net_link = nullptr;
    show_billboard(false);
    delete doc;
    doc = nullptr;
    // Settings are saved while prefs is still alive; apply_command_line clears the flag for a
    // command line that asks to end at once.
    if (write_settings_at_exit) prefs->save();
    delete prefs;  // the store is written here
    prefs = nullptr;
    delete lang;
    lang = nullptr;
}

bool Heart::apply_command_line(int argc, const char* const* argv, int& exit_code) {
    std::vector<std::uint32_t> palette;
    colors_to_rgb(CANDY_SLOTS, prefs->candy_colors, palette);
    CommandLine* cmd =
        new CommandLine(argc, argv, palette, prefs->title_font_color, std::cout, std::cerr, lang);
    // A result of 0 or more means the run ends now with that code; a negative one means the user
    // interface is to start.
    exit_code = cmd->process();
    if (exit_code >= 0) {
        if (cmd->end_at_once) write_settings_at_exit = false;
        delete cmd;
        return false;
    }
    // Bit 1 of the flags turns full screen off in the stored settings.
    if (cmd->flags & 1u) prefs->fullscreen = 0;
    if (!cmd->user.empty()) prefs->net_default_login = cmd->user;
    if (!cmd->password.empty()) prefs->set_password(cmd->password);
    if (!cmd->venue.empty()) prefs->net_default_venue = cmd->venue;
    if (!cmd->server.empty()) prefs->net_default_server = cmd->server;
    // Unlike the fields above, the protocol is always copied, even when the command line gave
    // none.
    prefs->protocol = cmd->protocol;
    if (cmd->options.count("input-file"))
        start_files = cmd->options["input-file"].as<std::vector<std::string>>();
    exit_code = 0;
    delete cmd;
    return true;
}
