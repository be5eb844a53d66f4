/*
 * Checks what a Heart does when it is built and when it gets a command line. It picks a language
 * from the locale and the stored setting, fills in its about and splash texts and starts with an
 * empty document. apply_command_line changes the settings. Each case runs in its own TempHome, and
 * the inner braces end the Heart's life early, so the settings file it writes when destroyed can
 * be read afterwards. apply_command_line returns whether the run goes on and puts an exit code in
 * code.
 */
#include "operator/control/heart.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "model/sub_list.h"
#include "model/subtitle_doc.h"
#include "operator/settings/lang_table.h"
#include "operator/settings/locale_name.h"
#include "operator/settings/prefs.h"
#include "tests/operator/temp_home.h"

namespace {

// Prepends a program name so the list looks like a real argv, and returns apply_command_line's
// answer on whether the run goes on.
bool apply(Heart& h, std::vector<const char*> args, int& code) {
    args.insert(args.begin(), "lumoquill");
    return h.apply_command_line(static_cast<int>(args.size()), args.data(), code);
}

TEST(Heart, PicksTheStoredLanguageAndFormatsTheTexts) {
    struct Case {
        const char* locale;
        const char* stored;
        int want;
    };
    // A Czech locale selects language 1 and an English one 0, unless a stored language overrides
    // it; an unknown stored name falls back to 0.
    const Case cases[] = {{"cs_CZ.UTF-8", nullptr, 1},
                          {"en_US", nullptr, 0},
                          {"en_US", "Česky", 1},
                          {"cs_CZ", "English", 0},
                          {"cs_CZ", "Klingon", 0}};
    for (const auto& c : cases) {
        TempHome home;
        if (c.stored) home.write_settings({std::string("language:") + c.stored});
        FakeLocaleName locale(c.locale);
        Heart h(&locale);
        EXPECT_EQ(h.lang->current(), c.want) << c.locale;
        EXPECT_NE(h.about_text.find("4.5"), std::string::npos);
        EXPECT_NE(h.about_text.find("2022"), std::string::npos);
        EXPECT_NE(h.splash_text.find("4.5"), std::string::npos);
        // No '%' may remain in the splash text once it is formatted.
        EXPECT_EQ(h.splash_text.find('%'), std::string::npos);
        ASSERT_NE(h.doc, nullptr);
        EXPECT_EQ(h.doc->subs->count(), 0);
        EXPECT_FALSE(h.doc->has_unsaved_changes());
    }
}

// "--password" when the key file cannot be used: the user is told at once, and the password
// stored before is what the settings file keeps.
TEST(Heart, CommandLinePasswordThatCannotBeSealedKeepsTheStoredOne) {
    // The first Heart only stores a password, which is written sealed to the settings file when it
    // is destroyed at the closing brace.
    TempHome home;
    {
        FakeLocaleName locale("C");
        Heart h(&locale);
        h.prefs->net_default_pwd = "old-secret";
    }
    const std::string sealed = settings_value(read_file(home.settings_file()), "net-default-pwd");
    ASSERT_EQ(sealed.rfind("{sbx1}", 0), 0u);
    // Replacing the key file with a folder makes sealing impossible for the next Heart.
    ASSERT_EQ(unlink(home.key_file().c_str()), 0);
    ASSERT_EQ(mkdir(home.key_file().c_str(), 0700), 0);
    testing::internal::CaptureStderr();
    {
        FakeLocaleName locale("C");
        Heart h(&locale);
        int code = -5;
        // The run still goes on; only the message on stderr reports that the password cannot be
        // stored.
        EXPECT_TRUE(apply(h, {"--password", "n3w-secret"}, code));
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_NE(told.find("The network password cannot be stored safely: the key file " +
                            home.key_file() + " is a folder."),
                  std::string::npos)
            << told;
        // Capture again so the stderr output from the Heart's destruction is swallowed by the next
        // call.
        testing::internal::CaptureStderr();
    }
    testing::internal::GetCapturedStderr();
    const std::string text = read_file(home.settings_file());
    // The settings file keeps the sealed value from before, and the new password appears nowhere
    // in plain text.
    EXPECT_EQ(settings_value(text, "net-default-pwd"), sealed);
    EXPECT_EQ(text.find("n3w-secret"), std::string::npos);
}

// Command-line values apply to the run. The server and password are stored at exit, an empty
// --user keeps the stored login, and --protocol and --no-fullscreen are not stored.
TEST(Heart, CommandLineReplacesNetworkSettingsStoredAtExit) {
    TempHome home;
    home.write_settings({"net-default-server:old.example", "net-default-login:old",
                         "net-default-venue:Praha", "net-default-pwd:oldpw"});
    {
        FakeLocaleName locale("C");
        Heart h(&locale);
        int code = -5;
        EXPECT_TRUE(apply(h,
                          {"--server", "new.example:9876", "--user", "", "--password", "n3w-secret",
                           "--no-fullscreen", "--protocol", "1", "ignored.txt"},
                          code));
        EXPECT_EQ(code, 0);
        EXPECT_EQ(h.prefs->net_default_server, "new.example:9876");
        EXPECT_EQ(h.prefs->net_default_login, "old") << "an empty value keeps the stored one";
        EXPECT_EQ(h.prefs->net_default_venue, "Praha");
        EXPECT_EQ(h.prefs->net_default_pwd, "n3w-secret");
        EXPECT_EQ(h.prefs->protocol, 1);
        EXPECT_EQ(h.prefs->fullscreen, 0);
        // The bare argument is opened once the first window is up.
        EXPECT_EQ(h.start_files, std::vector<std::string>{"ignored.txt"});
    }
    const std::string text = read_file(home.settings_file());
    EXPECT_EQ(settings_value(text, "net-default-server"), "new.example:9876");
    EXPECT_EQ(text.find("n3w-secret"), std::string::npos);
    EXPECT_EQ(text.find("protocol"), std::string::npos) << "the run's protocol is not stored";
    EXPECT_EQ(text.find("fullscreen:0"), std::string::npos);
    // A new Heart reads the new password back, and with neither protocol nor fullscreen stored it
    // gets 2 and 1.
    FakeLocaleName locale("C");
    Heart again(&locale);
    EXPECT_EQ(again.prefs->net_default_pwd, "n3w-secret");
    EXPECT_EQ(again.prefs->protocol, 2);
    EXPECT_EQ(again.prefs->fullscreen, 1);
}

// --help ends the run with code 0 and still writes the settings file. "--protocol 3" ends with
// code 1 and an unknown option with 2, and neither of these writes it.
TEST(Heart, EndingRunsAndTheSettingsFile) {
    struct Case {
        std::vector<const char*> args;
        int code;
        bool written;
    };
    const Case cases[] = {
        {{"--help"}, 0, true},
        {{"--protocol", "3", "--server", "x"}, 1, false},
        {{"--bogus"}, 2, false},
    };
    for (const auto& c : cases) {
        TempHome home;
        // Both streams are captured to keep the help and error texts out of the test output.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        {
            FakeLocaleName locale("C");
            Heart h(&locale);
            int code = -5;
            EXPECT_FALSE(apply(h, c.args, code));
            EXPECT_EQ(code, c.code);
        }
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(access(home.settings_file().c_str(), F_OK) == 0, c.written) << c.args[0];
    }
}

}  // namespace
