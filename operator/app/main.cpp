// The program entry of the operator program.
#include <cstdio>

#include "net/auto_packet.h"
#include "operator/app/toolkit_screens.h"
#include "operator/app/ui_loop.h"
#include "operator/app/x_screen_saver.h"
#include "operator/control/heart.h"

// Registers the packet types, creates the global controller and lets it read the command line;
// when that asks to stop, the controller is deleted and its exit code returned. Without a display
// the program ends with 1. Otherwise the screen saver is held off around the interface loop and
// released before the controller leaves; the packet types are freed last in every path.
int main(int argc, char** argv) {
    RegisterAutoPackets();
    heart = new Heart();
    int exit_code = 0;
    if (!heart->apply_command_line(argc, argv, exit_code)) {
        delete heart;  // writes the settings
        heart = nullptr;
        FreeAutoPackets();
        return exit_code;
    }
    if (!display_can_open()) {
        std::fprintf(stderr, "Cannot open the display.\n");
        delete heart;
        heart = nullptr;
        FreeAutoPackets();
        return 1;
    }
    XScreenSaver saver;
    heart->set_screen_saver(&saver);
    heart->inhibit_screensaver(true);
    run_user_interface(*heart, heart->start_files);
    heart->inhibit_screensaver(false);
    heart->leave(static_cast<const ScreenSaver*>(&saver));
    delete heart;  // stops the network, writes the settings
    heart = nullptr;
    FreeAutoPackets();
    return 0;
}
