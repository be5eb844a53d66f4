// A user that may log in over a connection.
#pragma once

#include <cstdint>
#include <string>

// Permission bits.
constexpr std::uint32_t PERM_DRIVE = 0x1;  // may drive the display
constexpr std::uint32_t PERM_SEND_PERMS = 0x4;
constexpr std::uint32_t PERM_FILES = 0x8;  // may open and upload subtitle files

struct NodeUser {
    std::string name;      // without any protocol prefix
    std::string password;  // compared exactly; never written anywhere in clear
    std::uint32_t perms = 0;

    // "NodeUser: name: ...<sep>perms: <hex><sep>pwd: "..."" (the password never shown).
    std::string& ToString(std::string& out, const char* separator) const;
};
