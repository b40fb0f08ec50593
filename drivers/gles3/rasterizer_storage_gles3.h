#pragma once

// The GL 3.3 renderer's resource storage: the GL capabilities and settings,
// the default textures and the full-screen quad, the copy program, textures
// of every type and format, render targets with their buffers, and the 2D
// light shadow buffers and occluders. The canvas and scene renderers read
// its records directly while they draw.
//
// Shaders, materials, meshes, multimeshes, particles and skeletons answer
// neutrally here until their storage grows: no record of theirs exists, so
// a draw that names one skips it.

#include <set>
#include <vector>

#include "core/image.h"
#include "core/rid_owner.h"
#include "drivers/gles3/copy_shader_gles3.h"
#include "drivers/gles_common/gl_loader.h"
#include "servers/visual/rasterizer.h"

class RasterizerCanvasGLES3;
class RasterizerSceneGLES3;

// Texture types and flags of the rendering server's texture interface.
namespace GLES3Texture {
enum Type {
    TYPE_2D,
    TYPE_EXTERNAL,
    TYPE_CUBEMAP,
    TYPE_2D_ARRAY,
    TYPE_3D,
};
enum Flags : uint32_t {
    FLAG_MIPMAPS = 1,
    FLAG_REPEAT = 2,
    FLAG_FILTER = 4,
    FLAG_ANISOTROPIC_FILTER = 8,
    FLAG_CONVERT_TO_LINEAR = 16,
    FLAG_MIRRORED_REPEAT = 32,
    FLAG_USED_FOR_STREAMING = 2048,
    FLAGS_DEFAULT = FLAG_REPEAT | FLAG_MIPMAPS | FLAG_FILTER,
};
} // namespace GLES3Texture

class RasterizerStorageGLES3 : public RasterizerStorage {
public:
    // The window system's framebuffer, bound again after every offscreen
    // framebuffer set-up or check.
    static GLuint system_fbo;

    RasterizerCanvasGLES3* canvas = nullptr;
    RasterizerSceneGLES3* scene = nullptr;

    struct Config {
        bool shrink_textures_x2 = false;
        bool use_nearest_mipmap_filter = false;
        bool anisotropic_filter_supported = false;
        bool use_bicubic_sampling = false;
        bool use_physical_light_attenuation = false;
        bool s3tc_supported = false;
        bool latc_supported = false;
        bool rgtc_supported = false;
        bool bptc_supported = false;
        bool etc_supported = false;
        bool etc2_supported = false;
        bool pvrtc_supported = false;
        bool srgb_decode_supported = false;
        bool framebuffer_float_supported = false;
        bool framebuffer_half_float_supported = false;
        bool use_rgba_2d_shadows = false;
        float anisotropic_filter_level = 1;
        int max_texture_image_units = 0;
        int max_texture_size = 0;
        int max_cubemap_texture_size = 0;
        bool debug_generate_wireframes = false;
        bool texture_array_reflections = false;
        std::set<std::string> extensions;
        bool textures_keep_original = false;
        bool depth_prepass_enabled = false;
        bool force_vertex_shading = false;
        bool program_binary_supported = false;
        bool parallel_shader_compile_supported = false;
        bool async_compilation_enabled = false;
        bool shader_cache_enabled = false;
    } config;

    struct Shaders {
        CopyShaderGLES3 copy;
    } shaders;

    struct Resources {
        GLuint white_tex = 0;
        GLuint black_tex = 0;
        GLuint normal_tex = 0;
        GLuint aniso_tex = 0;
        GLuint depth_tex = 0;
        GLuint white_tex_3d = 0;
        GLuint white_tex_array = 0;
        GLuint quad_buffer = 0;
        GLuint quad_array = 0;
        GLuint transform_feedback_buffers[2] = {0, 0};
        GLuint transform_feedback_array = 0;
    } resources;

