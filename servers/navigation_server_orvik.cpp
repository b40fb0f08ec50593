#include "servers/navigation_server_orvik.h"

NavigationServer* NavigationServerOrvik::create_func() {
    return memnew(NavigationServerOrvik);
}
