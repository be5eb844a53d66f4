// The program itself, run with no display: usage, protocol check, settings at exit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/operator/run_program.h"
#include "tests/operator/temp_home.h"

namespace {

TEST(Program, HelpWithoutDisplayWritesTheSettings) {
    TempHome home;
    ProgramRun r = run_program(home.dir(), home.dir(), "--help");
    EXPECT_EQ(r.exit_code, 0) << r.err;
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

TEST(Program, BadProtocolLeavesTheSettingsAlone) {
    TempHome home;
    ProgramRun r = run_program(home.dir(), home.dir(), "--protocol 3");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "Valid protocol versions are 1 and 2, not 3. Sorry, dude!\n");
    EXPECT_EQ(r.out, "");
    EXPECT_NE(access(home.settings_file().c_str(), F_OK), 0);

    r = run_program(home.dir(), home.dir(), "--no-such-option");
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find("unrecognised option '--no-such-option'"), std::string::npos) << r.err;
    EXPECT_NE(access(home.settings_file().c_str(), F_OK), 0);
}

}  // namespace
