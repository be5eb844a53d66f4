/*
 * Keeps the operator settings record in the toolkit's per-user preferences store, and fits window
 * rectangles to a screen's work area. The visit_stored template is the single list of stored
 * fields and their keys. Loader reads each key into its field, Saver writes it, and Names only
 * collects the key names, so all three stay in step with that one list. The network password goes
 * through the protected store: load opens it and keeps the sealed and unopened forms, and save
 * seals it again or falls back to those forms. The constructor only sets defaults; load fills the
 * record, and save rewrites every entry.
 */
#include "operator/settings/prefs.h"

#include <FL/Fl_Preferences.H>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "model/candy_palette.h"
#include "model/debug_log.h"
#include "operator/settings/locale_name.h"
#include "operator/settings/protected_store.h"
#include "operator/settings/screens.h"

namespace {

const char* const VENDOR = "Brimwell";
const char* const APPLICATION = "Lumoquill";
const char* const PASSWORD_KEY = "net-default-pwd";

// The store writes a version of its own; older stores are migrated up to it.
constexpr int VERSION_MAJOR = 4;
// load compares the file's version keys with this pair and then stamps it into the record, so any
// older file gets the migrations once.
constexpr int VERSION_MINOR = 5;

// Slots are numbered from 1, so slot 0 of candy_colors is "candy-color-1"; 32 bytes hold the
// prefix and any int.
std::string candy_key(int number) {
    char key[32];
    std::snprintf(key, sizeof key, "candy-color-%i", number);
    return key;
}

// Reads every key into the fields, counting what the store holds.
class Loader {
public:
    explicit Loader(Fl_Preferences& p) : p_(p) {}
    int found = 0;

    // Fl_Preferences::get allocates the text, which must be freed with free, and returns nonzero
    // when the key exists; the field's current value is the default, so a missing key keeps what
    // set_defaults gave.
    void text(const char* key, std::string& field) {
        char* value = nullptr;
        found += p_.get(key, value, field.c_str()) ? 1 : 0;
        if (value) field = value;
        std::free(value);
    }
    // value starts as the field, so an absent key leaves the field unchanged.
    void integer(const char* key, int& field) {
        int value = field;
        found += p_.get(key, value, field) ? 1 : 0;
        field = value;
    }
    // Colours pass through int, the only integer type the store reads.
    void color(const char* key, Fl_Color& field) {
        int value = static_cast<int>(field);
        found += p_.get(key, value, static_cast<int>(field)) ? 1 : 0;
        field = static_cast<Fl_Color>(value);
    }
    void real(const char* key, double& field) {
        double value = field;
        found += p_.get(key, value, field) ? 1 : 0;
        field = value;
    }
    // The stored count is capped at CANDY_SLOTS; with a count of 5, keys 1..5 fill slots 0..4 and
    // the later slots keep their defaults, and a count of 0 or less reads no slot.
    void candy(Fl_Color* slots) {
        int count = CANDY_SLOTS;
        found += p_.get("candy-color-count", count, CANDY_SLOTS) ? 1 : 0;
        if (count > CANDY_SLOTS) count = CANDY_SLOTS;
        for (int i = 1; i <= count; ++i) color(candy_key(i).c_str(), slots[i - 1]);
    }
    // Read as plain text; load decides afterwards whether the text is sealed.
    void password(const char* key, std::string& field) { text(key, field); }

private:
    Fl_Preferences& p_;
};

// Says in plain words, on the standard error stream, that a password could not be sealed.
void tell_unsealed(const ProtectedStore& store) {
    std::fprintf(
        stderr,
        "The network password cannot be stored safely: %s. The password stored in the "
        "settings stays as it was.\n",
        store.problem().empty() ? "the password store does not work" : store.problem().c_str());
    std::fflush(stderr);
}

// Writes every key in visiting order.
class Saver {
public:
    // stored: the password entry as the file held it; told: whether the user already knows
    // that the password cannot be sealed.
    Saver(Fl_Preferences& p, ProtectedStore& store, const std::string& unopened,
          const std::string& stored, bool& told)
        : p_(p), store_(store), unopened_(unopened), stored_(stored), told_(told) {}

