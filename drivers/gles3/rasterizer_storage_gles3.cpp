#include "drivers/gles3/rasterizer_storage_gles3.h"

#include "core/error_macros.h"
#include "core/os/memory.h"
#include "core/print_string.h"
#include "drivers/gles3/gles3_settings.h"
#include "drivers/gles3/rasterizer_scene_gles3.h"
#include "drivers/gles3/shader_gles3.h"

GLuint RasterizerStorageGLES3::system_fbo = 0;

RasterizerStorageGLES3::RasterizerStorageGLES3() = default;

RasterizerStorageGLES3::~RasterizerStorageGLES3() = default;

static bool storage_gles3_has_extension(const RasterizerStorageGLES3::Config& p_config, const char* p_name) {
    return p_config.extensions.count(p_name) != 0;
}

void RasterizerStorageGLES3::initialize() {
    system_fbo = 0;

    GLint extension_count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &extension_count);
    for (GLint i = 0; i < extension_count; ++i) {
        const GLubyte* name = glGetStringi(GL_EXTENSIONS, GLuint(i));
        if (!name) break;
        config.extensions.insert(reinterpret_cast<const char*>(name));
    }

    config.shrink_textures_x2 = false;
    config.use_nearest_mipmap_filter =
        int(gles3_setting("rendering/quality/filters/use_nearest_mipmap_filter", false)) != 0;
    config.etc_supported = storage_gles3_has_extension(config, "GL_OES_compressed_ETC1_RGB8_texture");
    config.latc_supported = storage_gles3_has_extension(config, "GL_EXT_texture_compression_latc");
    config.bptc_supported = storage_gles3_has_extension(config, "GL_ARB_texture_compression_bptc");
    config.etc2_supported = false;
    config.s3tc_supported = true;
    config.rgtc_supported = true;
    config.framebuffer_float_supported = true;
    config.framebuffer_half_float_supported = true;
    config.pvrtc_supported = storage_gles3_has_extension(config, "GL_IMG_texture_compression_pvrtc");
    config.srgb_decode_supported = storage_gles3_has_extension(config, "GL_EXT_texture_sRGB_decode");

    config.anisotropic_filter_level = 1;
    config.anisotropic_filter_supported = storage_gles3_has_extension(config, "GL_EXT_texture_filter_anisotropic");
    if (config.anisotropic_filter_supported) {
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &config.anisotropic_filter_level);
        int wanted = int(gles3_setting("rendering/quality/filters/anisotropic_filter_level", 4));
        if (config.anisotropic_filter_level > float(wanted)) config.anisotropic_filter_level = float(wanted);
    }

    config.program_binary_supported = epoxy_has_gl_extension("GL_ARB_get_program_binary");
    config.parallel_shader_compile_supported = epoxy_has_gl_extension("GL_ARB_parallel_shader_compile") ||
                                               epoxy_has_gl_extension("GL_KHR_parallel_shader_compile");

    // Background compilation and the program cache are not built yet: a
    // project that asks for them is told so and compiles on this thread.
    frame.clear_request = false;
    int compilation_mode = int(gles3_setting("rendering/gles3/shaders/shader_compilation_mode", 0));
    if (compilation_mode <= 0) {
        config.async_compilation_enabled = false;
        config.shader_cache_enabled = false;
        ShaderGLES3::max_simultaneous_compiles = 0;
        print_line("Async. shader compilation: OFF");
    } else {
        config.async_compilation_enabled = true;
        config.shader_cache_enabled = compilation_mode == 2;
        int max_compiles = int(gles3_setting("rendering/gles3/shaders/max_simultaneous_compiles", 2));
        ShaderGLES3::max_simultaneous_compiles = max_compiles > 0 ? max_compiles : 1;
        print_line(String("Async. shader compilation: OFF (enabled for ") + "project" + ", but not supported)");
    }
    ShaderGLES3::parallel_compile_supported = false;

    shaders.copy.init();
    _create_default_textures();

    GLint value = 0;
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &value);
    config.max_texture_image_units = value;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
    config.max_texture_size = value;
    glGetIntegerv(GL_MAX_CUBE_MAP_TEXTURE_SIZE, &value);
    config.max_cubemap_texture_size = value;
    config.use_rgba_2d_shadows = !config.framebuffer_float_supported;

    {
        // Position then UV of each corner, drawn as a triangle fan.
        const float quad[16] = {-1, -1, 0, 0, -1, 1, 0, 1, 1, 1, 1, 1, 1, -1, 1, 0};
        glGenBuffers(1, &resources.quad_buffer);
        glBindBuffer(GL_ARRAY_BUFFER, resources.quad_buffer);
        glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);

        glGenVertexArrays(1, &resources.quad_array);
        glBindVertexArray(resources.quad_array);
        glBindBuffer(GL_ARRAY_BUFFER, resources.quad_buffer);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(float) * 4, nullptr);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, sizeof(float) * 4,
                              reinterpret_cast<const void*>(sizeof(float) * 2));
        glEnableVertexAttribArray(4);
        glBindVertexArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }

    glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);

    config.textures_keep_original = false;
    frame.count = 0;
    frame.delta = 0;
    frame.current_rt = nullptr;
    config.debug_generate_wireframes = false;
    config.texture_array_reflections =
        bool(gles3_setting("rendering/quality/reflections/texture_array_reflections", true));
    config.force_vertex_shading = bool(gles3_setting("rendering/quality/shading/force_vertex_shading", false));

    const GLubyte* renderer = glGetString(GL_RENDERER);
    renderer_name = renderer ? String(reinterpret_cast<const char*>(renderer)) : String();

    config.use_bicubic_sampling = bool(gles3_setting("rendering/quality/lightmapping/use_bicubic_sampling", true));
    config.use_physical_light_attenuation =
        bool(gles3_setting("rendering/quality/shading/use_physical_light_attenuation", false));
    config.depth_prepass_enabled = bool(gles3_setting("rendering/quality/depth_prepass/enable", true));
    if (config.depth_prepass_enabled) {
        String vendors =
            gles3_setting("rendering/quality/depth_prepass/disable_for_vendors", "PowerVR,Mali,Adreno,Apple");
        Vector<String> parts = vendors.split(",");
        for (int i = 0; i < parts.size(); ++i) {
            String part = parts[i].strip_edges();
            if (part.empty()) continue;
            if (renderer_name.findn(part) != -1) config.depth_prepass_enabled = false;
        }
    }
}

