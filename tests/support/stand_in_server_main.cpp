// The stand-in server as a program of its own, for trying the program by hand and for the
// screenshots: stand_in_server NAME:PASSWORD:PERMS... prints its UDP port on the first line
// and serves on 127.0.0.1 until its standard input ends (or it is killed). Each time the
// number of logged-in operators changes it prints "logged in: N".
#include <poll.h>
#include <unistd.h>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "net/auto_packet.h"
#include "support/stand_in_server.h"

int main(int argc, char** argv) {
    std::vector<StandInServer::Account> accounts;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const size_t p1 = a.find(':');
        const size_t p2 = p1 == std::string::npos ? p1 : a.find(':', p1 + 1);
        if (p2 == std::string::npos) {
            std::fprintf(stderr, "usage: %s NAME:PASSWORD:PERMS...\n", argv[0]);
            return 2;
        }
        const auto perms = static_cast<std::uint32_t>(std::strtoul(a.c_str() + p2 + 1, nullptr, 0));
        accounts.push_back({a.substr(0, p1), a.substr(p1 + 1, p2 - p1 - 1), perms});
    }
    RegisterAutoPackets();  // as the program's entry does
    StandInServer server(accounts);
    std::printf("%u\n", static_cast<unsigned>(server.port()));
    std::fflush(stdout);
    int shown = 0;
    for (;;) {
        pollfd in{STDIN_FILENO, POLLIN, 0};
        if (poll(&in, 1, 100) > 0) {
            char buf[256];
            if (read(STDIN_FILENO, buf, sizeof buf) <= 0) break;
        }
        const int now = server.loggedIn();
        if (now != shown) {
            shown = now;
            std::printf("logged in: %d\n", now);
            std::fflush(stdout);
        }
    }
    return 0;
}