    void text(const char* key, std::string& field) { p_.set(key, field.c_str()); }
    void integer(const char* key, int& field) { p_.set(key, field); }
    void color(const char* key, Fl_Color& field) { p_.set(key, static_cast<int>(field)); }
    void real(const char* key, double& field) { p_.set(key, field); }
    // Always writes the full count and every slot, so a file with fewer slots gets all of them at
    // the next save.
    void candy(Fl_Color* slots) {
        p_.set("candy-color-count", CANDY_SLOTS);
        for (int i = 1; i <= CANDY_SLOTS; ++i) color(candy_key(i).c_str(), slots[i - 1]);
    }
    // Three cases: an empty field with a sealed password that could not be opened writes that
    // password back unchanged; otherwise the field is sealed; if sealing fails, the entry as
    // loaded goes back and the message is printed only while told_ is still false, a flag shared
    // with set_password.
    void password(const char* key, std::string& field) {
        std::string sealed;
        if (field.empty() && !unopened_.empty()) {
            sealed = unopened_;
        } else if (!store_.protect(field, sealed)) {
            // Never in the clear, and never at the cost of the old one: the entry stays as
            // it was.
            if (!told_) tell_unsealed(store_);
            told_ = true;
            sealed = stored_;
        }
        p_.set(key, sealed.c_str());
    }

private:
    Fl_Preferences& p_;
    ProtectedStore& store_;
    // These are references into the Prefs record, so a Saver must not outlive the save call that
    // builds it.
    const std::string& unopened_;
    const std::string& stored_;
    bool& told_;
};

// The names of every key this record owns.
class Names {
public:
    // Kept in visiting order; save uses the list to tell this record's keys from other entries.
    std::vector<std::string> names;
    void text(const char* key, std::string&) { names.emplace_back(key); }
    void integer(const char* key, int&) { names.emplace_back(key); }
    void color(const char* key, Fl_Color&) { names.emplace_back(key); }
    void real(const char* key, double&) { names.emplace_back(key); }
    void candy(Fl_Color*) {
        names.emplace_back("candy-color-count");
        for (int i = 1; i <= CANDY_SLOTS; ++i) names.push_back(candy_key(i));
    }
    void password(const char* key, std::string&) { names.emplace_back(key); }
};

}  // namespace

// With a 1920 x 1040 work area at (0, 0): w = min(800, 1728) = 800, h = min(600, 936) = 600, x =
// 560, y = 220. A 640 x 480 area gives 576 x 432 at (32, 24).
void default_window_rect(int& w, int& h, int& x, int& y, Screens& screens) {
    ScreenRect a = screens.work_area_under_mouse();
    w = std::min(800, a.w * 9 / 10);
    h = std::min(600, a.h * 9 / 10);
    x = a.x + (a.w - w) / 2;
    y = a.y + (a.h - h) / 2;
}

void default_window_rect(int& w, int& h, int& x, int& y) {
    default_window_rect(w, h, x, y, system_screens());
}

// Clamps the left and top edges and the size first, then recentres on any axis that still
// overflows on the right or bottom. With an area of (0, 0, 1920, 1080), x = 1500 and w = 800 give
// x + w = 2300, so x becomes (1920 - 800) / 2 = 560 and the result is false.
bool fit_rect_to_work_area(int& x, int& y, int& w, int& h, Screens& screens) {
    ScreenRect a = screens.work_area_under_mouse();
    const int x0 = x, y0 = y, w0 = w, h0 = h;
    if (x < a.x) x = a.x;
    if (y < a.y) y = a.y;
    if (w > a.w) w = a.w;
    if (h > a.h) h = a.h;
    if (x + w > a.x + a.w) x = a.x + (a.w - w) / 2;
    if (y + h > a.y + a.h) y = a.y + (a.h - h) / 2;
    return x == x0 && y == y0 && w == w0 && h == h0;
}

bool fit_rect_to_work_area(int& x, int& y, int& w, int& h) {
    return fit_rect_to_work_area(x, y, w, h, system_screens());
}