void RasterizerStorageGLES3::_create_default_textures() {
    uint8_t texels[8 * 8 * 3];
    struct Fill {
        GLuint* name;
        uint8_t r, g, b;
    };
    const Fill fills[] = {{&resources.white_tex, 255, 255, 255},
                          {&resources.black_tex, 0, 0, 0},
                          {&resources.normal_tex, 128, 128, 255},
                          {&resources.aniso_tex, 255, 128, 0}};
    for (const Fill& fill : fills) {
        for (int i = 0; i < 8 * 8; ++i) {
            texels[i * 3 + 0] = fill.r;
            texels[i * 3 + 1] = fill.g;
            texels[i * 3 + 2] = fill.b;
        }
        glGenTextures(1, fill.name);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, *fill.name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 8, 8, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
        glGenerateMipmap(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, 0);
    }

    uint16_t depth[8 * 8] = {};
    glGenTextures(1, &resources.depth_tex);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, resources.depth_tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, 8, 8, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, depth);
    glBindTexture(GL_TEXTURE_2D, 0);

    for (uint8_t& t : texels) t = 255;
    glGenTextures(1, &resources.white_tex_3d);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_3D, resources.white_tex_3d);
    glTexImage3D(GL_TEXTURE_3D, 0, GL_RGB, 2, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindTexture(GL_TEXTURE_3D, 0);

    glGenTextures(1, &resources.white_tex_array);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D_ARRAY, resources.white_tex_array);
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGB, 8, 8, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, 0, 8, 8, 1, GL_RGB, GL_UNSIGNED_BYTE, texels);
    glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
    glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void RasterizerStorageGLES3::finalize() {
    // Everything the storage made goes; the textures of records still alive
    // go with their records.
    GLuint textures[] = {resources.white_tex,  resources.black_tex,    resources.normal_tex,     resources.aniso_tex,
                         resources.depth_tex,  resources.white_tex_3d, resources.white_tex_array};
    glDeleteTextures(GLsizei(sizeof(textures) / sizeof(textures[0])), textures);
    glDeleteVertexArrays(1, &resources.quad_array);
    glDeleteBuffers(1, &resources.quad_buffer);
    resources = Resources();
    shaders.copy.finish();
}

