// The users that may log in over a node's connections.
#pragma once

#include <list>
#include <map>
#include <string>

#include "net/lock.h"
#include "net/node_user.h"

// Filled before the node starts and only read afterwards, so its operations take no lock.
class NodeUserPool {
public:
    NodeUserPool() = default;
    NodeUserPool(const NodeUserPool&) = delete;
    NodeUserPool& operator=(const NodeUserPool&) = delete;

    // The stored copy, or null (and a log line) when the name is taken.
    NodeUser* AddUser(const NodeUser& user);
    // The user of exactly that name, or null.
    NodeUser* FindUser(const std::string& name);

    std::size_t size() const { return users.size(); }

private:
    Lockable lock_;
    std::list<NodeUser> users;  // a list keeps every user's address while the pool lives
    std::map<std::string, NodeUser*> byName;
};
