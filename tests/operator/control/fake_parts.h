// Fakes of every part the controller drives, recording what each was handed in one place, so
// that controller tests read the whole story of an operation.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "model/sub_list.h"
#include "model/subtitle.h"
#include "operator/control/heart.h"

namespace lumo_test {

// One message handed to the fake network: the text, with "<null>" standing for a null pointer, and
// the subtitle index. Equality compares both fields, so a whole vector of them can be checked with
// one EXPECT_EQ.
struct Sent {
    std::string text;
    int index;
    bool operator==(const Sent& o) const { return text == o.text && index == o.index; }
};
// googletest finds this overload when it prints a Sent in a failed assertion. It writes the quoted
// text, then the index.
inline void PrintTo(const Sent& s, std::ostream* os) {
    *os << '"' << s.text << "\" " << s.index;
}

// Everything the fakes saw, and the answers they give.
struct PartsRecord {
    std::vector<std::string> title;  // "<null>" for no text
    int title_redraws = 0;
    // Gets the text of every open and every set_text call in order, so an open appears as one
    // entry ahead of any later set_text entries.
    std::vector<std::string> billboard;
    // Starts true, so exists() reports a billboard before any open call. close clears it, while
    // hide only counts in billboard_hides and leaves it set.
    bool billboard_open = true;
    // open, move, set_fullscreen and set_top write these three fields, and rect() and fullscreen()
    // read them back.
    ScreenRect billboard_rect{};
    bool billboard_full = false;
    bool billboard_top = false;
    int billboard_opens = 0;
    int billboard_hides = 0;
    // No fake changes this flag, so the window exists only when a test sets it.
    bool window_exists = false;
    ScreenRect window_rect{};
    bool window_full = false;
    int window_shows = 0;
    int window_hides = 0;
    // Each set_check call in order, as the check and its new state.
    std::vector<std::pair<DashCheck, bool>> checks;
    int quit_stops = 0;
    std::vector<Sent> net;
    int uploads = 0;
    // Returned unchanged by FakeNetwork::permissions. Tests may overwrite it.
    unsigned permissions = 15;
    std::vector<int> recorded;  // shown index, -2 for a hide
    // The answer FakeRecorder::clicked_reset gives. Setting it false makes the controller's open
    // action stop before uploading.
    bool recorder_ok = true;
    // list_first, list_documents and indicator hold the arguments of set_first, set_document and
    // show_mark_indicator, in call order.
    std::vector<int> list_first;
    std::vector<int> list_documents;
    std::vector<bool> indicator;
    int list_relayouts = 0;
    int candy_changes = 0;
    std::vector<int> seeks;  // indexes the player was moved to
    bool player_exists = true;
    bool playing = false;
    bool resume = false;
    int toggles = 0;
    // The list FakePlayer::seek searches. It is not owned. While it is null, seeks stay empty.
    const SubList* list = nullptr;
    // Returned as is by choose_subtitle_files. Empty plays the part of a cancelled chooser.
    std::vector<std::string> chosen;
    int choose_calls = 0;
    // choose_save_path copies save_path into its out argument and returns save_ok. save_suggested
    // keeps the name the controller proposed.
    bool save_ok = false;
    std::string save_path;
    std::string save_suggested;
    int save_calls = 0;
    // The palette chooser's answer works the same way as the save answer. palette_start records
    // the folder the chooser was opened in.
    std::string palette_path;
    bool palette_ok = false;
    std::string palette_start;
    // The fake edit box's content. A null text sets it to the empty string.
    std::string editor;
    bool edit_mode = false;
    // One flag per DashSlot, indexed by the enum's integer value, with COUNT as the size. All
    // start false; FakeParts then sets CLICK.
    bool visible[static_cast<int>(DashSlot::COUNT)] = {};
    std::vector<bool> click_active;  // each switch of the clicking panel's activity
    // A copy of each plan handed to apply_controls.
    std::vector<ControlsPlan> plans;
    int dash_relayouts = 0;
    // Returned by FakeTitle::height and FakeBillboard::title_height. Both are 0 unless a test sets
    // them.
    int title_height = 0;
    int billboard_title_height = 0;
    int title_refreshes = 0;
    int billboard_refreshes = 0;
    std::vector<std::pair<bool, int>> font_targets;  // (billboard, reference height)
    std::vector<std::pair<bool, int>> font_heights;  // (billboard, height)

