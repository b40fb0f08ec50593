#include "core/project_settings.h"
#include "servers/visual/visual_server.h"

namespace {

enum SettingKind { VS_BOOL, VS_INT, VS_FLOAT, VS_STRING };

struct RenderingSetting {
    const char* key;
    SettingKind kind;
    double number; // the default of bool, int and float settings
    const char* text; // the default of string settings
    bool restart;
    // Editor hint: hint_type NIL means none.
    Variant::Type hint_type;
    PropertyHint hint;
    const char* hint_string;
    // The batching parameters get their hints together, after the last of them.
    bool late_hint;
};

constexpr const char* QUADRANTS = "Disabled,1 Shadow,4 Shadows,16 Shadows,64 Shadows,256 Shadows,1024 Shadows";
constexpr Variant::Type NO_HINT = Variant::NIL;
constexpr Variant::Type INT = Variant::INT;
constexpr Variant::Type REAL = Variant::REAL;

// clang-format off
const RenderingSetting RENDERING_SETTINGS[] = {
    {"rendering/vram_compression/import_bptc", VS_BOOL, 0, nullptr, true, NO_HINT, PROPERTY_HINT_NONE, nullptr, false},
    {"rendering/vram_compression/import_s3tc", VS_BOOL, 1, nullptr, true, NO_HINT, PROPERTY_HINT_NONE, nullptr, false},
    {"rendering/vram_compression/import_etc", VS_BOOL, 0, nullptr, true, NO_HINT, PROPERTY_HINT_NONE, nullptr, false},
    {"rendering/vram_compression/import_etc2", VS_BOOL, 1, nullptr, true, NO_HINT, PROPERTY_HINT_NONE, nullptr, false},
    {"rendering/vram_compression/import_pvrtc", VS_BOOL, 0, nullptr, true, NO_HINT, PROPERTY_HINT_NONE, nullptr, false},
    {"rendering/misc/lossless_compression/force_png", VS_BOOL, 0, nullptr, false, NO_HINT, PROPERTY_HINT_NONE, nullptr, false},
    {"rendering/misc/lossless_compression/webp_compression_level", VS_INT, 2, nullptr, false, INT, PROPERTY_HINT_RANGE, "0,9,1", false},
    // Defined with an integer default although its hint declares a float.
    {"rendering/limits/time/time_rollover_secs", VS_INT, 3600, nullptr, false, REAL, PROPERTY_HINT_RANGE, "0,10000,1,or_greater", false},
    {"rendering/quality/directional_shadow/size", VS_INT, 4096, nullptr, false, INT, PROPERTY_HINT_RANGE, "256,16384,256", false},
    {"rendering/quality/directional_shadow/size.mobile", VS_INT, 2048, nullptr, false, NO_HINT, PROPERTY_HINT_NONE, nullptr, false},
    {"rendering/quality/shadow_atlas/size", VS_INT, 4096, nullptr, true, INT, PROPERTY_HINT_RANGE, "256,16384,256", false},
    {"rendering/quality/shadow_atlas/size.mobile", VS_INT, 2048, nullptr, false, NO_HINT, PROPERTY_HINT_NONE, nullptr, false},
    {"rendering/quality/shadow_atlas/cubemap_size", VS_INT, 512, nullptr, true, INT, PROPERTY_HINT_RANGE, "64,16384,64", false},
    {"rendering/quality/shadow_atlas/quadrant_0_subdiv", VS_INT, 1, nullptr, false, INT, PROPERTY_HINT_ENUM, QUADRANTS, false},
    {"rendering/quality/shadow_atlas/quadrant_1_subdiv", VS_INT, 2, nullptr, false, INT, PROPERTY_HINT_ENUM, QUADRANTS, false},
    {"rendering/quality/shadow_atlas/quadrant_2_subdiv", VS_INT, 3, nullptr, false, INT, PROPERTY_HINT_ENUM, QUADRANTS, false},
    {"rendering/quality/shadow_atlas/quadrant_3_subdiv", VS_INT, 4, nullptr, false, INT, PROPERTY_HINT_ENUM, QUADRANTS, false},
    {"rendering/quality/shadows/filter_mode", VS_INT, 1, nullptr, false, INT, PROPERTY_HINT_ENUM, "Disabled,PCF5,PCF13", false},
    {"rendering/quality/shadows/filter_mode.mobile", VS_INT, 0, nullptr, false, NO_HINT, PROPERTY_HINT_NONE, nullptr, false},
    {"rendering/quality/reflections/texture_array_reflections", VS_BOOL, 1, nullptr, false, NO_HINT, PROPERTY_HINT_NONE, nullptr, false},
    {"rendering/quality/reflections/texture_array_reflections.mobile", VS_BOOL, 0, nullptr, false, NO_HINT, PROPERTY_HINT_NONE, nullptr, false},
    {"rendering/quality/reflections/high_quality_ggx", VS_BOOL, 1, nullptr, false, NO_HINT, PROPERTY_HINT_NONE, nullptr, false},
    {"rendering/quality/reflections/high_quality_ggx.mobile", VS_BOOL, 0, nullptr, false, NO_HINT, PROPERTY_HINT_NONE, nullptr, false},
    {"rendering/quality/reflections/irradiance_max_size", VS_INT, 128, nullptr, false, INT, PROPERTY_HINT_RANGE, "32,2048", false},
    {"rendering/quality/shading/force_vertex_shading", VS_BOOL, 0, nullptr, false, NO_HINT, PROPERTY_HINT_NONE, nullptr, false},
    {"rendering/quality/shading/force_vertex_shading.mobile", VS_BOOL, 1, nullptr, false, NO_HINT, PROPERTY_HINT_NONE, nullptr, false},
    {"rendering/quality/shading/force_lambert_over_burley", VS_BOOL, 0, nullptr, false, NO_HINT, PROPERTY_HINT_NONE, nullptr, false},
    {"rendering/quality/shading/force_lambert_over_burley.mobile", VS_BOOL, 1, nullptr, false, NO_HINT, PROPERTY_HINT_NONE, nullptr, false},
    {"rendering/quality/shading/force_blinn_over_ggx", VS_BOOL, 0, nullptr, false, NO_HINT, PROPERTY_HINT_NONE, nullptr, false},
    {"rendering/quality/shading/force_blinn_over_ggx.mobile", VS_BOOL, 1, nullptr, false, NO_HINT, PROPERTY_HINT_NONE, nullptr, false},
    {"rendering/misc/mesh_storage/split_stream", VS_BOOL, 0, nullptr, true, NO_HINT, PROPERTY_HINT_NONE, nullptr, false},
    {"rendering/quality/shading/use_physical_light_attenuation", VS_BOOL, 0, nullptr, true, NO_HINT, PROPERTY_HINT_NONE, nullptr, false},
    {"rendering/quality/depth_prepass/enable", VS_BOOL, 1, nullptr, false, NO_HINT, PROPERTY_HINT_NONE, nullptr, false},
    {"rendering/quality/depth_prepass/disable_for_vendors", VS_STRING, 0, "PowerVR,Mali,Adreno,Apple", false, NO_HINT, PROPERTY_HINT_NONE, nullptr, false},
    {"rendering/quality/filters/anisotropic_filter_level", VS_INT, 4, nullptr, false, INT, PROPERTY_HINT_RANGE, "1,16,1", false},
    {"rendering/quality/filters/use_nearest_mipmap_filter", VS_BOOL, 0, nullptr, false, NO_HINT, PROPERTY_HINT_NONE, nullptr, false},
    {"rendering/quality/skinning/software_skinning_fallback", VS_BOOL, 1, nullptr, false, NO_HINT, PROPERTY_HINT_NONE, nullptr, false},
    {"rendering/quality/skinning/force_software_skinning", VS_BOOL, 0, nullptr, false, NO_HINT, PROPERTY_HINT_NONE, nullptr, false},
    {"rendering/quality/spatial_partitioning/render_tree_balance", VS_FLOAT, 0.0, nullptr, false, REAL, PROPERTY_HINT_RANGE, "0.0,1.0,0.01", false},
    {"rendering/2d/options/use_software_skinning", VS_BOOL, 1, nullptr, true, NO_HINT, PROPERTY_HINT_NONE, nullptr, false},
    {"rendering/2d/options/ninepatch_mode", VS_INT, 1, nullptr, true, INT, PROPERTY_HINT_ENUM, "Fixed,Scaling", false},
    {"rendering/2d/opengl/batching_send_null", VS_INT, 0, nullptr, true, INT, PROPERTY_HINT_ENUM, "Default (On),Off,On", false},
    {"rendering/2d/opengl/batching_stream", VS_INT, 0, nullptr, true, INT, PROPERTY_HINT_ENUM, "Default (Off),Off,On", false},
    {"rendering/2d/opengl/legacy_orphan_buffers", VS_INT, 0, nullptr, true, INT, PROPERTY_HINT_ENUM, "Default (On),Off,On", false},
    {"rendering/2d/opengl/legacy_stream", VS_INT, 0, nullptr, true, INT, PROPERTY_HINT_ENUM, "Default (On),Off,On", false},
    {"rendering/batching/options/use_batching", VS_BOOL, 1, nullptr, false, NO_HINT, PROPERTY_HINT_NONE, nullptr, false},
    {"rendering/batching/options/use_batching_in_editor", VS_BOOL, 1, nullptr, true, NO_HINT, PROPERTY_HINT_NONE, nullptr, false},
    {"rendering/batching/options/single_rect_fallback", VS_BOOL, 0, nullptr, false, NO_HINT, PROPERTY_HINT_NONE, nullptr, false},
    {"rendering/batching/parameters/max_join_item_commands", VS_INT, 16, nullptr, false, INT, PROPERTY_HINT_RANGE, "0,65535", true},
    {"rendering/batching/parameters/colored_vertex_format_threshold", VS_FLOAT, 0.25, nullptr, false, REAL, PROPERTY_HINT_RANGE, "0.0,1.0,0.01", true},
    {"rendering/batching/lights/scissor_area_threshold", VS_FLOAT, 1.0, nullptr, false, REAL, PROPERTY_HINT_RANGE, "0.0,1.0", true},
    {"rendering/batching/lights/max_join_items", VS_INT, 32, nullptr, false, INT, PROPERTY_HINT_RANGE, "0,512", true},
    {"rendering/batching/parameters/batch_buffer_size", VS_INT, 16384, nullptr, false, INT, PROPERTY_HINT_RANGE, "1024,65535,1024", true},
    {"rendering/batching/parameters/item_reordering_lookahead", VS_INT, 4, nullptr, false, INT, PROPERTY_HINT_RANGE, "0,256", true},
    {"rendering/batching/debug/flash_batching", VS_BOOL, 0, nullptr, false, NO_HINT, PROPERTY_HINT_NONE, nullptr, false},
    {"rendering/batching/debug/diagnose_frame", VS_BOOL, 0, nullptr, false, NO_HINT, PROPERTY_HINT_NONE, nullptr, false},
    {"rendering/gles2/compatibility/disable_half_float", VS_BOOL, 0, nullptr, false, NO_HINT, PROPERTY_HINT_NONE, nullptr, false},
    {"rendering/gles2/compatibility/disable_half_float.iOS", VS_BOOL, 1, nullptr, false, NO_HINT, PROPERTY_HINT_NONE, nullptr, false},
    {"rendering/gles2/compatibility/enable_high_float.Android", VS_BOOL, 0, nullptr, false, NO_HINT, PROPERTY_HINT_NONE, nullptr, false},
    {"rendering/batching/precision/uv_contract", VS_BOOL, 0, nullptr, false, NO_HINT, PROPERTY_HINT_NONE, nullptr, false},
    {"rendering/batching/precision/uv_contract_amount", VS_INT, 100, nullptr, false, INT, PROPERTY_HINT_RANGE, "0,10000", true},
    {"rendering/portals/pvs/use_simple_pvs", VS_BOOL, 0, nullptr, false, NO_HINT, PROPERTY_HINT_NONE, nullptr, false},
    {"rendering/portals/pvs/pvs_logging", VS_BOOL, 0, nullptr, false, NO_HINT, PROPERTY_HINT_NONE, nullptr, false},
    {"rendering/portals/gameplay/use_signals", VS_BOOL, 1, nullptr, false, NO_HINT, PROPERTY_HINT_NONE, nullptr, false},
    {"rendering/portals/optimize/remove_danglers", VS_BOOL, 1, nullptr, false, NO_HINT, PROPERTY_HINT_NONE, nullptr, false},
    {"rendering/portals/debug/logging", VS_BOOL, 1, nullptr, false, NO_HINT, PROPERTY_HINT_NONE, nullptr, false},
    {"rendering/portals/advanced/flip_imported_portals", VS_BOOL, 0, nullptr, false, NO_HINT, PROPERTY_HINT_NONE, nullptr, false},
    {"rendering/misc/occlusion_culling/max_active_spheres", VS_INT, 8, nullptr, false, INT, PROPERTY_HINT_RANGE, "0,64", false},
    {"rendering/misc/occlusion_culling/max_active_polygons", VS_INT, 8, nullptr, false, INT, PROPERTY_HINT_RANGE, "0,64", false},
    {"rendering/gles3/shaders/shader_compilation_mode", VS_INT, 0, nullptr, false, INT, PROPERTY_HINT_ENUM, "Synchronous,Asynchronous,Asynchronous + Cache", false},
    {"rendering/gles3/shaders/shader_compilation_mode.mobile", VS_INT, 0, nullptr, false, NO_HINT, PROPERTY_HINT_NONE, nullptr, false},
    {"rendering/gles3/shaders/shader_compilation_mode.web", VS_INT, 0, nullptr, false, NO_HINT, PROPERTY_HINT_NONE, nullptr, false},
    {"rendering/gles3/shaders/max_simultaneous_compiles", VS_INT, 2, nullptr, false, INT, PROPERTY_HINT_RANGE, "1,8,1", false},
    {"rendering/gles3/shaders/max_simultaneous_compiles.mobile", VS_INT, 1, nullptr, false, NO_HINT, PROPERTY_HINT_NONE, nullptr, false},
    {"rendering/gles3/shaders/max_simultaneous_compiles.web", VS_INT, 1, nullptr, false, NO_HINT, PROPERTY_HINT_NONE, nullptr, false},
    {"rendering/gles3/shaders/log_active_async_compiles_count", VS_BOOL, 0, nullptr, false, NO_HINT, PROPERTY_HINT_NONE, nullptr, false},
    {"rendering/gles3/shaders/shader_cache_size_mb", VS_INT, 512, nullptr, false, INT, PROPERTY_HINT_RANGE, "128,4096,128", false},
    {"rendering/gles3/shaders/shader_cache_size_mb.mobile", VS_INT, 128, nullptr, false, NO_HINT, PROPERTY_HINT_NONE, nullptr, false},
    {"rendering/gles3/shaders/shader_cache_size_mb.web", VS_INT, 128, nullptr, false, NO_HINT, PROPERTY_HINT_NONE, nullptr, false},
};
// clang-format on

Variant setting_default(const RenderingSetting& p_setting) {
    switch (p_setting.kind) {
        case VS_BOOL:
            return Variant(p_setting.number != 0.0);
        case VS_INT:
            return Variant(static_cast<int64_t>(p_setting.number));
        case VS_FLOAT:
            return Variant(p_setting.number);
        case VS_STRING:
            return Variant(String(p_setting.text));
    }
    return Variant();
}

void attach_setting_hint(const RenderingSetting& p_setting) {
    if (p_setting.hint_type == NO_HINT) return;
    visual_server_setting_hints().push_back(
        PropertyInfo(p_setting.hint_type, p_setting.key, p_setting.hint, p_setting.hint_string));
}

} // namespace

Vector<PropertyInfo>& visual_server_setting_hints() {
    static Vector<PropertyInfo> hints;
    return hints;
}

void visual_server_define_settings() {
    if (!ProjectSettings::get_singleton()) return;
    visual_server_setting_hints().clear();
    for (const RenderingSetting& s : RENDERING_SETTINGS) {
        _GLOBAL_DEF(s.key, setting_default(s), s.restart, false);
        if (!s.late_hint) attach_setting_hint(s);
        if (String(s.key) == "rendering/batching/precision/uv_contract_amount")
            for (const RenderingSetting& late : RENDERING_SETTINGS)
                if (late.late_hint) attach_setting_hint(late);
    }
}
