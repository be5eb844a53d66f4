// The controller's document operations: opening and merging, saving, received files, editing
// one subtitle and the candy palette reset.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "model/sub_list.h"
#include "model/subtitle_doc.h"
#include "model/subtitle_formats.h"
#include "operator/control/heart.h"
#include "operator/settings/locale_name.h"
#include "operator/settings/prefs.h"
#include "tests/operator/control/fake_parts.h"
#include "tests/operator/temp_home.h"

namespace {

using lumo_test::FakeParts;
using lumo_test::FakeQuestion;

// A fresh folder per test under LUMO_TEST_OUT. Files from an earlier run are removed, so existence
// checks start from nothing.
std::string out_dir(const char* name) {
    const std::string dir = std::string(LUMO_TEST_OUT) + "/heart-doc-" + name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// Writes the bytes without newline translation and returns the path, so the call can sit inside
// another expression.
std::string write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// The whole file as bytes. A file that cannot be opened gives the empty string.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Members are destroyed in reverse order, so hooks goes before h and its destructor calls leave on
// a controller that still exists.
class HeartDoc : public ::testing::Test {
protected:
    // After the fakes and the question part are in place, on_document_changed lets them see the
    // starting document.
    void SetUp() override {
        hooks.install(h);
        h.set_question_part(&question);
        h.on_document_changed();
    }
    TempHome home;
    FakeLocaleName locale{"C"};
    Heart h{&locale};
    FakeParts hooks;
    FakeQuestion question;
    // Short names for the fake question's log and answer list.
    std::vector<FakeQuestion::Asked>& questions = question.asked;
    std::vector<int>& answers = question.answers;
};

// A missing file among several raises one question. Answer 0 keeps the old document, and 1 goes on
// with the files that loaded. a and b each have two subtitles, so they merge into two subtitles,
// each holding both texts.
TEST_F(HeartDoc, OpeningSeveralFilesWithOneMissing) {
    const std::string dir = out_dir("open");
    const std::string a = write(dir + "/a.txt", "One\n\nTwo\n");
    const std::string b = write(dir + "/b.txt", "Jedna\n\nDva\n");
    const std::string missing = dir + "/gone.txt";
    h.doc->set_from_utf8("old\n", "old.txt", ParseOptions{FORMAT_TXT, CANDY_OFF});
    SubtitleDoc* old = h.doc;

    answers = {0};  // Cancel
    h.open_files({a, missing, b});
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].title, "Problem!");
    EXPECT_EQ(questions[0].message, "These files could not be loaded:\n" + missing);
    EXPECT_EQ(h.doc, old) << "cancel keeps the old document";

    // After the merge, the new document has the cursor at 0, nothing shown (-2), and a blank sent
    // to the network.
    answers = {1};  // Continue anyway
    h.open_files({a, missing, b});
    ASSERT_NE(h.doc, old);
    ASSERT_EQ(h.doc->subs->count(), 2);
    const std::string first = h.doc->subs->at(0)->source_text().str();
    EXPECT_NE(first.find("One"), std::string::npos);
    EXPECT_NE(first.find("Jedna"), std::string::npos) << "one part per file";
    EXPECT_EQ(h.cursor, 0);
    EXPECT_EQ(h.shown, -2);
    ASSERT_FALSE(hooks.net.empty());
    EXPECT_EQ(hooks.net.back(), (lumo_test::Sent{"", -2})) << "a blank goes out";
    EXPECT_NE(h.doc->save_as_name.find("a"), std::string::npos);

    questions.clear();
    SubtitleDoc* kept = h.doc;
    // With no file loadable, the question only reports the failure, and the document stays.
    h.open_files({missing});
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].message, "No files could be opened.");
    EXPECT_EQ(h.doc, kept);

    // Files whose counts differ cannot be merged.
    const std::string c = write(dir + "/c.txt", "Solo\n");
    questions.clear();
    // a has two subtitles and c one, so the merge fails and the document stays.
    h.open_files({a, c});
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].message, "Failed to merge subtitles!");
    EXPECT_EQ(h.doc, kept);

    // One file: it is the document, and the load path is not touched here.
    h.open_files({c});
    EXPECT_EQ(h.doc->subs->count(), 1);
}

