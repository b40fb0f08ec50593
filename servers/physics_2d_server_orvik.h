#pragma once

// The engine's own 2D physics server, "OrvikPhysics", registered as the
// default. It holds no bodies yet: a step moves nothing and every process
// counter reads 0.

#include "servers/physics_2d_server.h"

class Physics2DServerOrvik : public Physics2DServer {
    ORVCLASS(Physics2DServerOrvik, Physics2DServer);

    bool active = false;

public:
    static Physics2DServer* create_func();

    void init() override { active = true; }
    void step(float p_step) override { (void)p_step; }
    void flush_queries() override {}
    void sync() override {}
    void end_sync() override {}
    void finish() override { active = false; }
    int get_process_info(ProcessInfo p_info) override;

    bool is_active() const { return active; }
};