    // Clears only the call logs of titles, billboard text, network sends, recordings, first rows,
    // seeks and the indicator. Counters, answers and the other logs, such as list_documents,
    // checks, plans and click_active, keep their contents.
    void forget() {
        title.clear();
        billboard.clear();
        net.clear();
        recorded.clear();
        list_first.clear();
        seeks.clear();
        indicator.clear();
    }
};

// Logs each text and ignores the PaintList. redraw and refresh only count.
struct FakeTitle : TitlePart {
    PartsRecord* r;
    explicit FakeTitle(PartsRecord* rec) : r(rec) {}
    void set_text(const char* t, const PaintList*) override {
        r->title.push_back(t ? t : "<null>");
    }
    void redraw() override { ++r->title_redraws; }
    void refresh() override { ++r->title_refreshes; }
    int height() const override { return r->title_height; }
};
// open overwrites all of the billboard's geometry and logs the text. close only clears
// billboard_open, so exists() is false until the next open.
struct FakeBillboard : BillboardPart {
    PartsRecord* r;
    explicit FakeBillboard(PartsRecord* rec) : r(rec) {}
    bool exists() const override { return r->billboard_open; }
    void open(const ScreenRect& rect, bool full, bool top, const char* t,
              const PaintList*) override {
        r->billboard_open = true;
        r->billboard_rect = rect;
        r->billboard_full = full;
        r->billboard_top = top;
        ++r->billboard_opens;
        r->billboard.push_back(t ? t : "<null>");
    }
    void close() override { r->billboard_open = false; }
    void hide() override { ++r->billboard_hides; }
    void set_text(const char* t, const PaintList*) override {
        r->billboard.push_back(t ? t : "<null>");
    }
    ScreenRect rect() const override { return r->billboard_rect; }
    void move(const ScreenRect& rect) override { r->billboard_rect = rect; }
    bool fullscreen() const override { return r->billboard_full; }
    void set_fullscreen(bool on) override { r->billboard_full = on; }
    void set_top(bool top) override { r->billboard_top = top; }
    void refresh() override { ++r->billboard_refreshes; }
    int title_height() const override { return r->billboard_title_height; }
};
// A main window that only records; deferred work runs at once.
struct FakeWindow : WindowPart {
    PartsRecord* r;
    explicit FakeWindow(PartsRecord* rec) : r(rec) {}
    bool exists() const override { return r->window_exists; }
    ScreenRect rect() const override { return r->window_rect; }
    bool fullscreen() const override { return r->window_full; }
    // Turning fullscreen off puts back the given rect. Turning it on leaves window_rect as it was.
    void set_fullscreen(bool on, const ScreenRect& restore) override {
        r->window_full = on;
        if (!on) r->window_rect = restore;
    }
    void resize(const ScreenRect& rect) override { r->window_rect = rect; }
    void show() override { ++r->window_shows; }
    void hide() override { ++r->window_hides; }
};
// Each call is appended to its log or counted, in order.
struct FakeList : ListPart {
    PartsRecord* r;
    explicit FakeList(PartsRecord* rec) : r(rec) {}
    void show_mark_indicator(bool on) override { r->indicator.push_back(on); }
    void set_first(int i) override { r->list_first.push_back(i); }
    void relayout() override { ++r->list_relayouts; }
    void set_document(int first) override { r->list_documents.push_back(first); }
    void colors_changed() override { ++r->candy_changes; }
};
struct FakePlayer : PlayerPart {
    PartsRecord* r;
    explicit FakePlayer(PartsRecord* rec) : r(rec) {}
    // Finds the subtitle's position by address, so an equal copy from outside the list is never
    // found. For a list of three where s is the third element, 2 is pushed. If s is not in the
    // list, nothing is pushed.
    void seek(const Subtitle& s) override {
        if (!r->list) return;
        int i = 0;
        for (const Subtitle& x : *r->list) {
            if (&x == &s) r->seeks.push_back(i);
            ++i;
        }
    }
    bool exists() const override { return r->player_exists; }
    bool playing() const override { return r->playing; }
    bool has_resume_time() const override { return r->resume; }
    void toggle_play() override { ++r->toggles; }
    void stop_for_quit() override { ++r->quit_stops; }
};
struct FakeRecorder : RecorderPart {
    PartsRecord* r;
    explicit FakeRecorder(PartsRecord* rec) : r(rec) {}
    // Only the index is kept; the subtitle itself is ignored.
    void record_show(const Subtitle&, int i) override { r->recorded.push_back(i); }
    void record_hide() override { r->recorded.push_back(-2); }
    bool clicked_reset() override { return r->recorder_ok; }
};
struct FakeNetwork : NetworkPart {
    PartsRecord* r;
    explicit FakeNetwork(PartsRecord* rec) : r(rec) {}
    // A null text is logged as "<null>", the same as the title and billboard fakes.
    void send_subtitle(const char* t, int i) override { r->net.push_back({t ? t : "<null>", i}); }
    void upload_subtitles(const SubtitleDoc&) override { ++r->uploads; }
    unsigned permissions() const override { return r->permissions; }
};
struct FakeChooser : ChooserPart {
    PartsRecord* r;
    explicit FakeChooser(PartsRecord* rec) : r(rec) {}
    // Fails the running test unless the controller asks for up to 4 files, then counts the call
    // and hands back chosen.
    std::vector<std::string> choose_subtitle_files(int max_files) override {
        EXPECT_EQ(max_files, 4);
        ++r->choose_calls;
        return r->chosen;
    }
    bool choose_save_path(const std::string& suggested, std::string& path) override {
        ++r->save_calls;
        r->save_suggested = suggested;
        path = r->save_path;
        return r->save_ok;
    }
    // The first argument is ignored. The start folder is kept so tests can check where the chooser
    // opened.
    bool choose_palette_file(bool, const std::string& start, std::string& path) override {
        r->palette_start = start;
        path = r->palette_path;
        return r->palette_ok;
    }
};
struct FakeEdit : EditPart {
    PartsRecord* r;
    explicit FakeEdit(PartsRecord* rec) : r(rec) {}
    void set_text(const char* t) override { r->editor = t ? t : ""; }
    std::string text() const override { return r->editor; }
};
struct FakeDash : DashPart {
    PartsRecord* r;
    explicit FakeDash(PartsRecord* rec) : r(rec) {}
    // Visibility reads and writes the flag array. set_active records only the CLICK slot, and
    // calls for other slots leave no trace.
    bool visible(DashSlot s) const override { return r->visible[static_cast<int>(s)]; }
    void set_visible(DashSlot s, bool on) override { r->visible[static_cast<int>(s)] = on; }
    void set_active(DashSlot s, bool on) override {
        if (s == DashSlot::CLICK) r->click_active.push_back(on);
    }
    void set_edit_mode(bool on) override { r->edit_mode = on; }
    void apply_controls(const ControlsPlan& p) override { r->plans.push_back(p); }
    void set_check(DashCheck c, bool on) override { r->checks.push_back({c, on}); }
    // The argument is ignored; each call only counts.
    void relayout(bool) override { ++r->dash_relayouts; }
    void set_font_target(bool billboard, int height) override {
        r->font_targets.push_back({billboard, height});
    }
    void set_font_reference_height(bool billboard, int height) override {
        r->font_heights.push_back({billboard, height});
    }
};

// Every fake, installed into one controller. The clicking panel starts visible, as with a
// driving operator.
struct FakeParts : PartsRecord {
    // Each fake holds a pointer to this object's PartsRecord base. The base is built before these
    // members, so every fake writes into one shared record. Copying is deleted because a copy's
    // fakes would still point at the original.
    FakeTitle title_part{this};
    FakeBillboard billboard_part{this};
    FakeList list_part{this};
    FakePlayer player_part{this};
    FakeRecorder recorder_part{this};
    FakeNetwork network_part{this};
    FakeChooser chooser_part{this};
    FakeEdit edit_part{this};
    FakeDash dash_part{this};
    FakeWindow window_part{this};