    struct Info {
        uint64_t texture_mem = 0;
        uint64_t vertex_mem = 0;
        struct RenderCounters {
            uint32_t objects = 0;
            uint32_t draw_calls = 0;
            uint32_t material_changes = 0;
            uint32_t surface_changes = 0;
            uint32_t shader_changes = 0;
            uint32_t shader_compiles_started = 0;
            uint32_t shader_compiles_in_progress = 0;
            uint32_t vertices = 0;
            uint32_t items_2d = 0;
            uint32_t draw_calls_2d = 0;
        };
        RenderCounters current;
        RenderCounters last_frame;
        RenderCounters captured;
    } info;

    struct RenderTarget;

    struct Texture : public RID_Data {
        Texture* proxy = nullptr;
        std::set<Texture*> proxy_users;
        String path;
        uint32_t flags = 0;
        int width = 0, height = 0, depth = 0;
        int alloc_width = 0, alloc_height = 0, alloc_depth = 0;
        Image::Format format = Image::FORMAT_L8;
        GLES3Texture::Type type = GLES3Texture::TYPE_2D;
        GLenum gl_target = GL_TEXTURE_2D;
        GLenum gl_format = 0, gl_internal_format = 0, gl_type = 0;
        int data_size = 0;
        bool compressed = false;
        bool srgb_format = false;
        int gpu_data_size = 0;
        bool mipmaps_unavailable = false;
        int mipmaps = 0;
        bool force_decompress = false;
        bool active = false;
        GLuint tex_id = 0;
        bool srgb_decode_enabled = false;
        bool redraw_if_visible = false;
        uint16_t uploaded_faces_mask = 0;
        RenderTarget* render_target = nullptr;
        Vector<Ref<Image>> kept_images;
        void (*detect_3d_callback)(void*) = nullptr;
        void* detect_3d_userdata = nullptr;
        void (*detect_srgb_callback)(void*) = nullptr;
        void* detect_srgb_userdata = nullptr;
        void (*detect_normal_callback)(void*) = nullptr;
        void* detect_normal_userdata = nullptr;

        ~Texture() override;
    };
    RID_Owner<Texture> texture_owner;

    struct RenderTarget : public RID_Data {
        GLuint fbo = 0;
        GLuint color = 0;
        GLuint depth = 0;
        struct Buffers {
            bool active = false;
            bool effects_active = false;
            GLuint fbo = 0;
            GLuint depth = 0;
            GLuint specular = 0;
            GLuint diffuse = 0;
            GLuint normal_rough = 0;
            GLuint sss = 0;
            GLuint effect_fbo = 0;
            GLuint effect = 0;
        } buffers;
        struct Effects {
            struct MipMaps {
                struct Size {
                    GLuint fbo = 0;
                    int width = 0;
                    int height = 0;
                };
                std::vector<Size> sizes;
                GLuint color = 0;
                int levels = 0;
            } mip_maps[2];
            struct SSAO {
                GLuint blur_fbo[2] = {0, 0};
                GLuint blur_red[2] = {0, 0};
                GLuint linear_depth = 0;
                std::vector<GLuint> depth_mipmap_fbos;
            } ssao;
        } effects;
        struct Exposure {
            GLuint fbo = 0;
            GLuint color = 0;
        } exposure;
        struct External {
            GLuint fbo = 0;
            GLuint color = 0;
            GLuint depth = 0;
        } external;
        uint64_t last_exposure_tick = 0;
        int width = 0, height = 0;
        bool flags[RENDER_TARGET_FLAG_MAX] = {};
        bool used_in_frame = false;
        VisualServer::ViewportMSAA msaa = VisualServer::VIEWPORT_MSAA_DISABLED;
        bool use_fxaa = false;
        bool use_debanding = false;
        float sharpen_intensity = 0;
        RID texture;

        RenderTarget() { flags[RENDER_TARGET_HDR] = true; }
    };
    RID_Owner<RenderTarget> render_target_owner;