// Adding a field here gives it loading, saving and key listing at once; the order here is the
// order of the file. protocol and fullscreen are not listed, so they are never stored.
template <class Visitor>
void Prefs::visit_stored(Visitor& v) {
    v.text("load-path", load_path);
    v.integer("use-candy-colors", use_candy_colors);
    v.candy(candy_colors);
    v.integer("with-spaces", with_spaces);
    v.real("title-height", title_height);
    v.integer("title-font-size", title_font_size);
    v.color("title-font-color", title_font_color);
    v.integer("title-font", title_font);
    v.integer("title-border-size", title_border_size);
    v.integer("bb-title-font-size", bb_title_font_size);
    v.color("bb-title-font-color", bb_title_font_color);
    v.integer("bb-title-font", bb_title_font);
    v.integer("bb-title-border-size", bb_title_border_size);
    v.integer("list-font-size", list_font_size);
    v.color("list-font-color", list_font_color);
    v.color("list-font-comment-color", list_font_comment_color);
    v.integer("ui-font-size", ui_font_size);
    v.integer("main-window-x", main_window_x);
    v.integer("main-window-y", main_window_y);
    v.integer("main-window-width", main_window_width);
    v.integer("main-window-height", main_window_height);
    v.integer("on-top", on_top);
    v.integer("subtitle-numbers", subtitle_numbers);
    v.integer("allow-blank-subs", allow_blank_subs);
    v.text("language", language);
    v.text("net-default-server", net_default_server);
    v.text("net-default-login", net_default_login);
    v.password(PASSWORD_KEY, net_default_pwd);
    v.text("net-default-venue", net_default_venue);
    v.integer("bb-visible", bb_visible);
    v.integer("bb-fullscreen", bb_fullscreen);
    v.integer("bb-ontop", bb_ontop);
    v.integer("bb-screen-num", bb_screen_num);
    v.integer("bb-window-x", bb_window_x);
    v.integer("bb-window-y", bb_window_y);
    v.integer("bb-window-width", bb_window_width);
    v.integer("bb-window-height", bb_window_height);
    v.integer("net-panel-visible", net_panel_visible);
    v.integer("bb-panel-visible", bb_panel_visible);
    v.integer("version-major", version_major);
    v.integer("version-minor", version_minor);
}

// The locale name is read once and kept, because set_defaults needs it at every load. Members
// initialise in declaration order, so prefs_ exists before the body calls key_path.
Prefs::Prefs(const LocaleName* locale, Screens* screens, ProtectedStore* store)
    : locale_name_(locale ? locale->user_locale_name() : SystemLocaleName().user_locale_name()),
      screens_(screens ? screens : &system_screens()),
      store_(store),
      own_store_(false),
      prefs_(new Fl_Preferences(Fl_Preferences::USER, VENDOR, APPLICATION)) {
    // With no store given, one is made on the key file beside the settings and deleted with the
    // record.
    if (!store_) {
        store_ = new SodiumProtectedStore(key_path());
        own_store_ = true;
    }
    set_defaults();
}

Prefs::~Prefs() {
    delete prefs_;
    if (own_store_) delete store_;
}

std::string Prefs::settings_path() const {
    // The toolkit names only the folder of its data beside the file: "<dir>/<application>/".
    char path[4096];
    // Makes the path empty when getUserdataPath writes nothing.
    path[0] = '\0';
    prefs_->getUserdataPath(path, sizeof path);
    std::string dir = path;
    // getUserdataPath makes that folder; nothing of ours goes there, so leave no trace.
    if (!dir.empty()) rmdir(dir.c_str());
    while (!dir.empty() && dir.back() == '/') dir.pop_back();
    // "<dir>/<application>/" becomes "<dir>/<application>.prefs".
    return dir + ".prefs";
}

std::string Prefs::key_path() const {
    std::string path = settings_path();
    const std::string ext = ".prefs";
    // Cuts the ".prefs" that settings_path appends; a path no longer than that suffix is kept
    // whole.
    if (path.size() > ext.size()) path.resize(path.size() - ext.size());
    return path + ".key";
}