    FakeParts() { visible[static_cast<int>(DashSlot::CLICK)] = true; }
    FakeParts(const FakeParts&) = delete;
    FakeParts& operator=(const FakeParts&) = delete;
    // Leaves the controller as a real part does: it may outlive the fakes.
    ~FakeParts() {
        // Nothing to detach when install never ran. Otherwise each part is passed as its interface
        // type, and the cast picks the matching leave overload.
        if (!installed) return;
        installed->leave(static_cast<const TitlePart*>(&title_part));
        installed->leave(static_cast<const BillboardPart*>(&billboard_part));
        installed->leave(static_cast<const ListPart*>(&list_part));
        installed->leave(static_cast<const PlayerPart*>(&player_part));
        installed->leave(static_cast<const RecorderPart*>(&recorder_part));
        installed->leave(static_cast<const NetworkPart*>(&network_part));
        installed->leave(static_cast<const ChooserPart*>(&chooser_part));
        installed->leave(static_cast<const EditPart*>(&edit_part));
        installed->leave(static_cast<const DashPart*>(&dash_part));
        installed->leave(static_cast<const WindowPart*>(&window_part));
    }
    // A writable reference to a slot's visibility, so tests can preset a panel's state.
    bool& shown(DashSlot s) { return visible[static_cast<int>(s)]; }
    // The controller last given to install. It is not owned.
    Heart* installed = nullptr;
    // Hands all ten fakes to the controller. The question part is not among them; fixtures set it
    // themselves.
    void install(Heart& h) {
        installed = &h;
        h.set_title_part(&title_part);
        h.set_billboard_part(&billboard_part);
        h.set_list_part(&list_part);
        h.set_player_part(&player_part);
        h.set_recorder_part(&recorder_part);
        h.set_network_part(&network_part);
        h.set_chooser_part(&chooser_part);
        h.set_edit_part(&edit_part);
        h.set_dash_part(&dash_part);
        h.set_window_part(&window_part);
    }
};

// A scripted operator: records every question and gives each the first answer of the list (-1
// when the list is empty).
struct FakeQuestion : QuestionPart {
    // The title, message and button spec of one question.
    struct Asked {
        std::string title, message, spec;
    };
    std::vector<Asked> asked;
    std::vector<int> answers;
    // Returns the front answer without removing it, so every question gets the same answer until
    // the test replaces the list.
    int ask(const char* t, const char* m, const char* s) override {
        asked.push_back({t, m, s});
        return answers.empty() ? -1 : answers.front();
    }
};

// The screen saver's setting as a value that can be missing; every call is recorded.
struct FakeScreenSaver : ScreenSaver {
    // When readable is false, read_active fails and leaves v untouched. A write always succeeds
    // and updates value, so the next read returns it. value starts as "1".
    bool readable = true;
    std::string value = "1";
    std::vector<std::string> calls;
    void keep_awake(bool on) override { calls.push_back(on ? "awake" : "rest"); }
    bool read_active(std::string& v) override {
        calls.push_back("read");
        if (!readable) return false;
        v = value;
        return true;
    }
    bool write_active(const std::string& v) override {
        calls.push_back("write " + v);
        value = v;
        return true;
    }
};

}  // namespace lumo_test
