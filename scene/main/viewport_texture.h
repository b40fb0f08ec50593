#pragma once

// ViewportTexture: a texture that shows what a viewport renders. Every
// viewport binds one to itself; one saved in a scene names its viewport by
// a path from the scene that owns it and binds itself to that viewport of
// each instance when the instancing sets up its local-to-scene resources.
//
// The rendering server offers no texture objects of its own yet, so there
// is no proxy to redirect: the texture answers the bound viewport's
// render-target texture itself, and its flags are kept to be applied to
// that texture once the server takes texture flags.

#include "core/node_path.h"
#include "scene/resources/texture.h"

class Viewport;

class ViewportTexture : public Texture {
    ORVCLASS(ViewportTexture, Texture);

    NodePath path;
    Viewport* vp = nullptr;
    uint32_t flags = 0;

    friend class Viewport;

protected:
    static void _bind_methods();

public:
    void set_viewport_path_in_scene(const NodePath& p_path);
    NodePath get_viewport_path_in_scene() const { return path; }
    Viewport* get_bound_viewport() const { return vp; }

    void setup_local_to_scene() override;

    RID get_rid() const override;
    int get_width() const override;
    int get_height() const override;
    Size2 get_size() const override;
    bool has_alpha() const override { return false; }
    void set_flags(uint32_t p_flags) override { flags = p_flags; }
    uint32_t get_flags() const override { return flags; }

    ViewportTexture();
    ~ViewportTexture() override;
};
