/*
 * Tests SubRecorder with a fake clock and scheduler: the fixture loads a subtitle document,
 * toggles recording with the record button and marks shows and hides at the current tape time.
 * Saved files are compared byte for byte with fixture files. The host fake answers questions from
 * a queue and offers the `chosen` path to the save chooser, and it keeps every question and
 * suggested path so tests can check them. The recorder's posted notifications reach the view only
 * when the fixture drains or advances the scheduler.
 */
#include "operator/player/sub_recorder.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fake_player_links.h"
#include "fake_tape.h"
#include "model/subtitle_doc.h"
#include "operator/player/recorder_host.h"
#include "operator/player/recorder_view.h"

namespace {

std::string read_file(const std::string& path) {
    // Binary mode keeps line ends as written, so the comparison also covers the saved file's line
    // ends.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// ask returns -1 once the answers run out, the same value as the "window closed" case below.
// translate hands the English back unchanged, so questions are compared with English text.
class FakeRecorderHost : public RecorderHost {
public:
    struct Question {
        std::string title, message, spec;
    };
    const SubtitleDoc* document() const override { return doc; }
    int ask(const char* title, const char* message, const char* spec) override {
        questions.push_back({title, message, spec});
        if (answers.empty()) return -1;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    const char* translate(const char* english) const override { return english; }
    bool choose_save_path(const std::string& suggested, std::string& path) override {
        // Every suggestion is recorded. An empty `chosen` means the operator cancels: the call
        // returns false and leaves path alone.
        suggestions.push_back(suggested);
        if (chosen.empty()) return false;
        path = chosen;
        return true;
    }

    const SubtitleDoc* doc = nullptr;
    std::deque<int> answers;
    std::vector<Question> questions;
    std::vector<std::string> suggestions;
    std::string chosen;  // empty: the operator cancels
};

// count and time_ms start at -1, so a test can tell that the recorder has shown a value.
class FakeRecorderView : public RecorderView {
public:
    void set_recording(bool on) override { recording = on; }
    void show_count(int n) override { count = n; }
    void show_time(int ms) override { time_ms = ms; }
    void update_buttons() override { ++updates; }
    bool recording = false;
    int count = -1;
    int time_ms = -1;
    int updates = 0;
};

class RecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        recorder.set_view(&view);
        // Each test writes into a folder named after it. The folder is emptied first, so files
        // from an earlier run cannot satisfy the exists check at the end of the answer test.
        out_dir = std::string(LUMO_TEST_OUT) + "/recorder/" +
                  testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(out_dir);
        std::filesystem::create_directories(out_dir);
    }
    // Loads a fixture of tests/fixtures/recorder as the current document.
    void load(const char* name) {
        const std::string path = std::string(LUMO_FIXTURES) + "/recorder/" + name;
        ParseOptions options;
        options.format = SubtitleFormats::FormatFromExtension(path.c_str());
        ASSERT_GT(doc.load_file(path.c_str(), options), 0) << path;
        // The file name is what the recorder bases its suggested save path on, for example
        // talk.txt giving talk-v1.srt.
        doc.set_file_name(path.c_str());
        host.doc = &doc;
    }
    // Passes the subtitle together with its index, as a show from the panel does.
    void show(int index) { recorder.record_show(*doc.subs->at(index), index); }
    // The record button, with the posted notifications run.
    void record_button() {
        recorder.clicked_record();
        // Draining delivers the started or stopped notification, so the view reflects the new
        // state before the test checks it.
        sched.drain();
    }
    // The recorder's tape time after `ms` more wall milliseconds.
    void wait(int ms) { sched.advance(ms); }

    FakeClock clock;
    FakeScheduler sched{clock};
    FakeRecorderHost host;
    FakeRecorderView view;
    SubtitleDoc doc;
    // Declared after clock, sched and host, so it is built after them and destroyed before them
    // while it holds references to them.
    SubRecorder recorder{host, clock, sched};
    std::string out_dir;
};

TEST_F(RecorderTest, UntimedDocumentSavesInItsOwnLineEndsWithUntimedNeighbours) {
    load("talk.txt");
    record_button();
    EXPECT_TRUE(view.recording);
    // The shows land at 3000, 5500 and 8000 ms of tape and the hide at 7250 ms. The waits add up
    // to 3 + 2.5 + 1.75 + 0.75 + 5 = 13 s, the 13000 ms checked below.
    wait(3000);
    show(1);
    wait(2500);
    show(2);
    wait(1750);
    recorder.record_hide();
    wait(750);
    show(3);  // never hidden: keeps its 1000 ms
    wait(5000);
    record_button();
    EXPECT_FALSE(view.recording);
    EXPECT_EQ(view.count, 3);
    EXPECT_EQ(view.time_ms, 13000);
    ASSERT_TRUE(recorder.can_save());

    host.chosen = out_dir + "/talk-v1.srt";
    ASSERT_TRUE(recorder.clicked_save());
    ASSERT_EQ(host.suggestions.size(), 1u);
    // The suggestion replaces the document's own extension with -v1.srt and keeps its folder.
    EXPECT_EQ(host.suggestions[0], std::string(LUMO_FIXTURES) + "/recorder/talk-v1.srt");
    EXPECT_EQ(read_file(host.chosen),
              read_file(std::string(LUMO_FIXTURES) + "/recorder/talk-recorded.srt"));
    EXPECT_FALSE(recorder.has_unsaved());
    // Saved: clearing asks nothing.
    EXPECT_TRUE(recorder.clicked_reset());
    EXPECT_TRUE(host.questions.empty());
    EXPECT_EQ(recorder.recorded_count(), 0);
    EXPECT_FALSE(recorder.can_save());
}

TEST_F(RecorderTest, TimedNeighboursAreShiftedByTheOffsetsFound) {
    load("show.srt");
    // Idle, the tape follows the cursor: subtitle 2 starts at 16 s.
    ASSERT_TRUE(recorder.seek_to_subtitle(*doc.subs->at(2), doc.subs->at(1)));
    EXPECT_EQ(view.time_ms, 16000);
    record_button();
    // Recording starts from the 16 s the seek left, so the shows fall at 18 s and 21.5 s and the
    // hide at 22.5 s of tape.
    wait(2000);
    show(2);  // 18 s: 2 s late
    wait(3500);
    show(3);  // 21.5 s: 2.5 s late
    wait(1000);
    recorder.record_hide();
    recorder.record_hide();  // a second hide changes nothing
    wait(500);
    record_button();

    host.chosen = out_dir + "/show-v1.srt";
    ASSERT_TRUE(recorder.clicked_save());
    EXPECT_EQ(host.suggestions.at(0), std::string(LUMO_FIXTURES) + "/recorder/show-v1.srt");
    EXPECT_EQ(read_file(host.chosen),
              read_file(std::string(LUMO_FIXTURES) + "/recorder/show-recorded.srt"));
}

TEST_F(RecorderTest, ADocumentShorterThanTheRecordedRangeAddsOnlyWhatItHolds) {
    load("show.srt");
    ASSERT_TRUE(recorder.seek_to_subtitle(*doc.subs->at(4), doc.subs->at(3)));
    record_button();
    wait(1000);
    show(4);  // 23 s: 1 s late
    wait(1000);
    show(5);
    wait(1000);
    recorder.record_hide();
    record_button();
    // The document loses subtitles 2 to 5 after the recording.
    while (doc.subs->count() > 2) doc.subs->erase_at(2);

    host.chosen = out_dir + "/short.srt";
    ASSERT_TRUE(recorder.clicked_save());
    SubtitleDoc saved;
    ParseOptions options;
    options.format = FORMAT_SRT;
    ASSERT_EQ(saved.load_file(host.chosen.c_str(), options), 4);
    const int starts[] = {11000, 14000, 23000, 24000};
    const int durations[] = {2000, 2000, 1000, 1000};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(saved.subs->at(i)->start, starts[i]) << i;
        EXPECT_EQ(saved.subs->at(i)->duration, durations[i]) << i;
    }
}

