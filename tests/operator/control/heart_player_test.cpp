// The timed player and the recorder joined to a real controller: playing its document,
// following its cursor, recording its shows and saving through its chooser and question.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/sub_list.h"
#include "model/subtitle_doc.h"
#include "operator/control/heart.h"
#include "operator/control/heart_player.h"
#include "operator/control/heart_recorder.h"
#include "operator/settings/locale_name.h"
#include "tests/operator/control/fake_parts.h"
#include "tests/operator/player/fake_player_links.h"
#include "tests/operator/player/fake_tape.h"
#include "tests/operator/temp_home.h"

namespace {

using lumo_test::FakeParts;
using lumo_test::FakeQuestion;
using lumo_test::Sent;

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class HeartPlayers : public ::testing::Test {
protected:
    void SetUp() override {
        hooks.install(h);
        // The real player and recorder in place of the fakes.
        h.set_player_part(&player);
        h.set_recorder_part(&recorder);
        h.set_question_part(&question);
        player.player().set_sender(&sender);
        const std::string path = std::string(LUMO_FIXTURES) + "/recorder/show.srt";
        ParseOptions options;
        options.format = FORMAT_SRT;
        ASSERT_EQ(h.doc->load_file(path.c_str(), options), 6);
        h.doc->set_file_name(path.c_str());
        hooks.list = h.doc->subs;
        h.on_document_changed();
        hooks.forget();
    }

    // The fakes outlive the controller, whose destructor still closes the billboard.
    TempHome home;
    FakeLocaleName locale{"C"};
    FakeParts hooks;
    FakeQuestion question;
    FakeSender sender;
    Heart h{&locale};
    FakeClock clock;
    FakeScheduler sched{clock};
    HeartPlayer player{h, clock, sched};
    HeartRecorder recorder{h, clock, sched};
};

TEST_F(HeartPlayers, PlaysTheDocumentAndRecordsWhatItShows) {
    // Idle, both tapes follow the cursor.
    h.move_cursor(+1);
    EXPECT_DOUBLE_EQ(player.player().tape().time(), 13.0);
    EXPECT_DOUBLE_EQ(recorder.recorder().tape().time(), 13.0);
    h.move_cursor(-1);
    recorder.recorder().clicked_record();
    ASSERT_TRUE(player.has_resume_time());
    player.toggle_play();
    sched.drain();
    EXPECT_TRUE(player.playing());
    EXPECT_FALSE(h.player_idle());
    sched.advance(100);
    EXPECT_EQ(h.shown, 0);
    EXPECT_EQ(h.cursor, 1);
    sched.advance(2000);  // 12.1 s: "One" is over
    EXPECT_EQ(h.shown, -2);
    sched.advance(900);  // 13.0 s
    EXPECT_EQ(h.shown, 1);
    sched.advance(15000);  // past the end
    EXPECT_FALSE(player.playing());
    EXPECT_EQ(h.cursor, 6);
    // The clicking panel is out of use while the player plays.
    EXPECT_EQ(hooks.click_active, (std::vector<bool>{false, true}));
    EXPECT_EQ(hooks.net, (std::vector<Sent>{{"One", 0},
                                            {"", -2},
                                            {"Two", 1},
                                            {"", -2},
                                            {"Three", 2},
                                            {"", -2},
                                            {"Four", 3},
                                            {"", -2},
                                            {"Five", 4},
                                            {"", -2},
                                            {"Six", 5},
                                            {"", -2}}));
    ASSERT_FALSE(sender.sent.empty());
    EXPECT_FALSE(sender.sent.back().playing);
    recorder.recorder().clicked_record();
    sched.drain();
    // The recorder's clock ran beside the player's from 10 s: it saw the document's times but
    // for the first show, which came with the first tick.
    ASSERT_EQ(recorder.recorder().recorded_count(), 6);
    EXPECT_EQ(recorder.recorder().recording()->at(0)->start, 10100);
    EXPECT_EQ(recorder.recorder().recording()->at(0)->duration, 1900);

    // Saved through the controller's chooser; the chooser proposes the versioned name.
    hooks.save_ok = true;
    hooks.save_path = std::string(LUMO_TEST_OUT) + "/heart-players-show-v1.srt";
    std::remove(hooks.save_path.c_str());
    ASSERT_TRUE(recorder.recorder().clicked_save());
    EXPECT_EQ(hooks.save_suggested, std::string(LUMO_FIXTURES) + "/recorder/show-v1.srt");
    EXPECT_EQ(read_file(hooks.save_path),
              "1\n00:00:10,100 --> 00:00:12,000\nOne\n\n"
              "2\n00:00:13,000 --> 00:00:15,000\nTwo\n\n"
              "3\n00:00:16,000 --> 00:00:18,000\nThree\n\n"
              "4\n00:00:19,000 --> 00:00:21,000\nFour\n\n"
              "5\n00:00:22,000 --> 00:00:24,000\nFive\n\n"
              "6\n00:00:25,000 --> 00:00:27,000\nSix\n");
}

TEST_F(HeartPlayers, OpeningAsksTheRecorderFirst) {
    recorder.recorder().clicked_record();
    h.show_next();
    recorder.recorder().clicked_record();
    sched.drain();
    question.answers = {2};  // Cancel
    h.clicked_open();
    ASSERT_EQ(question.asked.size(), 1u);
    EXPECT_EQ(question.asked[0].message, "There are unsaved recorded subtitles!");
    EXPECT_EQ(hooks.choose_calls, 0);
    EXPECT_EQ(recorder.recorder().recorded_count(), 1);
}

TEST_F(HeartPlayers, FinishSendsTheStopAndAStateFromElsewhereIsApplied) {
    player.toggle_play();
    sched.advance(3000);  // 13.0 s: "Two"
    ASSERT_EQ(h.shown, 1);
    player.stop_for_quit();
    EXPECT_FALSE(player.playing());
    EXPECT_EQ(sched.pending(), 0u);
    EXPECT_FALSE(sender.sent.back().playing);
    EXPECT_EQ(sender.sent.back().shown, 1);

    PlayerState s(0, 0, 1.0);
    s.stamp = clock.now();
    s.base = 22.5;
    s.playing = true;
    s.shown = 4;
    s.cursor = 5;
    const std::size_t sent = hooks.net.size();
    // As the network controller hands it over.
    static_cast<NetPlayer&>(player).apply_state(s, 0.0);
    EXPECT_EQ(h.shown, 4);
    EXPECT_EQ(h.cursor, 5);
    EXPECT_EQ(hooks.net.size(), sent);  // shown without telling the network
    EXPECT_TRUE(player.playing());
}

}  // namespace
