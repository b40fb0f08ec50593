#include "scene/main/viewport.h"

#include "core/os/os.h"
#include "core/project_settings.h"
#include "scene/main/scene_tree.h"
#include "servers/visual/visual_server.h"

namespace {

VisualServer* viewport_server() {
    return VisualServer::get_singleton();
}

// Shadow slots the server is given for each quadrant subdivision.
constexpr int shadow_atlas_slots[Viewport::SHADOW_ATLAS_QUADRANT_SUBDIV_MAX] = {0, 1, 4, 16, 64, 256, 1024};

bool pause_aware_picking() {
    ProjectSettings* settings = ProjectSettings::get_singleton();
    return settings && bool(settings->get_setting("physics/common/enable_pause_aware_picking"));
}

} // namespace

Viewport::Viewport() {
    world_2d = Ref<World2D>(memnew(World2D));
    if (VisualServer* server = viewport_server()) {
        viewport_rid = server->viewport_create();
        texture_rid = server->viewport_get_texture(viewport_rid);
    }
    // The null entry stands for the viewport's own canvas among the layers.
    canvas_layers.insert(nullptr);

    for (ShadowAtlasQuadrantSubdiv& subdiv : shadow_atlas_quadrant_subdiv) subdiv = SHADOW_ATLAS_QUADRANT_SUBDIV_MAX;
    set_shadow_atlas_quadrant_subdiv(0, SHADOW_ATLAS_QUADRANT_SUBDIV_4);
    set_shadow_atlas_quadrant_subdiv(1, SHADOW_ATLAS_QUADRANT_SUBDIV_4);
    set_shadow_atlas_quadrant_subdiv(2, SHADOW_ATLAS_QUADRANT_SUBDIV_16);
    set_shadow_atlas_quadrant_subdiv(3, SHADOW_ATLAS_QUADRANT_SUBDIV_64);

    // Nodes meet these groups only through the same construction from the
    // viewport's instance id (see Node::set_process_input).
    const String id = itos(int64_t(get_instance_id()));
    input_group = StringName("_vp_input" + id);
    unhandled_input_group = StringName("_vp_unhandled_input" + id);
    unhandled_key_input_group = StringName("_vp_unhandled_key_input" + id);

    GLOBAL_DEF("gui/timers/tooltip_delay_sec", 0.5);
    if (ProjectSettings* settings = ProjectSettings::get_singleton()) {
        settings->set_custom_property_info("gui/timers/tooltip_delay_sec",
                                           PropertyInfo(Variant::REAL, "gui/timers/tooltip_delay_sec",
                                                        PROPERTY_HINT_RANGE, "0,5,0.01,or_greater"));
    }
}

Viewport::~Viewport() {
    if (VisualServer* server = viewport_server(); server && viewport_rid.is_valid()) server->free(viewport_rid);
}

void Viewport::_notification(int p_what) {
    switch (p_what) {
        case NOTIFICATION_ENTER_TREE: {
            if (get_parent()) {
                parent_viewport = get_parent()->get_viewport();
                if (viewport_server() && parent_viewport) {
                    viewport_server()->viewport_set_parent_viewport(viewport_rid, parent_viewport->get_viewport_rid());
                }
            } else {
                parent_viewport = nullptr;
            }
            Ref<World2D> found_2d = find_world_2d();
            current_canvas = found_2d.is_valid() ? found_2d->get_canvas() : RID();
            Ref<World> found = find_world();
            if (VisualServer* server = viewport_server()) {
                server->viewport_set_scenario(viewport_rid, found.is_valid() ? found->get_scenario() : RID());
                server->viewport_attach_canvas(viewport_rid, current_canvas);
            }
            if (found_2d.is_valid()) found_2d->_register_viewport(this, Rect2());
            add_to_group("_viewports");
            if (VisualServer* server = viewport_server()) server->viewport_set_active(viewport_rid, true);
        } break;
        case NOTIFICATION_EXIT_TREE: {
            if (world_2d.is_valid() && world_2d->has_viewport(this)) world_2d->_remove_viewport(this);
            if (VisualServer* server = viewport_server()) {
                server->viewport_set_scenario(viewport_rid, RID());
                server->viewport_remove_canvas(viewport_rid, current_canvas);
            }
            remove_from_group("_viewports");
            if (VisualServer* server = viewport_server()) server->viewport_set_active(viewport_rid, false);
        } break;
        case NOTIFICATION_READY:
            set_physics_process_internal(true);
            break;
        case NOTIFICATION_INTERNAL_PHYSICS_PROCESS:
            if (!pause_aware_picking()) _process_picking(false);
            break;
        default:
            break;
    }
}

void Viewport::_process_picking(bool) {
    physics_picking_events.clear();
}

