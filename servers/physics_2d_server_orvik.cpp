#include "servers/physics_2d_server_orvik.h"

Physics2DServer* Physics2DServerOrvik::create_func() {
    return memnew(Physics2DServerOrvik);
}

int Physics2DServerOrvik::get_process_info(ProcessInfo p_info) {
    (void)p_info;
    return 0;
}