// The chooser is given an empty list first, and the upload still happens.
TEST_F(HeartDoc, OpenActionQuestionsAndUpload) {
    const std::string dir = out_dir("action");
    const std::string a = write(dir + "/a.txt", "One\n\nTwo\n");
    // Cancelling the chooser still offers the document to the server.
    h.clicked_open();
    EXPECT_EQ(hooks.choose_calls, 1);
    EXPECT_EQ(hooks.uploads, 1);

    hooks.chosen = {a};
    h.clicked_open();
    EXPECT_EQ(h.doc->subs->count(), 2);
    // The load path becomes the chosen file's folder, with a trailing slash.
    EXPECT_EQ(h.prefs->load_path, dir + "/");
    EXPECT_EQ(hooks.uploads, 2);

    // Unsaved changes: "Save subtitles" or closing the question saves and opens nothing.
    for (int answer : {1, -1}) {
        // The mark makes the document unsaved. The second toggle_mark at the end of each round
        // removes it again. Both answers go through the save chooser, which returns save_ok false:
        // save_calls becomes 1, then 2, and the open chooser is never reached.
        h.toggle_mark(0);
        ASSERT_TRUE(h.doc->has_unsaved_changes());
        answers = {answer};
        questions.clear();
        const int chooses = hooks.choose_calls;
        h.clicked_open();
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions[0].title, "Attention!");
        EXPECT_EQ(hooks.choose_calls, chooses);
        EXPECT_EQ(hooks.save_calls, answer == 1 ? 1 : 2);
        EXPECT_EQ(hooks.uploads, 2);
        h.toggle_mark(0);
    }
    // The recorder's question can cancel everything.
    hooks.recorder_ok = false;
    h.clicked_open();
    EXPECT_EQ(hooks.uploads, 2);
}

// The saved path gets .txt for an untimed list and .srt for a timed one. The dot in the folder
// "v1.2" is not taken as an extension, so ".txt" is still added. The suggested name is handed to
// the chooser unchanged.
TEST_F(HeartDoc, SavingAddsTheExtensionByTiming) {
    const std::string dir = out_dir("save");
    struct Case {
        const char* text;
        ParseOptions options;
        const char* chosen;
        const char* written;
    };
    const Case cases[] = {
        {"One\n\nTwo\n", {FORMAT_TXT, CANDY_OFF}, "plain", "plain.txt"},
        {"1\n00:00:01,000 --> 00:00:02,000\nHi\n", {FORMAT_SRT, CANDY_OFF}, "timed", "timed.srt"},
        {"One\n", {FORMAT_TXT, CANDY_OFF}, "v1.2/name", "v1.2/name.txt"},
    };
    std::filesystem::create_directories(dir + "/v1.2");
    for (const Case& c : cases) {
        h.doc->set_from_utf8(c.text, "x", c.options);
        h.doc->save_as_name = "suggested-v1.txt";
        hooks.save_ok = true;
        hooks.save_path = dir + "/" + c.chosen;
        h.save_subtitles();
        EXPECT_EQ(hooks.save_suggested, "suggested-v1.txt");
        EXPECT_TRUE(std::filesystem::exists(dir + "/" + c.written)) << c.written;
        EXPECT_EQ(h.doc->file_name, dir + "/" + c.written) << "the name of the file written";
        EXPECT_FALSE(h.doc->has_unsaved_changes());
    }
    EXPECT_NE(slurp(dir + "/timed.srt").find("00:00:01,000"), std::string::npos);
    // Cancelled: nothing written.
    hooks.save_ok = false;
    hooks.save_path = dir + "/never";
    h.save_subtitles();
    EXPECT_FALSE(std::filesystem::exists(dir + "/never.txt"));
}