TEST_F(RecorderTest, QuestionAnswersAndACancelledChooserKeepTheRecording) {
    struct Case {
        const char* name;
        int answer;
        bool chooser_ok;
        bool reset;  // clicked_reset's result
    };
    // Answer 0 discards. Answer 1 resets only when the chooser gives a path and the save succeeds.
    // Answer 2, -1 and 7 all keep the recording.
    const std::vector<Case> cases = {
        {"discard", 0, false, true},
        {"save", 1, true, true},
        {"save, chooser cancelled", 1, false, false},
        {"cancel", 2, false, false},
        {"window closed", -1, false, false},
        {"an answer of no button", 7, false, false},
    };
    load("talk.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A recording is made again only after a case has cleared it, so each case starts with
        // exactly one unsaved subtitle.
        if (recorder.recorded_count() == 0) {
            record_button();
            wait(1000);
            show(0);
            record_button();
        }
        host.answers = {c.answer};
        host.questions.clear();
        host.chosen = c.chooser_ok ? out_dir + "/answer.srt" : "";
        // Stderr is captured to look for the line the recorder logs for an answer outside 0 to 2.
        testing::internal::CaptureStderr();
        EXPECT_EQ(recorder.clicked_reset(), c.reset);
        const std::string log = testing::internal::GetCapturedStderr();
        ASSERT_EQ(host.questions.size(), 1u);
        EXPECT_EQ(host.questions[0].title, "Attention!");
        EXPECT_EQ(host.questions[0].message, "There are unsaved recorded subtitles!");
        // The button spec is compared as the recorder passes it.
        EXPECT_EQ(host.questions[0].spec,
                  "#0 #c0xff000000 Discard|#1 #c0x00ff0000 Save|#2 #c0x0000ff00 Cancel");
        EXPECT_EQ(recorder.recorded_count(), c.reset ? 0 : 1);
        EXPECT_EQ(recorder.has_unsaved(), !c.reset);
        const bool weird = c.answer < 0 || c.answer > 2;
        EXPECT_EQ(log.find("WEIRD! A dialog with options 0-2 returned " + std::to_string(c.answer) +
                           "!\n") != std::string::npos,
                  weird);
        if (c.reset) {
            EXPECT_EQ(view.count, 0);
            EXPECT_EQ(view.time_ms, 0);
        }
    }
    // Only the "save" case, with the chooser giving a path, writes this file.
    EXPECT_TRUE(std::filesystem::exists(out_dir + "/answer.srt"));
}

