// The program entry of the operator program.
#include <cstdio>

#include "operator/control/heart.h"

int main(int argc, char** argv) {
    heart = new Heart();
    int exit_code = 0;
    if (!heart->apply_command_line(argc, argv, exit_code)) {
        delete heart;  // writes the settings
        heart = nullptr;
        return exit_code;
    }
    // The main window, its panels and the event loop are not part of this build yet; say so
    // rather than end as if a session had run.
    std::fprintf(
        stderr,
        "The user interface is not part of this build yet; only --help and --to-srt-tags work.\n");
    delete heart;
    heart = nullptr;
    return 1;
}
