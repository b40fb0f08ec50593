#include "servers/navigation_server.h"

#include "core/class_db.h"

NavigationServer* NavigationServer::singleton = nullptr;
NavigationServerManager::CreateCallback NavigationServerManager::create_callback = nullptr;

NavigationServer::NavigationServer() {
    singleton = this;
}

NavigationServer::~NavigationServer() {
    if (singleton == this) singleton = nullptr;
}

void NavigationServer::_bind_methods() {
    ClassDB::bind_method("process", &NavigationServer::process);
}

void NavigationServerManager::set_default_server(CreateCallback p_function) {
    create_callback = p_function;
}

NavigationServer* NavigationServerManager::new_default_server() {
    ERR_FAIL_NULL_V_MSG(create_callback, nullptr, "No navigation server creation function is installed.");
    return create_callback();
}