// --- Size and stretch ------------------------------------------------------------------

void Viewport::set_size(const Size2& p_size) {
    const Size2 floored = p_size.floor();
    if (size == floored) return;
    size = floored;
    if (viewport_server()) viewport_server()->viewport_set_size(viewport_rid, int(size.x), int(size.y));
    // A parent ViewportContainer re-reads its minimum size here once
    // containers exist.
    _update_stretch_transform();
    update_configuration_warning();
    emit_signal("size_changed");
}

Rect2 Viewport::get_visible_rect() const {
    Size2 visible = size;
    if (visible == Size2()) {
        if (OS* os = OS::get_singleton()) visible = os->get_window_size();
    }
    if (size_override_enabled) visible = size_override_size;
    return Rect2(Point2(), visible);
}

void Viewport::set_attach_to_screen_rect(const Rect2& p_rect) {
    if (viewport_server()) viewport_server()->viewport_attach_to_screen(viewport_rid, p_rect, 0);
    to_screen_rect = p_rect;
}

void Viewport::set_size_override(bool p_enable, const Size2& p_size, const Vector2& p_margin) {
    if (size_override_enabled == p_enable && p_size == size_override_size) return;
    size_override_enabled = p_enable;
    if (p_size.x >= 0 || p_size.y >= 0) size_override_size = p_size;
    size_override_margin = p_margin;
    _update_stretch_transform();
    emit_signal("size_changed");
}

void Viewport::set_size_override_stretch(bool p_enable) {
    if (p_enable == size_override_stretch) return;
    size_override_stretch = p_enable;
    _update_stretch_transform();
}

void Viewport::_update_stretch_transform() {
    if (size_override_stretch && size_override_enabled) {
        const Size2 o = size_override_size;
        const Size2 m = size_override_margin;
        const Size2 scale(size.x / (o.x + m.x * 2), size.y / (o.y + m.y * 2));
        stretch_transform = Transform2D();
        stretch_transform.scale(scale);
        stretch_transform.elements[2] = Vector2(m.x * scale.x, m.y * scale.y);
    } else {
        stretch_transform = Transform2D();
    }
    _update_global_transform();
}

void Viewport::_update_global_transform() {
    if (viewport_server()) viewport_server()->viewport_set_global_canvas_transform(viewport_rid, get_final_transform());
}

Transform2D Viewport::get_final_transform() const {
    return stretch_transform * global_canvas_transform;
}

// --- Render target settings ---------------------------------------------------------------

void Viewport::set_use_arvr(bool p_use_arvr) {
    arvr = p_use_arvr;
    if (viewport_server()) viewport_server()->viewport_set_use_arvr(viewport_rid, arvr);
}

void Viewport::set_transparent_background(bool p_enable) {
    transparent_bg = p_enable;
    if (viewport_server()) viewport_server()->viewport_set_transparent_background(viewport_rid, p_enable);
}

void Viewport::set_update_mode(UpdateMode p_mode) {
    update_mode = p_mode;
    if (viewport_server()) viewport_server()->viewport_set_update_mode(viewport_rid, VisualServer::ViewportUpdateMode(p_mode));
}

void Viewport::set_vflip(bool p_enable) {
    vflip = p_enable;
    if (viewport_server()) viewport_server()->viewport_set_vflip(viewport_rid, p_enable);
}

void Viewport::set_clear_mode(ClearMode p_mode) {
    clear_mode = p_mode;
    if (viewport_server()) viewport_server()->viewport_set_clear_mode(viewport_rid, VisualServer::ViewportClearMode(p_mode));
}

void Viewport::set_disable_3d(bool p_disable) {
    disable_3d = p_disable;
    if (viewport_server()) viewport_server()->viewport_set_disable_3d(viewport_rid, p_disable);
}

void Viewport::set_keep_3d_linear(bool p_keep) {
    keep_3d_linear = p_keep;
    if (viewport_server()) viewport_server()->viewport_set_keep_3d_linear(viewport_rid, p_keep);
}

void Viewport::set_debug_draw(DebugDraw p_debug_draw) {
    debug_draw = p_debug_draw;
    if (viewport_server()) viewport_server()->viewport_set_debug_draw(viewport_rid, VisualServer::ViewportDebugDraw(p_debug_draw));
}

void Viewport::set_shadow_atlas_size(int p_size) {
    if (shadow_atlas_size == p_size) return;
    shadow_atlas_size = p_size;
    if (viewport_server()) viewport_server()->viewport_set_shadow_atlas_size(viewport_rid, p_size);
}

