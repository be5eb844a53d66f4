/*
 * Formats a user for logs: the name and the permission bits in hex, but never the password.
 */
#include "net/node_user.h"

#include "model/string_helpers.h"

std::string& NodeUser::ToString(std::string& out, const char* sep) const {
    string_appendf(out, "NodeUser: name: %s%sperms: %x%spwd: \"%s\"", name.c_str(), sep,
                   static_cast<unsigned>(perms), sep, "...");
    return out;
}
