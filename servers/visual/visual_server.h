#pragma once

// The abstract rendering server. Every server object makes itself the
// singleton when it is built, so the one in use is the last one made: the
// raster server alone, or the thread wrapper that owns it. Constructing a
// server defines every rendering project setting; the frame loop asks the
// render-loop switch before it draws.

#include "core/color.h"
#include "core/object.h"
#include "core/property_info.h"
#include "core/rid.h"
#include "core/ustring.h"

class VisualServer : public Object {
    ORVCLASS(VisualServer, Object);

    static VisualServer* singleton;

    bool render_loop_enabled = true;

protected:
    RID test_texture;
    RID white_texture;
    RID test_material;

    static void _bind_methods();
    // Releases the internal resources that exist, through free.
    void _free_internal_rids();

public:
    enum ChangedPriority {
        CHANGED_PRIORITY_ANY = 0,
        CHANGED_PRIORITY_LOW,
        CHANGED_PRIORITY_HIGH,
    };

    static VisualServer* (*create_func)();
    static VisualServer* get_singleton() { return singleton; }
    // A new server from create_func; null (reported) while a server exists.
    static VisualServer* create();

    bool is_render_loop_enabled() const { return render_loop_enabled; }
    void set_render_loop_enabled(bool p_enabled) { render_loop_enabled = p_enabled; }

    // Frame control, shared resources and global settings.
    virtual void free(RID p_rid) = 0;
    virtual void draw(bool p_swap_buffers = true, double p_frame_step = 0.0) = 0;
    virtual void sync() = 0;
    virtual bool has_changed(ChangedPriority p_priority = CHANGED_PRIORITY_ANY) const = 0;
    virtual void init() = 0;
    virtual void finish() = 0;
    virtual String get_video_adapter_name() const = 0;
    virtual String get_video_adapter_vendor() const = 0;
    virtual void set_default_clear_color(const Color& p_color) = 0;
    virtual void call_set_use_vsync(bool p_enable) = 0;

    VisualServer();
    ~VisualServer() override;
};

// Defines the rendering project settings with their defaults and restart
// flags, in their fixed order, and collects their editor hints (type, hint
// and hint text) in the order they are attached.
void visual_server_define_settings();
Vector<PropertyInfo>& visual_server_setting_hints();