void Viewport::set_shadow_atlas_quadrant_subdiv(int p_quadrant, ShadowAtlasQuadrantSubdiv p_subdiv) {
    ERR_FAIL_INDEX(p_quadrant, 4);
    ERR_FAIL_INDEX(p_subdiv, SHADOW_ATLAS_QUADRANT_SUBDIV_MAX);
    if (shadow_atlas_quadrant_subdiv[p_quadrant] == p_subdiv) return;
    shadow_atlas_quadrant_subdiv[p_quadrant] = p_subdiv;
    if (viewport_server()) {
        viewport_server()->viewport_set_shadow_atlas_quadrant_subdivision(viewport_rid, p_quadrant, shadow_atlas_slots[p_subdiv]);
    }
}

Viewport::ShadowAtlasQuadrantSubdiv Viewport::get_shadow_atlas_quadrant_subdiv(int p_quadrant) const {
    ERR_FAIL_INDEX_V(p_quadrant, 4, SHADOW_ATLAS_QUADRANT_SUBDIV_DISABLED);
    return shadow_atlas_quadrant_subdiv[p_quadrant];
}

void Viewport::set_use_render_direct_to_screen(bool p_enable) {
    if (render_direct_to_screen == p_enable) return;
    render_direct_to_screen = p_enable;
    if (viewport_server()) viewport_server()->viewport_set_render_direct_to_screen(viewport_rid, p_enable);
}

void Viewport::set_msaa(MSAA p_msaa) {
    ERR_FAIL_INDEX(int(p_msaa), MSAA_VALUE_COUNT);
    if (msaa == p_msaa) return;
    msaa = p_msaa;
    if (viewport_server()) viewport_server()->viewport_set_msaa(viewport_rid, VisualServer::ViewportMSAA(p_msaa));
}

void Viewport::set_use_fxaa(bool p_fxaa) {
    if (use_fxaa == p_fxaa) return;
    use_fxaa = p_fxaa;
    if (viewport_server()) viewport_server()->viewport_set_use_fxaa(viewport_rid, p_fxaa);
}

void Viewport::set_use_debanding(bool p_debanding) {
    if (use_debanding == p_debanding) return;
    use_debanding = p_debanding;
    if (viewport_server()) viewport_server()->viewport_set_use_debanding(viewport_rid, p_debanding);
}

void Viewport::set_sharpen_intensity(float p_intensity) {
    if (sharpen_intensity == p_intensity) return;
    sharpen_intensity = p_intensity;
    if (viewport_server()) viewport_server()->viewport_set_sharpen_intensity(viewport_rid, p_intensity);
}

void Viewport::set_hdr(bool p_hdr) {
    if (hdr == p_hdr) return;
    hdr = p_hdr;
    if (viewport_server()) viewport_server()->viewport_set_hdr(viewport_rid, p_hdr);
    update_configuration_warning();
}

void Viewport::set_use_32_bpc_depth(bool p_enable) {
    if (use_32_bpc_depth == p_enable) return;
    use_32_bpc_depth = p_enable;
    if (viewport_server()) viewport_server()->viewport_set_use_32_bpc_depth(viewport_rid, p_enable);
}

void Viewport::set_usage(Usage p_usage) {
    if (usage == p_usage) return;
    usage = p_usage;
    if (viewport_server()) viewport_server()->viewport_set_usage(viewport_rid, VisualServer::ViewportUsage(p_usage));
    update_configuration_warning();
}

int Viewport::get_render_info(RenderInfo p_info) {
    return viewport_server() ? viewport_server()->viewport_get_render_info(viewport_rid, VisualServer::ViewportRenderInfo(p_info)) : 0;
}

// --- Property validation and warnings --------------------------------------------------------

void Viewport::_validate_property(PropertyInfo& p_property) const {
    const bool low_end = viewport_server() && viewport_server()->is_low_end();
    constexpr uint32_t hidden = PROPERTY_USAGE_NOEDITOR | 1048576;
    if (low_end) {
        if (p_property.name == "hdr" || p_property.name == "use_32_bpc_depth" || p_property.name == "debanding" ||
            p_property.name == "sharpen_intensity" || p_property.name == "debug_draw") {
            p_property.usage = hidden;
        }
    } else if (p_property.name == "render_direct_to_screen") {
        p_property.usage = hidden;
    }
}

// The texts meant for the editor are empty in this system; the separators
// between the warnings that hold remain.
String Viewport::get_configuration_warning() const {
    String warning = Node::get_configuration_warning();
    if (size.x <= 1 || size.y <= 1) {
        if (warning != String()) warning += "\n\n";
    }
    const bool low_end = viewport_server() && viewport_server()->is_low_end();
    if (!low_end && hdr && (usage == USAGE_2D || usage == USAGE_2D_NO_SAMPLING)) {
        if (warning != String()) warning += "\n\n";
    }
    return warning;
}