    struct CanvasLightShadow : public RID_Data {
        int size = 0;
        int height = 0;
        GLuint fbo = 0;
        GLuint depth = 0;
        GLuint distance = 0;
    };
    RID_Owner<CanvasLightShadow> canvas_light_shadow_owner;

    struct CanvasOccluder : public RID_Data {
        GLuint array_id = 0;
        GLuint vertex_id = 0;
        GLuint index_id = 0;
        Vector<Vector2> lines;
        int len = 0; // points the buffers hold whole segments for
    };
    RID_Owner<CanvasOccluder> canvas_occluder_owner;

    struct Frame {
        RenderTarget* current_rt = nullptr;
        bool clear_request = false;
        Color clear_request_color = Color(0, 0, 0, 1);
        float time[4] = {0, 0, 0, 0};
        float delta = 0;
        uint64_t count = 0;
    } frame;

    // Lifecycle.
    void initialize();
    void finalize();

    // Image formats to GL formats: the GL internal format, transfer format
    // and type of an image format, and the image to upload (the given one,
    // an RGBA8 copy when the GL cannot hold the format or p_force_decompress
    // asks for it, or an empty reference).
    Ref<Image> _get_gl_image_and_format(const Ref<Image>& p_image, Image::Format p_format, uint32_t p_flags,
                                        Image::Format& r_real_format, GLenum& r_gl_format,
                                        GLenum& r_gl_internal_format, GLenum& r_gl_type, bool& r_compressed,
                                        bool& r_srgb, bool p_force_decompress) const;

    // Textures.
    RID texture_create() override;
    void texture_allocate(RID p_texture, int p_width, int p_height, int p_depth_3d, Image::Format p_format,
                          GLES3Texture::Type p_type, uint32_t p_flags = GLES3Texture::FLAGS_DEFAULT);
    // The rendering server's form: its texture types are those above, in order.
    void texture_allocate(RID p_texture, int p_width, int p_height, int p_depth_3d, Image::Format p_format,
                          VisualServer::TextureType p_type, uint32_t p_flags) override {
        texture_allocate(p_texture, p_width, p_height, p_depth_3d, p_format, GLES3Texture::Type(p_type), p_flags);
    }
    void texture_set_data(RID p_texture, const Ref<Image>& p_image, int p_layer = 0) override;
    void texture_set_data_partial(RID p_texture, const Ref<Image>& p_image, int p_src_x, int p_src_y, int p_src_w,
                                  int p_src_h, int p_dst_x, int p_dst_y, int p_dst_mip, int p_layer = 0) override;
    Ref<Image> texture_get_data(RID p_texture, int p_layer = 0) const override;
    void texture_set_flags(RID p_texture, uint32_t p_flags) override;
    uint32_t texture_get_flags(RID p_texture) const override;
    Image::Format texture_get_format(RID p_texture) const override;
    GLES3Texture::Type texture_get_type(RID p_texture) const;
    uint32_t texture_get_texid(RID p_texture) const override;
    uint32_t texture_get_width(RID p_texture) const override;
    uint32_t texture_get_height(RID p_texture) const override;
    uint32_t texture_get_depth(RID p_texture) const;
    void texture_set_size_override(RID p_texture, int p_width, int p_height, int p_depth) override;
    void texture_bind(RID p_texture, uint32_t p_texture_no);
    void texture_set_path(RID p_texture, const String& p_path) override;
    String texture_get_path(RID p_texture) const override;
    void texture_set_shrink_all_x2_on_set_data(bool p_enable) { config.shrink_textures_x2 = p_enable; }
    void texture_set_detect_3d_callback(RID p_texture, void (*p_callback)(void*), void* p_userdata);
    void texture_set_detect_srgb_callback(RID p_texture, void (*p_callback)(void*), void* p_userdata);
    void texture_set_detect_normal_callback(RID p_texture, void (*p_callback)(void*), void* p_userdata);
    void textures_keep_original(bool p_enable) { config.textures_keep_original = p_enable; }
    void texture_set_proxy(RID p_texture, RID p_proxy) override;
    Size2 texture_size_with_proxy(RID p_texture) const override;
    void texture_set_force_redraw_if_visible(RID p_texture, bool p_enable) override;

