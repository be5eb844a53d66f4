// The program itself, run with no display: usage (in both languages), protocol check,
// settings at exit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/operator/run_program.h"
#include "tests/operator/temp_home.h"

namespace {

// Even --help with no display saves the settings, centring the 800 x 600 window in the 1024 x 768
// area: (1024 - 800) / 2 = 112 and (768 - 600) / 2 = 84.
TEST(Program, HelpWithoutDisplayWritesTheSettings) {
    TempHome home;
    ProgramRun r = run_program(home.dir(), home.dir(), "--help");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // rfind from position 0 is a starts-with test: the usage must open with "Lumora:".
    EXPECT_EQ(r.out.rfind("Lumora:\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("--protocol arg"), std::string::npos);
    EXPECT_EQ(r.err, "");
    // With no display the work area is 1024 x 768 at 0, 0.
    const std::string text = read_file(home.settings_file());
    EXPECT_EQ(settings_value(text, "main-window-x"), "112");
    EXPECT_EQ(settings_value(text, "main-window-y"), "84");
    EXPECT_EQ(settings_value(text, "main-window-width"), "800");
    EXPECT_EQ(settings_value(text, "main-window-height"), "600");
    EXPECT_EQ(settings_value(text, "version-major"), "4");
    EXPECT_EQ(settings_value(text, "version-minor"), "5");
}

// A protocol other than 1 or 2 (exit 1) and an unknown option (exit 2) both end the program before
// any settings file is written.
TEST(Program, BadProtocolLeavesTheSettingsAlone) {
    TempHome home;
    ProgramRun r = run_program(home.dir(), home.dir(), "--protocol 3");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "Valid protocol versions are 1 and 2, not 3. Sorry, dude!\n");
    EXPECT_EQ(r.out, "");
    // A nonzero access result means the settings file does not exist.
    EXPECT_NE(access(home.settings_file().c_str(), F_OK), 0);

    r = run_program(home.dir(), home.dir(), "--no-such-option");
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find("unrecognised option '--no-such-option'"), std::string::npos) << r.err;
    EXPECT_NE(access(home.settings_file().c_str(), F_OK), 0);
}

// The usage's descriptions and "No input file." follow the interface language: the stored
// "language", else the locale. The layout, the option names and the exit codes do not change.
TEST(Program, TheCommandLineSpeaksTheInterfaceLanguage) {
    // Exact expected bytes: the descriptions start at a fixed column, and the space before the
    // wrapped line of --to-srt-tags is part of the output.
    const std::string english_usage =
        "Lumora:\n"
        "  --help                show usage information\n"
        "  --input-file arg      input file\n"
        "  --output-file arg     output file\n"
        "  --to-srt-tags         Convert the color marks (*@+-~^`) in the input file to \n"
        "                        tags used in .srt.\n"
        "  --no-fullscreen       Start in non-fullscreen mode.\n"
        "  --server arg          network server address\n"
        "  --user arg            login user name\n"
        "  --venue arg           network venue name of this instance\n"
        "  --password arg        network password\n"
        "  --protocol arg        protocol version (1 or 2)\n"
        "\n";
    const std::string czech_usage =
        "Lumora:\n"
        "  --help                zobrazit nápovědu k použití\n"
        "  --input-file arg      vstupní soubor\n"
        "  --output-file arg     výstupní soubor\n"
        "  --to-srt-tags         Převést barevné značky (*@+-~^`) ve vstupním \n"
        "                        souboru na tagy formátu .srt.\n"
        "  --no-fullscreen       Spustit v okně, ne na celé obrazovce.\n"
        "  --server arg          adresa síťového serveru\n"
        "  --user arg            přihlašovací jméno\n"
        "  --venue arg           název místa, odkud se tato instance připojuje\n"
        "  --password arg        heslo k síti\n"
        "  --protocol arg        verze protokolu (1 nebo 2)\n"
        "\n";
    // usage refers to the two locals above, which outlive this array; an empty env adds nothing to
    // the environment.
    struct Language {
        const char* name;
        const char* stored;  // the "language" setting; null: none
        const char* env;
        const std::string& usage;
        const char* no_input;
    };
    // The last case shows that a stored "language" beats a Czech locale.
    const Language languages[] = {
        {"English by default", nullptr, "", english_usage, "No input file.\n"},
        {"Czech setting", "Česky", "", czech_usage, "Chybí vstupní soubor.\n"},
        {"Czech locale", nullptr, "LANG=cs_CZ.UTF-8", czech_usage, "Chybí vstupní soubor.\n"},
        {"English setting in a Czech locale", "English", "LANG=cs_CZ.UTF-8", english_usage,
         "No input file.\n"},
    };
    for (const auto& l : languages) {
        SCOPED_TRACE(l.name);
        // A new home for each language, so a setting written for one case cannot reach the next.
        TempHome home;
        if (l.stored) home.write_settings({std::string("language:") + l.stored});
        ProgramRun r = run_program(home.dir(), home.dir(), "--help", l.env);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.out, l.usage);
        EXPECT_EQ(r.err, "");

        // Only standard output is translated: the open failure on standard error stays English in
        // every language.
        r = run_program(home.dir(), home.dir(), "--to-srt-tags", l.env);
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.out, l.no_input);
        EXPECT_EQ(r.err, "Tried to open subtitles but: Can't find file\n");
    }
}

}  // namespace
