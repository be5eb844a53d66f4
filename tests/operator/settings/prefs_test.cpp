/*
 * Exercises Prefs, which reads key:value lines from the settings file under a temporary home,
 * fills in defaults, migrates older values and writes everything back on save. Each test builds
 * Prefs through loaded(), which supplies a fixed locale name and screen layout. The tests then
 * check the fields, the count returned by load(), and the saved text through settings_keys and
 * settings_value. default_window_rect and fit_rect_to_work_area are tested on their own against
 * FixedScreens. The password tests cover sealing into a value that starts with "{sbx1}" and uses a
 * separate key file, reading older plain values, and what happens when that key file is missing or
 * broken.
 */
#include "operator/settings/prefs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "operator/settings/locale_name.h"
#include "operator/settings/screens.h"
#include "tests/operator/temp_home.h"

namespace {

// One 1920 x 1080 screen, a task bar of 40 pixels at the top.
FixedScreens wide_screen({{0, 40, 1920, 1040}});

// Loads Prefs with the given locale name and the single wide screen. When found is given, it
// receives load()'s return, which the tests treat as the number of recognised values taken from
// the file.
std::unique_ptr<Prefs> loaded(const char* locale = "C", int* found = nullptr) {
    FakeLocaleName name(locale);
    auto p = std::make_unique<Prefs>(&name, &wide_screen);
    int n = p->load();
    if (found) *found = n;
    return p;
}

// Order in which save() writes the known keys; keys it does not know follow them, as
// StoredValuesSurviveAndOthersAreKept checks.
const std::vector<std::string> KEY_ORDER = {"load-path",
                                            "use-candy-colors",
                                            "candy-color-count",
                                            "candy-color-1",
                                            "candy-color-2",
                                            "candy-color-3",
                                            "candy-color-4",
                                            "candy-color-5",
                                            "candy-color-6",
                                            "candy-color-7",
                                            "candy-color-8",
                                            "with-spaces",
                                            "title-height",
                                            "title-font-size",
                                            "title-font-color",
                                            "title-font",
                                            "title-border-size",
                                            "bb-title-font-size",
                                            "bb-title-font-color",
                                            "bb-title-font",
                                            "bb-title-border-size",
                                            "list-font-size",
                                            "list-font-color",
                                            "list-font-comment-color",
                                            "ui-font-size",
                                            "main-window-x",
                                            "main-window-y",
                                            "main-window-width",
                                            "main-window-height",
                                            "on-top",
                                            "subtitle-numbers",
                                            "allow-blank-subs",
                                            "language",
                                            "net-default-server",
                                            "net-default-login",
                                            "net-default-pwd",
                                            "net-default-venue",
                                            "bb-visible",
                                            "bb-fullscreen",
                                            "bb-ontop",
                                            "bb-screen-num",
                                            "bb-window-x",
                                            "bb-window-y",
                                            "bb-window-width",
                                            "bb-window-height",
                                            "net-panel-visible",
                                            "bb-panel-visible",
                                            "version-major",
                                            "version-minor"};

TEST(Prefs, FirstStartWritesTheDefaultsInOrder) {
    TempHome home;
    int found = -1;
    auto p = loaded("C", &found);
    // Without a settings file no key is found, and every field keeps its default.
    EXPECT_EQ(found, 0);
    EXPECT_EQ(p->use_candy_colors, 3);
    const Fl_Color candy[CANDY_SLOTS] = {63, 95, 223, 255, 49, 248, 88, 216};
    for (int i = 0; i < CANDY_SLOTS; ++i) EXPECT_EQ(p->candy_colors[i], candy[i]);
    EXPECT_EQ(p->title_font_color, 0xFFFF0000u);
    EXPECT_EQ(p->bb_title_font_color, 0xFFFFFF00u);
    EXPECT_DOUBLE_EQ(p->title_height, 0.3);
    EXPECT_EQ(p->main_window_width, 800);
    EXPECT_EQ(p->main_window_height, 600);
    // Centred in the work area below the bar: x = (1920 - 800) / 2 = 560, y = 40 + (1040 - 600) /
    // 2 = 260.
    EXPECT_EQ(p->main_window_x, (1920 - 800) / 2);
    EXPECT_EQ(p->main_window_y, 40 + (1040 - 600) / 2);
    EXPECT_EQ(p->language, "");
    EXPECT_EQ(p->net_panel_visible, 0);
    EXPECT_EQ(p->protocol, 2);
    EXPECT_EQ(p->fullscreen, 1);
    // Destroying Prefs before reading ensures the file is complete and no object still refers to
    // it.
    p->save();
    p.reset();

    const std::string text = read_file(home.settings_file());
    EXPECT_EQ(settings_keys(text), KEY_ORDER);
    // Colours are written as signed 32-bit values: 0xFFFF0000 is 4294901760 - 2^32 = -65536, and
    // 0xFFFFFF00 gives -256.
    const std::vector<std::pair<std::string, std::string>> values = {
        {"load-path", ""},
        {"use-candy-colors", "3"},
        {"candy-color-count", "8"},
        {"candy-color-1", "63"},
        {"candy-color-8", "216"},
        {"with-spaces", "1"},
        {"title-height", "0.3"},
        {"title-font-size", "30"},
        {"title-font-color", "-65536"},
        {"bb-title-font-color", "-256"},
        {"list-font-color", "63"},
        {"list-font-comment-color", "248"},
        {"ui-font-size", "16"},
        {"main-window-width", "800"},
        {"allow-blank-subs", "1"},
        {"net-default-pwd", ""},
        {"bb-fullscreen", "1"},
        {"bb-screen-num", "-1"},
        {"bb-window-width", "-1"},
        {"net-panel-visible", "0"},
        {"version-major", "4"},
        {"version-minor", "5"}};
    for (const auto& kv : values) EXPECT_EQ(settings_value(text, kv.first), kv.second) << kv.first;
    // Nothing to protect, so no key was made.
    EXPECT_NE(access(home.key_file().c_str(), F_OK), 0);
    // The settings path does not depend on the locale source, so null is accepted there.
    EXPECT_EQ(Prefs(nullptr, &wide_screen).settings_path(), home.settings_file());
}

TEST(Prefs, DefaultWindowFitsSmallAndOffsetWorkAreas) {
    struct Case {
        ScreenRect area;
        int w, h, x, y;
    };
    const Case cases[] = {
        {{0, 0, 1024, 768}, 800, 600, 112, 84},
        {{100, 50, 640, 480}, 576, 432, 132, 74},  // 90 % of a small area
        {{1920, 0, 1280, 1024}, 800, 600, 2160, 212},
        {{0, 0, 801, 601}, 720, 540, 40, 30},
    };
    for (const auto& c : cases) {
        // The large first screen must be ignored; the rectangle goes on the screen holding the
        // pointer.
        FixedScreens screens({{0, 0, 3000, 3000}, c.area}, 1);  // the pointer is on the second one
        int w, h, x, y;
        default_window_rect(w, h, x, y, screens);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

TEST(Prefs, FitRectToWorkArea) {
    FixedScreens screens({{100, 50, 800, 600}});
    struct Case {
        int x, y, w, h;
        bool unchanged;
        int fx, fy, fw, fh;
    };
    const Case cases[] = {
        {150, 60, 400, 300, true, 150, 60, 400, 300},
        {0, 0, 400, 300, false, 100, 50, 400, 300},       // moved inside
        {700, 500, 400, 300, false, 300, 200, 400, 300},  // would stick out: centred
        {0, 0, 2000, 2000, false, 100, 50, 800, 600},     // shrunk
        {100, 50, 800, 600, true, 100, 50, 800, 600},
    };
    for (const auto& c : cases) {
        int x = c.x, y = c.y, w = c.w, h = c.h;
        EXPECT_EQ(fit_rect_to_work_area(x, y, w, h, screens), c.unchanged);
        EXPECT_EQ(x, c.fx);
        EXPECT_EQ(y, c.fy);
        EXPECT_EQ(w, c.fw);
        EXPECT_EQ(h, c.fh);
    }
}

TEST(Prefs, MigratesOldCandyMode) {
    struct Case {
        const char* major;
        const char* minor;
        int want;
    };
    const Case cases[] = {
        {"4", "4", 3}, {"4", "5", 2},         {"3", "9", 3},
        {"5", "0", 2}, {nullptr, nullptr, 3}, {"4", nullptr, 3},
    };
    for (const auto& c : cases) {
        TempHome home;
        std::vector<std::string> lines = {"use-candy-colors:2"};
        if (c.major) lines.push_back(std::string("version-major:") + c.major);
        if (c.minor) lines.push_back(std::string("version-minor:") + c.minor);
        home.write_settings(lines);
        auto p = loaded();
        EXPECT_EQ(p->use_candy_colors, c.want)
            << (c.major ? c.major : "-") << "." << (c.minor ? c.minor : "-");
        // After loading, the version fields hold 4.5 whatever the file said, so the migration runs
        // only once after a save.
        EXPECT_EQ(p->version_major, 4);
        EXPECT_EQ(p->version_minor, 5);
    }
    // Other modes are never touched.
    TempHome home;
    home.write_settings({"use-candy-colors:1", "version-major:4", "version-minor:4"});
    EXPECT_EQ(loaded()->use_candy_colors, 1);
}

TEST(Prefs, NetworkPanelDecidedOnce) {
    struct Case {
        std::vector<std::string> lines;
        int want;
    };
    const Case cases[] = {
        {{}, 0},
        {{"net-default-server:example.org"}, 1},
        {{"net-default-login:anna"}, 1},
        {{"net-default-pwd:plain"}, 1},
        {{"net-default-venue:Brno"}, 0},
        {{"net-default-server:example.org", "net-panel-visible:0"}, 0},
        {{"net-panel-visible:1"}, 1},
    };
    for (const auto& c : cases) {
        TempHome home;
        home.write_settings(c.lines);
        // Each case runs in a fresh home, so no value carries over from an earlier case.
        EXPECT_EQ(loaded()->net_panel_visible, c.want) << (c.lines.empty() ? "" : c.lines[0]);
    }
}

TEST(Prefs, LanguageFromLocaleUnlessStored) {
    struct Case {
        const char* locale;
        const char* stored;  // null: no "language" key
        const char* want;
    };
    const Case cases[] = {
        {"cs_CZ.UTF-8", nullptr, "Česky"},
        {"Czech_Czechia.1250", nullptr, "Česky"},
        {"cs", nullptr, "Česky"},
        {"en_US.UTF-8", nullptr, ""},
        {"C", nullptr, ""},
        {"c", nullptr, ""},
        {"Cz", nullptr, ""},
        {"", nullptr, ""},
        {"cs_CZ.UTF-8", "English", "English"},
        {"cs_CZ.UTF-8", "", ""},
        {"en_GB", "Česky", "Česky"},
    };
    for (const auto& c : cases) {
        TempHome home;
        if (c.stored) home.write_settings({std::string("language:") + c.stored});
        EXPECT_EQ(loaded(c.locale)->language, c.want) << c.locale;
    }
}

TEST(Prefs, CandyCountRule) {
    struct Case {
        const char* count;  // null: no count key
        int read;           // slots taken from the file
    };
    // Without a count all 8 slots are read; 12 is clipped to 8, and 0 or a negative number reads
    // none.
    const Case cases[] = {{nullptr, 8}, {"3", 3}, {"8", 8}, {"12", 8}, {"0", 0}, {"-1", 0}};
    const Fl_Color defaults[CANDY_SLOTS] = {63, 95, 223, 255, 49, 248, 88, 216};
    for (const auto& c : cases) {
        TempHome home;
        std::vector<std::string> lines;
        if (c.count) lines.push_back(std::string("candy-color-count:") + c.count);
        // Nine slots are written with 1001 to 1009; the ninth is never read, because only
        // CANDY_SLOTS slots exist.
        for (int i = 1; i <= 9; ++i)
            lines.push_back("candy-color-" + std::to_string(i) + ":" + std::to_string(1000 + i));
        home.write_settings(lines);
        int found = 0;
        auto p = loaded("C", &found);
        // The count key is itself one of the values found, so "3" gives 3 + 1 = 4.
        EXPECT_EQ(found, c.read + (c.count ? 1 : 0)) << (c.count ? c.count : "-");
        for (int i = 0; i < CANDY_SLOTS; ++i) {
            Fl_Color want = i < c.read ? static_cast<Fl_Color>(1001 + i) : defaults[i];
            EXPECT_EQ(p->candy_colors[i], want)
                << "count " << (c.count ? c.count : "-") << " slot " << i;
        }
        p->save();
        p.reset();
        const std::string text = read_file(home.settings_file());
        // save() always writes a count of 8 and every slot, keeping defaults where the file gave
        // none.
        EXPECT_EQ(settings_value(text, "candy-color-count"), "8");
        for (int i = 0; i < CANDY_SLOTS; ++i) {
            Fl_Color want = i < c.read ? static_cast<Fl_Color>(1001 + i) : defaults[i];
            EXPECT_EQ(settings_value(text, "candy-color-" + std::to_string(i + 1)),
                      std::to_string(want));
        }
    }
}

TEST(Prefs, StoredValuesSurviveAndOthersAreKept) {
    TempHome home;
    // An older file: other order, a key of another version, colours as negative numbers.
    home.write_settings({"zz-future-key:keep me", "subtitle-numbers:7", "allow-blank-subs:0",
                         "title-font-color:-16776961", "title-height:0.45", "load-path:/tmp/a b",
                         "net-default-venue:Dvořák hall", "bb-screen-num:1", "version-major:4",
                         "version-minor:5"});
    int found = 0;
    auto p = loaded("C", &found);
    // Ten lines but only nine recognised keys; the unknown one is not counted.
    EXPECT_EQ(found, 9);
    EXPECT_EQ(p->subtitle_numbers, 7);
    EXPECT_EQ(p->allow_blank_subs, 0);
    // The negative colour is read back as unsigned: -16776961 + 2^32 = 4278190335 = 0xFF0000FF.
    EXPECT_EQ(p->title_font_color, 0xFF0000FFu);
    EXPECT_DOUBLE_EQ(p->title_height, 0.45);
    EXPECT_EQ(p->load_path, "/tmp/a b");
    EXPECT_EQ(p->net_default_venue, "Dvořák hall");
    p->save();
    p.reset();
    const std::string text = read_file(home.settings_file());
    std::vector<std::string> want = KEY_ORDER;
    // The unknown key is written after all the known keys, with its value unchanged.
    want.push_back("zz-future-key");
    EXPECT_EQ(settings_keys(text), want);
    EXPECT_EQ(settings_value(text, "zz-future-key"), "keep me");
    EXPECT_EQ(settings_value(text, "subtitle-numbers"), "7");
    EXPECT_EQ(settings_value(text, "allow-blank-subs"), "0");

    // A second load of the saved file must give the same values, so save and load agree on the
    // format, including non-ASCII text.
    auto again = loaded();
    EXPECT_EQ(again->title_font_color, 0xFF0000FFu);
    EXPECT_EQ(again->net_default_venue, "Dvořák hall");
    EXPECT_EQ(again->bb_screen_num, 1);
}

TEST(Prefs, NothingIsWrittenBeforeSave) {
    TempHome home;
    {
        auto p = loaded();
        p->title_font_size = 99;
    }
    // Changing a field and destroying Prefs leaves no settings file behind.
    EXPECT_NE(access(home.settings_file().c_str(), F_OK), 0);
}

TEST(Prefs, PasswordIsNeverStoredInTheClear) {
    TempHome home;
    const std::string secret = "s3cret-Pässwörd";
    {
        auto p = loaded();
        p->net_default_pwd = secret;
        p->save();
    }
    std::string text = read_file(home.settings_file());
    // No part of the secret may appear anywhere in the written text.
    EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;
    EXPECT_EQ(settings_value(text, "net-default-pwd").rfind("{sbx1}", 0), 0u);
    struct stat st;
    ASSERT_EQ(stat(home.key_file().c_str(), &st), 0);
    // The key file is readable and writable by its owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(loaded()->net_default_pwd, secret);
}

TEST(Prefs, PlainPasswordFromOlderFileIsReadAndSealed) {
    TempHome home;
    // Version 4.4 marks a file written before passwords were sealed.
    home.write_settings({"net-default-pwd:oldplain", "version-major:4", "version-minor:4"});
    {
        auto p = loaded();
        EXPECT_EQ(p->net_default_pwd, "oldplain");
        p->save();
    }
    const std::string text = read_file(home.settings_file());
    // Saving turns the older plain value into a sealed one.
    EXPECT_EQ(text.find("oldplain"), std::string::npos) << text;
    EXPECT_EQ(loaded()->net_default_pwd, "oldplain");
}

TEST(Prefs, UnopenablePasswordIsEmptyAndKept) {
    TempHome home;
    {
        auto p = loaded();
        p->net_default_pwd = "hidden-value";
        p->save();
    }
    const std::string sealed = settings_value(read_file(home.settings_file()), "net-default-pwd");
    // Without its key file, the sealed value can no longer be opened.
    ASSERT_EQ(unlink(home.key_file().c_str()), 0);  // the key is gone

    testing::internal::CaptureStderr();
    {
        auto p = loaded();
        EXPECT_EQ(p->net_default_pwd, "");
        // The panel flag stored as 0 by the first save overrides the rule that a stored password
        // shows the panel.
        EXPECT_EQ(p->net_panel_visible, 0) << "stored panel flag wins";
        p->save();
    }
    std::string err = testing::internal::GetCapturedStderr();
    // The error names the step that failed but must never contain the password.
    EXPECT_NE(err.find("SodiumProtectedStore::unprotect"), std::string::npos) << err;
    EXPECT_EQ(err.find("hidden-value"), std::string::npos);
    // Not overwritten: the sealed value is still there for a key that comes back.
    EXPECT_EQ(settings_value(read_file(home.settings_file()), "net-default-pwd"), sealed);

    // A damaged value gives an empty password too; a new one replaces it.
    home.write_settings({"net-default-pwd:{sbx1}@@not base64@@"});
    testing::internal::CaptureStderr();
    {
        auto p = loaded();
        EXPECT_EQ(p->net_default_pwd, "");
        p->net_default_pwd = "fresh";
        p->save();
    }
    // Only discards the captured output; the damaged value is expected to produce an error
    // message.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(loaded()->net_default_pwd, "fresh");
}

// A new password that cannot be sealed (the key file broken after the old one was stored) is
// told on the standard error stream in plain words, once, and the old sealed value stays.
TEST(Prefs, UnsealablePasswordKeepsTheOldOne) {
    struct Case {
        const char* name;
        std::function<void(const std::string& key)> spoil;
        std::string says;  // what the message says is wrong, after the key file's path
    };
    // Each case breaks the key file in a different way; says is the part of the message that
    // follows the file's path.
    std::vector<Case> cases = {
        {"truncated", [](const std::string& key) { ASSERT_EQ(truncate(key.c_str(), 5), 0); },
         " is damaged: it holds 5 bytes instead of 32"},
        {"folder",
         [](const std::string& key) {
             ASSERT_EQ(unlink(key.c_str()), 0);
             ASSERT_EQ(mkdir(key.c_str(), 0700), 0);
         },
         " is a folder"},
        {"fifo",
         [](const std::string& key) {
             ASSERT_EQ(unlink(key.c_str()), 0);
             ASSERT_EQ(mkfifo(key.c_str(), 0600), 0);
         },
         " is not a regular file"},
        {"link",
         [](const std::string& key) {
             ASSERT_EQ(unlink(key.c_str()), 0);
             ASSERT_EQ(symlink("nowhere", key.c_str()), 0);
         },
         " cannot be opened (Too many levels of symbolic links)"},
    };
    if (geteuid() != 0) {  // the superuser reads whatever the mode says
        cases.push_back({"unreadable",
                         [](const std::string& key) { ASSERT_EQ(chmod(key.c_str(), 0), 0); },
                         " cannot be opened (Permission denied)"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        {
            auto p = loaded();
            p->net_default_pwd = "old-secret";
            p->save();
        }
        const std::string sealed =
            settings_value(read_file(home.settings_file()), "net-default-pwd");
        ASSERT_EQ(sealed.rfind("{sbx1}", 0), 0u);
        // The key file's bytes are kept so they can be restored at the end of the case.
        const std::string key_bytes = read_file(home.key_file());
        c.spoil(home.key_file());

        testing::internal::CaptureStderr();
        {
            auto p = loaded();
            // set_password reports failure yet still stores the new value in the field, so the
            // current run can use it.
            EXPECT_FALSE(p->set_password("NEW-secret"));
            EXPECT_EQ(p->net_default_pwd, "NEW-secret") << "the run still uses it";
            p->save();
        }
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string message = "The network password cannot be stored safely: the key file " +
                                    home.key_file() + c.says +
                                    ". The password stored in the settings stays as it was.\n";
        const size_t at = err.find(message);
        EXPECT_NE(at, std::string::npos) << err;
        // Searching again from just past the first hit shows that set_password and save together
        // printed the message only once.
        EXPECT_EQ(err.find(message, at + 1), std::string::npos) << "told once: " << err;
        EXPECT_EQ(err.find("NEW-secret"), std::string::npos);
        const std::string text = read_file(home.settings_file());
        // The file keeps the old sealed value, not an empty one and not the new text.
        EXPECT_EQ(settings_value(text, "net-default-pwd"), sealed);
        EXPECT_EQ(text.find("NEW-secret"), std::string::npos);

        // With the key back, the old password opens again.
        std::filesystem::remove_all(home.key_file());
        std::ofstream(home.key_file(), std::ios::binary) << key_bytes;
        // The rewritten file is created with the default mode, so the owner-only mode is set
        // again.
        chmod(home.key_file().c_str(), 0600);
        // Restoring the original bytes opens the old password again.
        EXPECT_EQ(loaded()->net_default_pwd, "old-secret");
    }
}

}  // namespace