    // Neutral answers of the kinds whose storage grows later.
    int skeleton_get_bone_count(RID p_skeleton) const override;
    Transform2D skeleton_bone_get_transform_2d(RID p_skeleton, int p_bone) const override;
    uint32_t skeleton_get_revision(RID p_skeleton) const override;
    Rect2 mesh_get_aabb_2d(RID p_mesh, RID p_skeleton) const override;
    Rect2 multimesh_get_aabb_2d(RID p_multimesh) const override;
    bool particles_exists(RID p_particles) const override;
    Rect2 particles_get_aabb_2d(RID p_particles) const override;
    void particles_request_process(RID p_particles) override;

    // Render targets.
    void _render_target_clear(RenderTarget* rt);
    void _render_target_allocate(RenderTarget* rt);
    RID render_target_create() override;
    void render_target_set_position(RID p_target, int p_x, int p_y) override;
    void render_target_set_size(RID p_target, int p_width, int p_height) override;
    RID render_target_get_texture(RID p_target) const override;
    uint32_t render_target_get_depth_texture_id(RID p_target) const;
    void render_target_set_external_texture(RID p_target, unsigned int p_color, unsigned int p_depth) override;
    void render_target_set_flag(RID p_target, RenderTargetFlags p_flag, bool p_value) override;
    bool render_target_was_used(RID p_target) override;
    void render_target_clear_used(RID p_target) override;
    void render_target_set_msaa(RID p_target, VisualServer::ViewportMSAA p_msaa) override;
    void render_target_set_use_fxaa(RID p_target, bool p_fxaa) override;
    void render_target_set_use_debanding(RID p_target, bool p_debanding) override;
    void render_target_set_sharpen_intensity(RID p_target, float p_intensity) override;

    // 2D light shadows.
    RID canvas_light_shadow_buffer_create(int p_width) override;
    RID canvas_light_occluder_create() override;
    void canvas_light_occluder_set_polylines(RID p_occluder, const Vector<Vector2>& p_lines) override;

    // Registry and statistics.
    bool free(RID p_rid) override;
    bool has_os_feature(const String& p_feature) const override;
    void update_dirty_resources() override {}
    void set_debug_generate_wireframes(bool p_generate) override { config.debug_generate_wireframes = p_generate; }
    void render_info_begin_capture() override;
    void render_info_end_capture() override;
    int get_captured_render_info(VisualServer::RenderInfo p_info) override;
    uint64_t get_render_info(VisualServer::RenderInfo p_info) override;
    String get_video_adapter_name() const override;
    String get_video_adapter_vendor() const override;

    // The largest number of line segments one occluder holds: its indices
    // are 16-bit and each segment takes four vertices.
    static constexpr int MAX_OCCLUDER_SEGMENTS = 16384;

    RasterizerStorageGLES3();
    ~RasterizerStorageGLES3() override;

private:
    String renderer_name;
    void _texture_apply_min_filter(const Texture* p_texture, bool p_use_mipmaps) const;
    void _texture_apply_wrap(const Texture* p_texture, uint32_t p_flags) const;
    void _texture_apply_srgb_decode(Texture* p_texture, bool p_srgb) const;
    void _texture_apply_anisotropy(const Texture* p_texture) const;
    Ref<Image> _texture_read_layered(const Texture* p_texture, int p_layer) const;
    Ref<Image> _texture_read_direct(const Texture* p_texture, int p_layer) const;
    void _create_default_textures();
    void _render_target_make_mip_chains(RenderTarget* rt, GLenum p_color_internal, GLenum p_color_type);
};

// Allocates levels of a 2D texture target one by one, each half the size of
// the one before (never below 1).
void glTexStorage2DCustom(GLenum target, GLsizei levels, GLenum internalformat, GLsizei width, GLsizei height,
                          GLenum format, GLenum type);
