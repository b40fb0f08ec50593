#pragma once

// World: the 3D world viewports show. It owns the scenario of the
// rendering server its 3D nodes are placed in; its physics space and
// navigation map join it with the 3D physics and navigation servers'.

#include "core/resource.h"
#include "core/rid.h"

class World : public Resource {
    ORVCLASS(World, Resource);

    RID scenario;

protected:
    static void _bind_methods();

public:
    RID get_scenario() const { return scenario; }
    // The per-frame update of the world's 3D indices; none exist yet.
    void _update(uint64_t p_frame) { (void)p_frame; }

    World();
    ~World() override;
};
