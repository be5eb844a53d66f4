/*
 * Wraps a LumoClient for the code that owns the network thread. SetLogin stores the credentials
 * that the resolution callback later uses, and Connect starts the node and resolves the address.
 * Maker returns a factory that builds the node, and the factory returns null when construction
 * throws.
 */
#include "net/lumo_client_node.h"

#include <exception>

#include "model/debug_log.h"

LumoClientNode::LumoClientNode(boost::asio::io_context& io, Emitter* listener)
    : client(io, "Lumo!") {
    client.listener = listener;
}

LumoClientNode::~LumoClientNode() {
    client.Stop();
}

void LumoClientNode::SetLogin(const std::string& identity, const std::string& user,
                              const std::string& password) {
    client.identity = identity;
    client.loginUser = user;
    client.loginPassword = password;
}

bool LumoClientNode::Connect(const std::string& address) {
    // The node is started before the lookup so that OnServerResolved, which reports only while the
    // node runs, passes a failed lookup on to the listener.
    client.Start();
    return client.resolver.ResolveToUdp(address, &LumoClient::OnServerResolved, &client);
}

NodeMaker LumoClientNode::Maker() {
    return [](boost::asio::io_context& io, Emitter* listener) -> std::unique_ptr<NetNode> {
        try {
            return std::unique_ptr<NetNode>(new LumoClientNode(io, listener));
        } catch (const std::exception&) {
            debug_log("NetHeart::createClient", DBG_NET,
                      "LumoClient crashed in constructor, perhaps due to a port conflict. Just "
                      "try again :)\n");
            return nullptr;
        }
    };
}