RasterizerStorageGLES3::Texture::~Texture() {
    if (tex_id != 0 && !render_target) glDeleteTextures(1, &tex_id);
    for (Texture* user : proxy_users) user->proxy = nullptr;
    if (proxy) proxy->proxy_users.erase(this);
}

bool RasterizerStorageGLES3::free(RID p_rid) {
    if (!p_rid.is_valid()) return false;
    if (RenderTarget* rt = render_target_owner.getornull(p_rid)) {
        _render_target_clear(rt);
        if (frame.current_rt == rt) frame.current_rt = nullptr;
        Texture* t = texture_owner.getornull(rt->texture);
        if (t) {
            texture_owner.free(rt->texture);
            memdelete(t);
        }
        render_target_owner.free(p_rid);
        memdelete(rt);
        return true;
    }
    if (Texture* t = texture_owner.getornull(p_rid)) {
        ERR_FAIL_COND_V(t->render_target, true);
        info.texture_mem -= uint64_t(t->gpu_data_size);
        texture_owner.free(p_rid);
        memdelete(t);
        return true;
    }
    if (CanvasOccluder* occluder = canvas_occluder_owner.getornull(p_rid)) {
        if (occluder->index_id) glDeleteBuffers(1, &occluder->index_id);
        if (occluder->vertex_id) glDeleteBuffers(1, &occluder->vertex_id);
        glDeleteVertexArrays(1, &occluder->array_id);
        canvas_occluder_owner.free(p_rid);
        memdelete(occluder);
        return true;
    }
    if (CanvasLightShadow* shadow = canvas_light_shadow_owner.getornull(p_rid)) {
        glDeleteFramebuffers(1, &shadow->fbo);
        glDeleteRenderbuffers(1, &shadow->depth);
        glDeleteTextures(1, &shadow->distance);
        canvas_light_shadow_owner.free(p_rid);
        memdelete(shadow);
        return true;
    }
    return false;
}

bool RasterizerStorageGLES3::has_os_feature(const String& p_feature) const {
    if (p_feature == "bptc") return config.bptc_supported;
    if (p_feature == "s3tc") return config.s3tc_supported;
    if (p_feature == "etc") return config.etc_supported;
    if (p_feature == "etc2") return config.etc2_supported;
    if (p_feature == "pvrtc") return config.pvrtc_supported;
    return false;
}

void RasterizerStorageGLES3::render_info_begin_capture() {
    info.captured = info.current;
}

void RasterizerStorageGLES3::render_info_end_capture() {
    Info::RenderCounters& c = info.captured;
    const Info::RenderCounters& now = info.current;
    c.objects = now.objects - c.objects;
    c.draw_calls = now.draw_calls - c.draw_calls;
    c.material_changes = now.material_changes - c.material_changes;
    c.surface_changes = now.surface_changes - c.surface_changes;
    c.shader_changes = now.shader_changes - c.shader_changes;
    c.shader_compiles_started = now.shader_compiles_started - c.shader_compiles_started;
    c.shader_compiles_in_progress = now.shader_compiles_in_progress - c.shader_compiles_in_progress;
    c.vertices = now.vertices - c.vertices;
    c.items_2d = now.items_2d - c.items_2d;
    c.draw_calls_2d = now.draw_calls_2d - c.draw_calls_2d;
}