TEST_F(RecorderTest, AFailedSaveIsReportedAndKeepsTheRecording) {
    load("talk.txt");
    record_button();
    wait(1000);
    show(0);
    record_button();
    // The folder does not exist, so opening the file fails. The failure comes back through ask,
    // titled "Problem!", with the text for ERR_FILE_OPEN.
    host.chosen = out_dir + "/no-such-folder/x.srt";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(recorder.clicked_save());
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0].title, "Problem!");
    EXPECT_EQ(host.questions[0].message, error_code_text(ERR_FILE_OPEN));
    EXPECT_TRUE(recorder.has_unsaved());
    // So the reset question's "Save" stops the reset too.
    host.answers = {1};
    testing::internal::CaptureStderr();
    EXPECT_FALSE(recorder.clicked_reset());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(recorder.recorded_count(), 1);
}

TEST_F(RecorderTest, ButtonsAndPauses) {
    load("talk.txt");
    EXPECT_FALSE(recorder.can_save());
    // Shows while idle are not recorded.
    show(0);
    EXPECT_EQ(recorder.recorded_count(), 0);
    record_button();
    EXPECT_FALSE(recorder.can_save());
    // Hiding before anything was recorded: a log line with its line end.
    testing::internal::CaptureStderr();
    recorder.record_hide();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("no subtitles being recorded!\n"), std::string::npos);
    // Recording runs from 0 s, so this show is marked at 500 ms. can_save stays false until
    // recording stops.
    wait(500);
    show(0);
    EXPECT_FALSE(recorder.can_save());
    record_button();
    EXPECT_TRUE(recorder.can_save());
    // Idle: the rewind goes back to 0 and the tape follows the cursor, or just after an
    // untimed subtitle's timed predecessor; while recording it stays.
    recorder.clicked_rewind();
    EXPECT_DOUBLE_EQ(recorder.tape().time(), 0.0);
    const Subtitle timed = timed_sub("t", 4000, 1500);
    const Subtitle untimed = untimed_sub("u");
    // The timed predecessor ends at 4000 + 1500 = 5500 ms, so the tape moves to 5.5 s. An untimed
    // or missing predecessor gives nothing to seek to.
    EXPECT_TRUE(recorder.seek_to_subtitle(untimed, &timed));
    EXPECT_DOUBLE_EQ(recorder.tape().time(), 5.5);
    EXPECT_FALSE(recorder.seek_to_subtitle(untimed, &untimed));
    EXPECT_FALSE(recorder.seek_to_subtitle(untimed, nullptr));
    // A new start goes on appending from where the tape stands.
    record_button();
    // Seeking is refused while recording.
    EXPECT_FALSE(recorder.seek_to_subtitle(timed, nullptr));
    wait(1000);
    show(1);
    ASSERT_EQ(recorder.recorded_count(), 2);
    // The tape resumed at 5.5 s, so the show after 1000 ms starts at 6500.
    EXPECT_EQ(recorder.recording()->at(1)->start, 6500);
    recorder.clicked_rewind();
    // While recording, the rewind leaves the tape where it is.
    EXPECT_GT(recorder.tape().time(), 6.0);
    record_button();
}

TEST_F(RecorderTest, SavingNothingLogsAndAsksNothing) {
    testing::internal::CaptureStderr();
    // With no document and nothing recorded, saving still reports success and never opens the
    // chooser.
    EXPECT_TRUE(recorder.clicked_save());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("with no subs recorded!\n"), std::string::npos);
    EXPECT_TRUE(host.suggestions.empty());
}

}  // namespace