// dot is the extension dot's position, and name is the position just after the last / or \. Both
// are npos when absent. Traced: in "a/b.txt" the slash is at 1, so name is 2 and dot is 3. In
// "dir.d/file" the folder's dot is ignored. In "c:\x.y\z" the backslash at 6 gives name 7. The 99
// start values prove npos is really written.
TEST(FindExtension, DotsAndSeparators) {
    const auto npos = std::string::npos;
    struct Case {
        const char* path;
        std::string::size_type dot, name;
    };
    const Case cases[] = {{"a/b.txt", 3, 2},      {"dir.d/file", npos, 6}, {"dir/", npos, npos},
                          {"plain.srt", 5, npos}, {"c:\\x.y\\z", npos, 7}, {"", npos, npos}};
    for (const Case& c : cases) {
        std::string::size_type dot = 99, name = 99;
        find_extension(dot, name, c.path);
        EXPECT_EQ(dot, c.dot) << c.path;
        EXPECT_EQ(name, c.name) << c.path;
    }
}

// A marked document and a shown subtitle do not prevent the silent replacement. The old subtitle
// is hidden without a blank being sent.
TEST_F(HeartDoc, ReceivedFileReplacesWithoutQuestions) {
    h.doc->set_from_utf8("mine\n", "mine.txt", ParseOptions{FORMAT_TXT, CANDY_OFF});
    h.toggle_mark(0);
    h.show_subtitle(0, "", false);
    hooks.net.clear();
    h.load_network_subtitles(
        "1\n00:00:01,000 --> 00:00:02,500\nRemote\n\n2\n00:00:03,000 --> 00:00:04,000\nTwo\n",
        "downloaded_subtitles");
    EXPECT_TRUE(questions.empty());
    ASSERT_EQ(h.doc->subs->count(), 2);
    EXPECT_TRUE(h.doc->subs->flags & LIST_TIMED) << "format guessed from the content";
    EXPECT_EQ(h.doc->subs->at(0)->start, 1000);
    EXPECT_EQ(h.doc->save_as_name, "downloaded_subtitles");
    EXPECT_EQ(h.shown, -2);
    EXPECT_TRUE(hooks.net.empty()) << "hidden without sending";
    // Empty content is a good, empty document.
    h.load_network_subtitles("", "downloaded_subtitles");
    EXPECT_EQ(h.doc->subs->count(), 0);
    EXPECT_EQ(h.cursor, -1);
}

// show_next shows 0 and moves the cursor to 1. The unreadable file then changes none of that, and
// only a stderr line reports it.
TEST_F(HeartDoc, UnreadableReceivedFileIsDroppedAndLogged) {
    h.doc->set_from_utf8("mine\n\nsecond\n", "mine.txt", ParseOptions{FORMAT_TXT, CANDY_OFF});
    h.on_document_changed();
    h.show_next();
    SubtitleDoc* before = h.doc;
    testing::internal::CaptureStderr();
    h.load_network_subtitles(slurp(std::string(LUMO_FIXTURES) + "/formats/broken_timing.srt"),
                             "downloaded.srt");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(h.doc, before) << "the show's document stays";
    EXPECT_EQ(h.doc->subs->count(), 2);
    EXPECT_EQ(h.shown, 0) << "and so does what is shown";
    EXPECT_EQ(h.cursor, 1);
    EXPECT_NE(log.find("Dropped received subtitles \"downloaded.srt\""), std::string::npos) << log;
    EXPECT_TRUE(questions.empty());
}