static uint64_t storage_gles3_counter(const RasterizerStorageGLES3::Info::RenderCounters& p_counters,
                                      VisualServer::RenderInfo p_info, bool* r_found) {
    *r_found = true;
    switch (p_info) {
        case VisualServer::INFO_OBJECTS_IN_FRAME: return p_counters.objects;
        case VisualServer::INFO_VERTICES_IN_FRAME: return p_counters.vertices;
        case VisualServer::INFO_MATERIAL_CHANGES_IN_FRAME: return p_counters.material_changes;
        case VisualServer::INFO_SHADER_CHANGES_IN_FRAME: return p_counters.shader_changes;
        case VisualServer::INFO_SHADER_COMPILES_IN_FRAME: return p_counters.shader_compiles_in_progress;
        case VisualServer::INFO_SURFACE_CHANGES_IN_FRAME: return p_counters.surface_changes;
        case VisualServer::INFO_DRAW_CALLS_IN_FRAME: return p_counters.draw_calls;
        case VisualServer::INFO_2D_ITEMS_IN_FRAME: return p_counters.items_2d;
        case VisualServer::INFO_2D_DRAW_CALLS_IN_FRAME: return p_counters.draw_calls_2d;
        default: *r_found = false; return 0;
    }
}

uint64_t RasterizerStorageGLES3::get_render_info(VisualServer::RenderInfo p_info) {
    bool found = false;
    if (p_info == VisualServer::INFO_SHADER_COMPILES_IN_FRAME) return info.current.shader_compiles_in_progress;
    uint64_t value = storage_gles3_counter(info.last_frame, p_info, &found);
    if (found) return value;
    switch (p_info) {
        case VisualServer::INFO_USAGE_VIDEO_MEM_TOTAL: return 0;
        case VisualServer::INFO_VIDEO_MEM_USED: return info.texture_mem + info.vertex_mem;
        case VisualServer::INFO_TEXTURE_MEM_USED: return info.texture_mem;
        case VisualServer::INFO_VERTEX_MEM_USED: return info.vertex_mem;
        default: return 0;
    }
}

int RasterizerStorageGLES3::get_captured_render_info(VisualServer::RenderInfo p_info) {
    bool found = false;
    uint64_t value = storage_gles3_counter(info.captured, p_info, &found);
    if (found) return int(value);
    return int(get_render_info(p_info));
}

String RasterizerStorageGLES3::get_video_adapter_name() const {
    const GLubyte* text = glGetString(GL_RENDERER);
    return text ? String(reinterpret_cast<const char*>(text)) : String();
}

String RasterizerStorageGLES3::get_video_adapter_vendor() const {
    const GLubyte* text = glGetString(GL_VENDOR);
    return text ? String(reinterpret_cast<const char*>(text)) : String();
}

int RasterizerStorageGLES3::skeleton_get_bone_count(RID p_skeleton) const {
    (void)p_skeleton;
    return 0;
}

Transform2D RasterizerStorageGLES3::skeleton_bone_get_transform_2d(RID p_skeleton, int p_bone) const {
    (void)p_skeleton;
    (void)p_bone;
    return Transform2D();
}

uint32_t RasterizerStorageGLES3::skeleton_get_revision(RID p_skeleton) const {
    (void)p_skeleton;
    return 0;
}

Rect2 RasterizerStorageGLES3::mesh_get_aabb_2d(RID p_mesh, RID p_skeleton) const {
    (void)p_mesh;
    (void)p_skeleton;
    return Rect2();
}

Rect2 RasterizerStorageGLES3::multimesh_get_aabb_2d(RID p_multimesh) const {
    (void)p_multimesh;
    return Rect2();
}

bool RasterizerStorageGLES3::particles_exists(RID p_particles) const {
    (void)p_particles;
    return false;
}

Rect2 RasterizerStorageGLES3::particles_get_aabb_2d(RID p_particles) const {
    (void)p_particles;
    return Rect2();
}

void RasterizerStorageGLES3::particles_request_process(RID p_particles) {
    (void)p_particles;
}
