#pragma once

// The engine's own 3D physics server, "OrvikPhysics", registered as the
// default. It holds no bodies yet: a step moves nothing and every process
// counter reads 0. The broad-phase choice it reads at construction is kept
// for the spaces that will use it.

#include "servers/physics_server.h"

class PhysicsServerOrvik : public PhysicsServer {
    ORVCLASS(PhysicsServerOrvik, PhysicsServer);

    bool use_bvh = true;
    float bvh_collision_margin = 0.1f;
    bool active = false;

public:
    static PhysicsServer* create_func();

    void init() override { active = true; }
    void step(float p_step) override { (void)p_step; }
    void flush_queries() override {}
    void finish() override { active = false; }
    int get_process_info(ProcessInfo p_info) override;

    bool is_using_bvh() const { return use_bvh; }
    float get_bvh_collision_margin() const { return bvh_collision_margin; }
    bool is_active() const { return active; }

    PhysicsServerOrvik();
};
