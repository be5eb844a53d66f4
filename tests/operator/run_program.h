// Runs the built program in a folder of its own, with a throw-away HOME and no display.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/operator/temp_home.h"

struct ProgramRun {
    int exit_code = -1;
    std::string out;
    std::string err;
};

inline std::string shell_quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    return q + "'";
}

// args: already quoted where needed. Runs in dir, DISPLAY and the locale unset; env: more
// "NAME=value" settings for the environment.
inline ProgramRun run_program(const std::string& dir, const std::string& home,
                              const std::string& args, const std::string& env = "") {
    std::string out = dir + "/.stdout", err = dir + "/.stderr";
    std::string command =
        "cd " + shell_quote(dir) +
        " && env -u DISPLAY -u LC_ALL -u LC_MESSAGES -u LANG HOME=" + shell_quote(home) + " " +
        env + " timeout 60 " + shell_quote(LUMO_PROGRAM) + " " + args + " >" + shell_quote(out) +
        " 2>" + shell_quote(err) + " </dev/null";
    int status = std::system(command.c_str());
    ProgramRun r;
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = read_file(out);
    r.err = read_file(err);
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return r;
}
