#pragma once

// World2D: the 2D world viewports show. It owns the canvas its items are
// drawn on and keeps the viewports that show it with the part of the
// canvas each one sees. The physics space and navigation map of the world
// join it with the 2D physics and navigation servers' spaces and maps.

#include "core/map.h"
#include "core/math/rect2.h"
#include "core/resource.h"
#include "core/rid.h"

class Viewport;

class World2D : public Resource {
    ORVCLASS(World2D, Resource);

    RID canvas;
    // The part of the canvas each viewport showing the world sees.
    Map<Viewport*, Rect2> viewports;
    bool viewports_dirty = false;

protected:
    static void _bind_methods();

public:
    RID get_canvas() const { return canvas; }

    void _register_viewport(Viewport* p_viewport, const Rect2& p_rect);
    void _remove_viewport(Viewport* p_viewport);
    void _update_viewport(Viewport* p_viewport, const Rect2& p_rect);
    // Brings the visibility index up to date; no visibility notifiers exist
    // yet, so only the dirty mark is settled.
    void _update();

    bool has_viewport(Viewport* p_viewport) const { return viewports.has(p_viewport); }
    Rect2 get_viewport_rect(Viewport* p_viewport) const;

    World2D();
    ~World2D() override;
};