void Prefs::set_defaults() {
    load_path.clear();
    use_candy_colors = 3;
    const std::vector<std::uint32_t> candy = default_candy_palette();
    // Indexes the palette up to CANDY_SLOTS - 1, so it must hold at least that many colours.
    for (int i = 0; i < CANDY_SLOTS; ++i) candy_colors[i] = candy[static_cast<size_t>(i)];
    with_spaces = 1;
    title_height = 0.3;
    title_font_size = 30;
    title_font_color = DEFAULT_TITLE_COLOR;
    title_font = 0;
    title_border_size = 0;
    bb_title_font_size = 40;
    bb_title_font_color = 0xFFFFFF00u;
    bb_title_font = 0;
    bb_title_border_size = 0;
    list_font_size = 24;
    list_font_color = 63;
    list_font_comment_color = 248;
    ui_font_size = 16;
    default_window_rect(main_window_width, main_window_height, main_window_x, main_window_y,
                        *screens_);
    on_top = 1;
    subtitle_numbers = 0;
    allow_blank_subs = 1;
    // A locale such as "cs_CZ.UTF-8" gives "Česky"; any other gives an empty name.
    language = default_language_for_locale(locale_name_);
    net_default_server.clear();
    net_default_login.clear();
    net_default_pwd.clear();
    net_default_venue.clear();
    bb_visible = 0;
    bb_fullscreen = 1;
    bb_ontop = 1;
    bb_screen_num = -1;
    bb_window_x = 0;
    bb_window_y = 0;
    bb_window_width = -1;
    bb_window_height = -1;
    // -1 tells load to work out the panel's visibility from the network fields.
    net_panel_visible = -1;
    bb_panel_visible = 0;
    // -1 makes a file without version keys count as older than 4.5.
    version_major = -1;
    version_minor = -1;
    protocol = 2;
    fullscreen = 1;
    // Clears the password state of the previous load, so load starts fresh.
    unopened_pwd_.clear();
    stored_pwd_.clear();
    pwd_problem_told_ = false;
}

// Sealing here is only a trial, and its result is thrown away; save seals again. The field changes
// even on failure, so this run uses the new password, and save then writes the old entry back
// without a second message.
bool Prefs::set_password(const std::string& password) {
    net_default_pwd = password;
    std::string sealed;
    if (store_->protect(password, sealed)) return true;
    tell_unsealed(*store_);
    pwd_problem_told_ = true;
    return false;
}

int Prefs::load() {
    // Resetting first makes keys missing from the file take defaults, not values left over from
    // before.
    set_defaults();
    Loader loader(*prefs_);
    visit_stored(loader);

    // The password arrives as stored; open it, or take a plain one from an older file (it is
    // sealed at the next save).
    stored_pwd_ = net_default_pwd;
    // A plain password stays in the field and is sealed at the next save. A sealed one that cannot
    // be opened leaves the field empty and is kept in unopened_pwd_, so that save writes it back.
    if (store_->is_protected(net_default_pwd)) {
        std::string stored;
        stored.swap(net_default_pwd);
        if (!store_->unprotect(stored, net_default_pwd)) {
            net_default_pwd.clear();
            unopened_pwd_ = stored;
        }
    }

    // Versions 4.4 and 3.9 count as older, 4.5 does not, and a file without version keys (-1)
    // counts as older.
    bool before_4_5 = version_major < VERSION_MAJOR ||
                      (version_major == VERSION_MAJOR && version_minor < VERSION_MINOR);
    if (before_4_5 && use_candy_colors == 2) use_candy_colors = 3;
    version_major = VERSION_MAJOR;
    version_minor = VERSION_MINOR;
    // The panel is shown when any network entry is present, an unopened password included.
    if (net_panel_visible == -1) {
        net_panel_visible = (!net_default_server.empty() || !net_default_login.empty() ||
                             !net_default_pwd.empty() || !unopened_pwd_.empty())
                                ? 1
                                : 0;
    }
    // The candy count key counts as one key, like each slot.
    return loader.found;
}

void Prefs::save() {
    // Entries this record does not know (from another version) are kept, after its own, so
    // that the file lists its keys in their order whatever order an older file had.
    Names own;
    visit_stored(own);
    std::vector<std::pair<std::string, std::string>> others;
    // Other entries are read before the delete below, which would lose them.
    for (int i = 0; i < prefs_->entries(); ++i) {
        const char* name = prefs_->entry(i);
        if (!name || std::find(own.names.begin(), own.names.end(), name) != own.names.end())
            continue;
        char* value = nullptr;
        // Every entry is read as text, which keeps it whatever its type was.
        prefs_->get(name, value, "");
        others.emplace_back(name, value ? value : "");
        std::free(value);
    }
    // Deleting everything and writing back puts this record's keys first, in visiting order, and
    // the other entries after them.
    prefs_->deleteAllEntries();
    Saver saver(*prefs_, *store_, unopened_pwd_, stored_pwd_, pwd_problem_told_);
    visit_stored(saver);
    for (auto& entry : others) prefs_->set(entry.first.c_str(), entry.second.c_str());
}