// Saving below a regular file cannot succeed. The source edit makes the document unsaved first, so
// the test can check it stays that way.
TEST_F(HeartDoc, FailedSaveIsReportedAndKeepsTheName) {
    const std::string dir = out_dir("failed-save");
    h.doc->set_from_utf8("One\n", "kept.txt", ParseOptions{FORMAT_TXT, CANDY_OFF});
    h.doc->subs->at(0)->open().source_text = "changed";
    hooks.save_ok = true;
    // A file where the folder should be: nothing can be written below it.
    hooks.save_path = write(dir + "/blocker", "x") + "/name.txt";
    h.save_subtitles();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].title, "Problem!");
    // rfind with position 0 is a starts-with check.
    EXPECT_EQ(questions[0].message.rfind("Failed to save subtitles:\n", 0), 0u)
        << questions[0].message;
    EXPECT_GT(questions[0].message.size(), std::string("Failed to save subtitles:\n").size())
        << "with the error's text";
    EXPECT_EQ(h.doc->file_name, "kept.txt");
    EXPECT_TRUE(h.doc->has_unsaved_changes());
}

// Three timed subtitles. Splitting the first on a blank line shares its 10–20 s span: a starts at
// 10000, b starts where a ends, and b ends at 20000, with the shorter text getting the shorter
// part.
TEST_F(HeartDoc, EditingOneSubtitle) {
    h.doc->set_from_utf8(
        "1\n00:00:10,000 --> 00:00:20,000\nfirst\n\n2\n00:00:30,000 --> "
        "00:00:31,000\nsecond\n\n3\n00:00:40,000 --> "
        "00:00:41,000\nthird\n",
        "e.srt", ParseOptions{FORMAT_SRT, CANDY_OFF});
    h.on_document_changed();
    ASSERT_EQ(h.doc->subs->count(), 3);

    h.edit_subtitle(0);
    EXPECT_EQ(hooks.editor, "first");
    EXPECT_TRUE(hooks.edit_mode);
    hooks.editor = "aaa\n\naaaaaaa";  // split in two: 3 and 7 bytes
    h.clicked_edit_use();
    EXPECT_FALSE(hooks.edit_mode);
    EXPECT_EQ(h.edit_index, -1);
    EXPECT_EQ(hooks.editor, "");
    ASSERT_EQ(h.doc->subs->count(), 4);
    const Subtitle* a = h.doc->subs->at(0);
    const Subtitle* b = h.doc->subs->at(1);
    EXPECT_EQ(a->display_text(), "aaa");
    EXPECT_EQ(b->display_text(), "aaaaaaa");
    EXPECT_EQ(a->start, 10000);
    EXPECT_EQ(a->start + a->duration, b->start);
    EXPECT_EQ(b->start + b->duration, 20000);
    EXPECT_LT(a->duration, b->duration) << "shares by text length";

    // Editing to nothing deletes.
    h.edit_subtitle(2);
    hooks.editor = "";
    h.clicked_edit_use();
    ASSERT_EQ(h.doc->subs->count(), 3);
    EXPECT_EQ(h.doc->subs->at(2)->display_text(), "third");

    // Editing the shown subtitle re-shows and sends it.
    h.show_subtitle(2, "", false);
    h.edit_subtitle(2);
    hooks.editor = "*new third";
    hooks.net.clear();
    h.clicked_edit_use();
    ASSERT_EQ(hooks.net.size(), 1u);
    EXPECT_EQ(hooks.net[0].index, 2);
    EXPECT_EQ(hooks.net[0].text, h.doc->subs->at(2)->display_text());
    EXPECT_NE(hooks.net[0].text.find("new third"), std::string::npos);

    // A subtitle that went away meanwhile: nothing changes, the editor closes.
    h.edit_subtitle(2);
    h.doc->subs->erase_at(2);
    hooks.editor = "ghost";
    h.clicked_edit_use();
    EXPECT_EQ(h.doc->subs->count(), 2);
    EXPECT_FALSE(hooks.edit_mode);
    // An index past the end opens nothing, so edit_index stays -1.
    h.edit_subtitle(7);
    EXPECT_EQ(h.edit_index, -1);
}

