/*
 * Users are stored in a list, whose elements never move, and indexed by exact name in a map.
 * AddUser refuses a name that is already present and returns a pointer to the stored copy.
 * FindUser looks the name up in the map.
 */
#include "net/node_user_pool.h"

#include "model/debug_log.h"

NodeUser* NodeUserPool::AddUser(const NodeUser& user) {
    auto found = byName.find(user.name);
    if (found != byName.end()) {
        std::string text;
        found->second->ToString(text, ",");
        debug_log("NodeUserPool::AddUser", DBG_NET, "User already exists: %s\n", text.c_str());
        return nullptr;
    }
    users.push_back(user);
    NodeUser* stored = &users.back();
    byName[stored->name] = stored;
    return stored;
}

NodeUser* NodeUserPool::FindUser(const std::string& name) {
    auto found = byName.find(name);
    return found == byName.end() ? nullptr : found->second;
}