// Sets all eight palette entries to the fixed values, then notifies the list once and redraws the
// title once.
TEST_F(HeartDoc, ResetCandyColorsDiffersFromTheFirstStart) {
    const Fl_Color want[8] = {63, 95, 223, 255, 255, 248, 88, 0x0094A1FD};
    h.reset_candy_colors();
    for (int i = 0; i < 8; ++i) EXPECT_EQ(h.prefs->candy_colors[i], want[i]) << i;
    EXPECT_EQ(hooks.candy_changes, 1);
    EXPECT_EQ(hooks.title_redraws, 1) << "the title shows the new colours too";
}

// Each case loads a, b and c, optionally shows one, sets the cursor, then deletes one subtitle by
// editing it to empty. The cursor may be at most count, one past the last. In the first case,
// removing index 2 leaves count 2: the shown subtitle is gone, so shown becomes -2, cursor 3 drops
// to 2, and nothing is sent.
TEST_F(HeartDoc, EditKeepsCursorAndShownInsideTheDocument) {
    struct Case {
        const char* name;
        int shown;       // shown before the edit (-2 nothing)
        int cursor;      // cursor before the edit
        int edit;        // the subtitle edited to nothing
        int want_shown;  // after
        int want_cursor;
        std::vector<lumo_test::Sent> sent;
    };
    const Case cases[] = {
        {"the last, shown, removed: hidden, not sent", 2, 3, 2, -2, 2, {}},
        {"another removed, the shown last is gone", 2, 3, 0, -2, 2, {}},
        {"an earlier one removed, the shown one still exists", 0, 1, 2, 0, 1, {}},
        {"nothing shown, cursor behind the end", -2, 3, 1, -2, 2, {}},
    };
    for (const Case& c : cases) {
        h.doc->set_from_utf8("a\n\nb\n\nc\n", "e.txt", ParseOptions{FORMAT_TXT, CANDY_OFF});
        h.on_document_changed();
        if (c.shown >= 0) h.show_subtitle(c.shown, "", false);
        h.cursor = c.cursor;
        hooks.net.clear();
        h.edit_subtitle(c.edit);
        hooks.editor = "";
        h.clicked_edit_use();
        EXPECT_EQ(h.doc->subs->count(), 2) << c.name;
        EXPECT_EQ(h.shown, c.want_shown) << c.name;
        EXPECT_EQ(h.cursor, c.want_cursor) << c.name;
        EXPECT_EQ(hooks.net, c.sent) << c.name;
    }
    // The last subtitle edited away: the cursor of an empty document is -1.
    h.doc->set_from_utf8("only\n", "e.txt", ParseOptions{FORMAT_TXT, CANDY_OFF});
    h.on_document_changed();
    h.show_next();
    h.edit_subtitle(0);
    hooks.editor = "";
    hooks.net.clear();
    h.clicked_edit_use();
    EXPECT_EQ(h.doc->subs->count(), 0);
    EXPECT_EQ(h.cursor, -1);
    EXPECT_EQ(h.shown, -2);
    EXPECT_TRUE(hooks.net.empty());
    h.show_next();  // blanks, shows nothing of an empty document
    EXPECT_EQ(h.shown, -2);
}

// After show then hide, a second toggle_hide could bring the old first subtitle back. Opening a
// new document must clear that memory.
TEST_F(HeartDoc, NewDocumentForgetsWhatWasShownBefore) {
    h.doc->set_from_utf8("old one\n\nold two\n", "a.txt", ParseOptions{FORMAT_TXT, CANDY_OFF});
    h.on_document_changed();
    h.show_next();
    h.toggle_hide();  // the old first subtitle could come back now
    const std::string dir = out_dir("forget");
    hooks.chosen = {write(dir + "/new.txt", "new one\n\nnew two\n")};
    h.clicked_open();
    hooks.net.clear();
    hooks.title.clear();
    h.toggle_hide();
    EXPECT_EQ(h.shown, -2) << "nothing of the new document that nobody showed";
    EXPECT_TRUE(hooks.net.empty());
    EXPECT_EQ(h.toggle_mark_displayed(), -1);
    // An empty document gives the list no first row.
    hooks.list_documents.clear();
    // A null document leaves it empty, and set_document then receives -1.
    h.replace_document(nullptr);
    h.on_document_changed();
    EXPECT_EQ(hooks.list_documents, std::vector<int>{-1});
}

// Eight distinct colours are saved and then reset. Loading the file brings slot 3 back. The
// chooser starts in load_path.
TEST_F(HeartDoc, PaletteFileRoundTripAndFailures) {
    const std::string dir = out_dir("palette");
    std::string& chosen = hooks.palette_path;
    bool& chooser_ok = hooks.palette_ok;
    chooser_ok = true;
    const std::string& start_dir = hooks.palette_start;
    h.prefs->load_path = dir;
    for (int i = 0; i < 8; ++i)
        h.prefs->candy_colors[i] = 0x10203000u + (static_cast<unsigned>(i) << 8);
    const Fl_Color saved_slot3 = h.prefs->candy_colors[3];
    chosen = dir + "/palette.vxp";
    h.load_or_save_candy_colors(true);
    EXPECT_EQ(start_dir, dir);
    ASSERT_TRUE(std::filesystem::exists(chosen));
    h.reset_candy_colors();
    EXPECT_NE(h.prefs->candy_colors[3], saved_slot3);
    h.load_or_save_candy_colors(false);
    EXPECT_EQ(h.prefs->candy_colors[3], saved_slot3);

    struct Case {
        bool save;
        std::string path;
        bool chooser;
        bool logged;
    };
    // Loading a missing file and saving below a regular file both log. A cancelled chooser logs
    // nothing and writes nothing. In every case the reset colours remain, checked through slot 7.
    const Case cases[] = {
        {false, dir + "/absent.vxp", true, true},
        {true, write(dir + "/a-file", "x") + "/p.vxp", true, true},  // a file in the way
        {true, dir + "/cancelled.vxp", false, false},
    };
    for (const Case& c : cases) {
        chosen = c.path;
        chooser_ok = c.chooser;
        h.reset_candy_colors();
        testing::internal::CaptureStderr();
        h.load_or_save_candy_colors(c.save);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(log.find("Failed to load or save color config!") != std::string::npos, c.logged)
            << c.path;
        EXPECT_EQ(h.prefs->candy_colors[7], 0x0094A1FDu) << "the colours stay";
    }
    EXPECT_FALSE(std::filesystem::exists(dir + "/cancelled.vxp"));
}

// FLIP inverts the state, SHOW sets it and HIDE clears it. Both panels share bb_panel_visible, and
// each toggle relayouts the dash once.
TEST_F(HeartDoc, PanelToggles) {
    struct Case {
        Toggle mode;
        bool before;
        bool after;
    };
    const Case cases[] = {{Toggle::FLIP, false, true}, {Toggle::FLIP, true, false},
                          {Toggle::SHOW, true, true},  {Toggle::SHOW, false, true},
                          {Toggle::HIDE, true, false}, {Toggle::HIDE, false, false}};
    for (const Case& c : cases) {
        hooks.shown(DashSlot::BILLBOARD) = c.before;
        hooks.shown(DashSlot::FONT) = c.before;
        const int relayouts = hooks.dash_relayouts;
        h.toggle_billboard_panel(c.mode);
        h.toggle_font_panel(c.mode);
        EXPECT_EQ(hooks.shown(DashSlot::BILLBOARD), c.after)
            << static_cast<int>(c.mode) << c.before;
        EXPECT_EQ(hooks.shown(DashSlot::FONT), c.after);
        EXPECT_EQ(h.prefs->bb_panel_visible, c.after ? 1 : 0);
        EXPECT_EQ(hooks.dash_relayouts, relayouts + 2);
    }
    EXPECT_FALSE(hooks.shown(DashSlot::CANDY));
}

}  // namespace
