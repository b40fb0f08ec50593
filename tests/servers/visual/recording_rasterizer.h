#pragma once

// A renderer for tests: it implements the four renderer interfaces, keeps
// plain records for the resources the front end asks for (render targets,
// textures with sizes, skeletons, environments, shadow atlases, shadow
// buffers, occluders, light records) and logs every call with its
// arguments. The canvas passes are captured as data: each pass with its
// modulate, lights and transform, and each z list with its items. With
// recording off (benchmarks) it keeps nothing per call.

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/os/memory.h"
#include "core/rid_owner.h"
#include "servers/visual/rasterizer.h"
#include "servers/visual/visual_server_globals.h"
#include "servers/visual/visual_server_scene.h"

namespace orvik::test {

struct RecordingLog {
    bool enabled = true;
    std::vector<std::string> calls;
    void add(const std::string& p_call) {
        if (enabled) calls.push_back(p_call);
    }
    // Calls whose text starts with the prefix, in order.
    std::vector<std::string> starting_with(const std::string& p_prefix) const {
        std::vector<std::string> found;
        for (const std::string& call : calls)
            if (call.rfind(p_prefix, 0) == 0) found.push_back(call);
        return found;
    }
    int count(const std::string& p_prefix) const { return int(starting_with(p_prefix).size()); }
};

inline std::string rec_id(RID p_rid) {
    return p_rid.is_valid() ? std::to_string(p_rid.get_id()) : std::string("none");
}

struct RecordedRecord : public RID_Data {
    std::string kind;
    Size2 size;
    bool used = false;
    int bone_count = 0;
    Vector<Transform2D> bones;
    uint32_t revision = 0;
    VisualServer::EnvironmentBG bg = VisualServer::ENV_BG_CLEAR_COLOR;
    int canvas_max_layer = 0;
    Vector<Vector2> lines;
    // Textures: the allocation, the override and the last pixels uploaded
    // (kept as the renderer's copy, so texture_get_data can answer them).
    int width = 0, height = 0, depth = 0;
    Image::Format format = Image::FORMAT_L8;
    VisualServer::TextureType type = VisualServer::TEXTURE_TYPE_2D;
    uint32_t flags = 0;
    bool allocated = false;
    Size2 size_override;
    String path;
    RID proxy;
    std::vector<uint8_t> pixels;
    int pixels_width = 0, pixels_height = 0;
    Image::Format pixels_format = Image::FORMAT_L8;
    bool pixels_mipmapped = false;
    int uploads = 0;
};

class RecordingStorage : public RasterizerStorage {
public:
    RecordingLog* log = nullptr;
    RID_Owner<RecordedRecord> owner;
    RID_Owner<RecordedRecord> scene_owner; // what the scene renderer owns
    std::set<RecordedRecord*> records;
    int live = 0;

    RID make(const std::string& p_kind, bool p_scene = false) {
        RecordedRecord* record = memnew(RecordedRecord);
        record->kind = p_kind;
        live++;
        records.insert(record);
        return p_scene ? scene_owner.make_rid(record) : owner.make_rid(record);
    }
    void release(RID p_rid) {
        RecordedRecord* r = owner.getornull(p_rid);
        if (r) {
            owner.free(p_rid);
        } else if ((r = scene_owner.getornull(p_rid))) {
            scene_owner.free(p_rid);
        } else {
            return;
        }
        records.erase(r);
        memdelete(r);
        live--;
    }
    RecordedRecord* get(RID p_rid) const {
        RecordedRecord* r = owner.getornull(p_rid);
        return r ? r : scene_owner.getornull(p_rid);
    }
    RID make_texture(Size2 p_size) {
        RID rid = make("texture");
        get(rid)->size = p_size;
        return rid;
    }
    RID make_skeleton(const Vector<Transform2D>& p_bones) {
        RID rid = make("skeleton");
        get(rid)->bone_count = p_bones.size();
        get(rid)->bones = p_bones;
        return rid;
    }

    RecordedRecord* texture(RID p_texture) const {
        RecordedRecord* r = get(p_texture);
        return r && r->kind == "texture" ? r : nullptr;
    }
    Size2 texture_size_with_proxy(RID p_texture) const override {
        const RecordedRecord* r = get(p_texture);
        if (r && r->proxy.is_valid()) return texture_size_with_proxy(r->proxy);
        return r ? r->size : Size2();
    }
    RID texture_create() override {
        RID rid = make("texture");
        log->add("texture_create " + rec_id(rid));
        return rid;
    }
    void texture_allocate(RID p_texture, int p_width, int p_height, int p_depth, Image::Format p_format,
                          VisualServer::TextureType p_type, uint32_t p_flags) override {
        if (log->enabled)
            log->add("texture_allocate " + rec_id(p_texture) + " " + std::to_string(p_width) + " " +
                     std::to_string(p_height) + " " + std::to_string(p_depth) + " " + std::to_string(int(p_format)) +
                     " " + std::to_string(int(p_type)) + " " + std::to_string(p_flags));
        RecordedRecord* r = texture(p_texture);
        if (!r) return;
        r->width = p_width;
        r->height = p_height;
        r->depth = p_depth;
        r->format = p_format;
        r->type = p_type;
        r->flags = p_flags;
        r->allocated = true;
        r->size = Size2(float(p_width), float(p_height));
        r->pixels.clear();
    }
    // One copy of the pixels into the kept buffer, as an upload would make;
    // the buffer is reused while the size stays.
    void texture_set_data(RID p_texture, const Ref<Image>& p_image, int p_layer) override {
        if (log->enabled)
            log->add("texture_set_data " + rec_id(p_texture) + " " +
                     (p_image.is_valid() ? std::to_string(p_image->get_width()) + "x" +
                                               std::to_string(p_image->get_height())
                                         : std::string("null")) +
                     " " + std::to_string(p_layer));
        RecordedRecord* r = texture(p_texture);
        if (!r || p_image.is_null() || p_image->empty()) return;
        const PoolVector<uint8_t> data = p_image->get_data();
        PoolVector<uint8_t>::Read read = data.read();
        r->pixels.assign(read.ptr(), read.ptr() + data.size());
        r->pixels_width = p_image->get_width();
        r->pixels_height = p_image->get_height();
        r->pixels_format = p_image->get_format();
        r->pixels_mipmapped = p_image->has_mipmaps();
        r->uploads++;
    }
    void texture_set_data_partial(RID p_texture, const Ref<Image>& p_image, int p_src_x, int p_src_y, int p_src_w,
                                  int p_src_h, int p_dst_x, int p_dst_y, int p_dst_mip, int p_layer) override {
        (void)p_image;
        log->add("texture_set_data_partial " + rec_id(p_texture) + " " + std::to_string(p_src_x) + " " +
                 std::to_string(p_src_y) + " " + std::to_string(p_src_w) + " " + std::to_string(p_src_h) + " " +
                 std::to_string(p_dst_x) + " " + std::to_string(p_dst_y) + " " + std::to_string(p_dst_mip) + " " +
                 std::to_string(p_layer));
    }
    Ref<Image> texture_get_data(RID p_texture, int p_layer) const override {
        (void)p_layer;
        const RecordedRecord* r = texture(p_texture);
        if (!r || r->pixels.empty()) return Ref<Image>();
        PoolVector<uint8_t> data;
        data.resize(int(r->pixels.size()));
        memcpy(data.write().ptr(), r->pixels.data(), r->pixels.size());
        Ref<Image> image;
        image.instance();
        image->create(r->pixels_width, r->pixels_height, r->pixels_mipmapped, r->pixels_format, data);
        return image->empty() ? Ref<Image>() : image;
    }
    void texture_set_flags(RID p_texture, uint32_t p_flags) override {
        log->add("texture_set_flags " + rec_id(p_texture) + " " + std::to_string(p_flags));
        if (RecordedRecord* r = texture(p_texture)) r->flags = p_flags;
    }
    uint32_t texture_get_flags(RID p_texture) const override {
        const RecordedRecord* r = texture(p_texture);
        return r ? r->flags : 0;
    }
    Image::Format texture_get_format(RID p_texture) const override {
        const RecordedRecord* r = texture(p_texture);
        return r ? r->format : Image::FORMAT_L8;
    }
    uint32_t texture_get_texid(RID p_texture) const override { return uint32_t(p_texture.get_id()); }
    uint32_t texture_get_width(RID p_texture) const override {
        const RecordedRecord* r = texture(p_texture);
        return r ? uint32_t(r->size.x) : 0;
    }
    uint32_t texture_get_height(RID p_texture) const override {
        const RecordedRecord* r = texture(p_texture);
        return r ? uint32_t(r->size.y) : 0;
    }
    void texture_set_size_override(RID p_texture, int p_width, int p_height, int p_depth) override {
        log->add("texture_set_size_override " + rec_id(p_texture) + " " + std::to_string(p_width) + " " +
                 std::to_string(p_height) + " " + std::to_string(p_depth));
        RecordedRecord* r = texture(p_texture);
        if (!r) return;
        r->size_override = Size2(float(p_width), float(p_height));
        if (p_width > 0 && p_height > 0) r->size = r->size_override;
    }
    void texture_set_path(RID p_texture, const String& p_path) override {
        log->add("texture_set_path " + rec_id(p_texture) + " " + std::string(p_path.utf8().get_data()));
        if (RecordedRecord* r = texture(p_texture)) r->path = p_path;
    }
    String texture_get_path(RID p_texture) const override {
        const RecordedRecord* r = texture(p_texture);
        return r ? r->path : String();
    }
    void texture_set_proxy(RID p_proxy, RID p_base) override {
        log->add("texture_set_proxy " + rec_id(p_proxy) + " " + rec_id(p_base));
        if (RecordedRecord* r = texture(p_proxy)) r->proxy = p_base;
    }
    void texture_set_force_redraw_if_visible(RID p_texture, bool p_enable) override {
        log->add("texture_set_force_redraw_if_visible " + rec_id(p_texture) + (p_enable ? " true" : " false"));
    }
    int skeleton_get_bone_count(RID p_skeleton) const override {
        const RecordedRecord* r = get(p_skeleton);
        return r ? r->bone_count : 0;
    }
    Transform2D skeleton_bone_get_transform_2d(RID p_skeleton, int p_bone) const override {
        const RecordedRecord* r = get(p_skeleton);
        return r && p_bone >= 0 && p_bone < r->bones.size() ? r->bones[p_bone] : Transform2D();
    }
    uint32_t skeleton_get_revision(RID p_skeleton) const override {
        const RecordedRecord* r = get(p_skeleton);
        return r ? r->revision : 0;
    }
    Rect2 mesh_get_aabb_2d(RID p_mesh, RID p_skeleton) const override {
        (void)p_skeleton;
        const RecordedRecord* r = get(p_mesh);
        return r ? Rect2(Vector2(), r->size) : Rect2();
    }
    Rect2 multimesh_get_aabb_2d(RID p_multimesh) const override { return mesh_get_aabb_2d(p_multimesh, RID()); }
    bool particles_exists(RID p_particles) const override { return get(p_particles) != nullptr; }
    Rect2 particles_get_aabb_2d(RID p_particles) const override { return mesh_get_aabb_2d(p_particles, RID()); }
    void particles_request_process(RID p_particles) override {
        log->add("particles_request_process " + rec_id(p_particles));
    }

    RID render_target_create() override {
        RID rid = make("render_target");
        log->add("render_target_create " + rec_id(rid));
        return rid;
    }
    void render_target_set_position(RID p_target, int p_x, int p_y) override {
        log->add("render_target_set_position " + std::to_string(p_x) + " " + std::to_string(p_y));
        (void)p_target;
    }
    void render_target_set_size(RID p_target, int p_width, int p_height) override {
        log->add("render_target_set_size " + std::to_string(p_width) + " " + std::to_string(p_height));
        if (RecordedRecord* r = get(p_target)) r->size = Size2(float(p_width), float(p_height));
    }
    RID render_target_get_texture(RID p_target) const override {
        (void)p_target;
        return RID();
    }
    void render_target_set_external_texture(RID p_target, unsigned int p_color, unsigned int p_depth) override {
        (void)p_target;
        log->add("render_target_set_external_texture " + std::to_string(p_color) + " " + std::to_string(p_depth));
    }
    void render_target_set_flag(RID p_target, RenderTargetFlags p_flag, bool p_value) override {
        (void)p_target;
        log->add("render_target_set_flag " + std::to_string(int(p_flag)) + " " + (p_value ? "true" : "false"));
    }
    bool render_target_was_used(RID p_target) override {
        RecordedRecord* r = get(p_target);
        return r && r->used;
    }
    void render_target_clear_used(RID p_target) override {
        if (RecordedRecord* r = get(p_target)) r->used = false;
    }
    void render_target_set_msaa(RID p_target, VisualServer::ViewportMSAA p_msaa) override {
        (void)p_target;
        log->add("render_target_set_msaa " + std::to_string(int(p_msaa)));
    }
    void render_target_set_use_fxaa(RID p_target, bool p_fxaa) override {
        (void)p_target;
        log->add(std::string("render_target_set_use_fxaa ") + (p_fxaa ? "true" : "false"));
    }
    void render_target_set_use_debanding(RID p_target, bool p_debanding) override {
        (void)p_target;
        log->add(std::string("render_target_set_use_debanding ") + (p_debanding ? "true" : "false"));
    }
    void render_target_set_sharpen_intensity(RID p_target, float p_intensity) override {
        (void)p_target;
        log->add("render_target_set_sharpen_intensity " + std::to_string(p_intensity));
    }

    RID canvas_light_shadow_buffer_create(int p_width) override {
        RID rid = make("shadow_buffer");
        get(rid)->size = Size2(float(p_width), 1);
        log->add("canvas_light_shadow_buffer_create " + std::to_string(p_width));
        return rid;
    }
    RID canvas_light_occluder_create() override {
        RID rid = make("occluder");
        log->add("canvas_light_occluder_create " + rec_id(rid));
        return rid;
    }
    void canvas_light_occluder_set_polylines(RID p_occluder, const Vector<Vector2>& p_lines) override {
        if (RecordedRecord* r = get(p_occluder)) r->lines = p_lines;
        log->add("canvas_light_occluder_set_polylines " + rec_id(p_occluder) + " " + std::to_string(p_lines.size()));
    }

    bool free(RID p_rid) override {
        RecordedRecord* r = owner.getornull(p_rid);
        if (!r) return false;
        log->add("storage_free " + r->kind);
        release(p_rid);
        return true;
    }
    bool has_os_feature(const String& p_feature) const override { return p_feature == "s3tc"; }
    void update_dirty_resources() override {}
    void set_debug_generate_wireframes(bool p_generate) override { (void)p_generate; }
    void render_info_begin_capture() override { log->add("render_info_begin_capture"); }
    void render_info_end_capture() override { log->add("render_info_end_capture"); }
    int get_captured_render_info(VisualServer::RenderInfo p_info) override { return 100 + int(p_info); }
    uint64_t get_render_info(VisualServer::RenderInfo p_info) override { return uint64_t(p_info); }
    String get_video_adapter_name() const override { return "recording"; }
    String get_video_adapter_vendor() const override { return "tests"; }

    ~RecordingStorage() override {
        for (RecordedRecord* r : records) memdelete(r);
    }
};

class RecordingCanvas : public RasterizerCanvas {
public:
    struct List {
        int z = 0;
        std::vector<Item*> items;
    };
    struct Pass {
        Color modulate;
        std::vector<Light*> lights;
        Transform2D transform;
        std::vector<List> lists;
    };
    struct ShadowUpdate {
        RID buffer;
        Transform2D light_xform;
        int mask = 0;
        float near = 0, far = 0;
        std::vector<LightOccluderInstance*> occluders;
    };

    RecordingLog* log = nullptr;
    RecordingStorage* storage = nullptr;
    std::vector<Pass> passes;
    std::vector<ShadowUpdate> shadow_updates;
    std::vector<Light*> light_updates;
    int margins_calls = 0;

    RID light_internal_create() override {
        RID rid = storage->make("light_internal");
        log->add("light_internal_create");
        return rid;
    }
    void light_internal_update(RID p_rid, Light* p_light) override {
        (void)p_rid;
        if (log->enabled) light_updates.push_back(p_light);
    }
    void light_internal_free(RID p_rid) override {
        log->add("light_internal_free");
        storage->release(p_rid);
    }
    // Logged with the number of 3D views rendered so far, which places the
    // 3D view among the canvas layers.
    void canvas_begin() override {
        log->add("canvas_begin " + std::to_string(VSG::scene ? VSG::scene->views_rendered : 0));
    }
    void canvas_end() override { log->add("canvas_end"); }
    void canvas_render_items_begin(const Color& p_modulate, Light* p_light,
                                   const Transform2D& p_base_transform) override {
        log->add("canvas_render_items_begin");
        if (!log->enabled) return;
        Pass pass;
        pass.modulate = p_modulate;
        for (Light* l = p_light; l; l = l->next_ptr) pass.lights.push_back(l);
        pass.transform = p_base_transform;
        passes.push_back(pass);
    }
    void canvas_render_items_end() override { log->add("canvas_render_items_end"); }
    void canvas_render_items(Item* p_item_list, int p_z, const Color& p_modulate, Light* p_light,
                             const Transform2D& p_base_transform) override {
        (void)p_modulate;
        (void)p_light;
        (void)p_base_transform;
        if (!log->enabled) return;
        log->add("canvas_render_items " + std::to_string(p_z));
        List list;
        list.z = p_z;
        for (Item* item = p_item_list; item; item = item->next) list.items.push_back(item);
        passes.back().lists.push_back(list);
    }
    void canvas_debug_viewport_shadows(Light* p_lights_with_shadow) override { (void)p_lights_with_shadow; }
    void canvas_light_shadow_buffer_update(RID p_buffer, const Transform2D& p_light_xform, int p_light_mask,
                                           float p_near, float p_far, LightOccluderInstance* p_occluders,
                                           CameraMatrix* p_xform_cache) override {
        (void)p_xform_cache;
        ShadowUpdate update;
        update.buffer = p_buffer;
        update.light_xform = p_light_xform;
        update.mask = p_light_mask;
        update.near = p_near;
        update.far = p_far;
        for (LightOccluderInstance* o = p_occluders; o; o = o->next) update.occluders.push_back(o);
        shadow_updates.push_back(update);
        log->add("canvas_light_shadow_buffer_update");
    }
    void reset_canvas() override {}
    void draw_window_margins(int* p_margins, RID* p_margin_textures) override {
        (void)p_margin_textures;
        margins_calls++;
        log->add("draw_window_margins " + std::to_string(p_margins[0]) + " " + std::to_string(p_margins[1]) + " " +
                 std::to_string(p_margins[2]) + " " + std::to_string(p_margins[3]));
    }
};

class RecordingScene : public RasterizerScene {
public:
    RecordingLog* log = nullptr;
    RecordingStorage* storage = nullptr;

    RID shadow_atlas_create() override {
        log->add("shadow_atlas_create");
        return storage->make("shadow_atlas", true);
    }
    void shadow_atlas_set_size(RID p_atlas, int p_size) override {
        (void)p_atlas;
        log->add("shadow_atlas_set_size " + std::to_string(p_size));
    }
    void shadow_atlas_set_quadrant_subdivision(RID p_atlas, int p_quadrant, int p_subdivision) override {
        (void)p_atlas;
        log->add("shadow_atlas_set_quadrant_subdivision " + std::to_string(p_quadrant) + " " +
                 std::to_string(p_subdivision));
    }
    RID environment_create() override { return storage->make("environment", true); }
    void environment_set_background(RID p_env, VisualServer::EnvironmentBG p_bg) override {
        if (RecordedRecord* r = env(p_env)) r->bg = p_bg;
    }
    void environment_set_canvas_max_layer(RID p_env, int p_max_layer) override {
        if (RecordedRecord* r = env(p_env)) r->canvas_max_layer = p_max_layer;
    }
    bool is_environment(RID p_env) override { return env(p_env) != nullptr; }
    VisualServer::EnvironmentBG environment_get_background(RID p_env) override { return env(p_env)->bg; }
    int environment_get_canvas_max_layer(RID p_env) override { return env(p_env)->canvas_max_layer; }
    void set_debug_draw_mode(VisualServer::ViewportDebugDraw p_mode) override {
        log->add("set_debug_draw_mode " + std::to_string(int(p_mode)));
    }
    bool free(RID p_rid) override {
        log->add("scene_render_free");
        if (!storage->scene_owner.owns(p_rid)) return false;
        storage->release(p_rid);
        return true;
    }

private:
    RecordedRecord* env(RID p_env) const {
        RecordedRecord* r = storage->get(p_env);
        return r && r->kind == "environment" ? r : nullptr;
    }
};

class RecordingRasterizer : public Rasterizer {
public:
    static inline RecordingRasterizer* last = nullptr;
    static inline bool recording = true;
    static inline bool low_end = false;

    RecordingLog log;
    RecordingStorage storage;
    RecordingCanvas canvas;
    RecordingScene scene;
    RID current_target;

    static Rasterizer* create_recording() { return memnew(RecordingRasterizer); }
    // Makes Rasterizer::create build this renderer; with p_recording false it
    // keeps nothing per call.
    static void make_current(bool p_recording = true) {
        recording = p_recording;
        _create_func = create_recording;
    }
    static void clear_current() { _create_func = nullptr; }

    RecordingRasterizer() {
        log.enabled = recording;
        storage.log = &log;
        canvas.log = &log;
        canvas.storage = &storage;
        scene.log = &log;
        scene.storage = &storage;
        last = this;
    }
    ~RecordingRasterizer() override {
        if (last == this) last = nullptr;
    }

    RasterizerStorage* get_storage() override { return &storage; }
    RasterizerCanvas* get_canvas() override { return &canvas; }
    RasterizerScene* get_scene() override { return &scene; }

    void set_shader_time_scale(float p_scale) override { log.add("set_shader_time_scale " + std::to_string(p_scale)); }
    void initialize() override { log.add("initialize"); }
    void set_boot_image(const Ref<Image>& p_image, const Color& p_color, bool p_scale, bool p_use_filter) override {
        const std::string size = p_image.is_valid() ? std::to_string(p_image->get_width()) + "x" +
                                                          std::to_string(p_image->get_height())
                                                    : "null";
        log.add("set_boot_image " + size + " " + std::string(String(p_color).utf8().get_data()) + (p_scale ? " scale" : " own-size") +
                (p_use_filter ? " filter" : " nearest"));
    }
    void begin_frame(double p_frame_step) override { log.add("begin_frame " + std::to_string(p_frame_step)); }
    void set_current_render_target(RID p_render_target) override {
        current_target = p_render_target;
        log.add("set_current_render_target " + rec_id(p_render_target));
    }
    void restore_render_target(bool p_3d_was_drawn) override {
        log.add(std::string("restore_render_target ") + (p_3d_was_drawn ? "true" : "false"));
    }
    void clear_render_target(const Color& p_color) override {
        log.add("clear_render_target " + std::string(String(p_color).utf8().get_data()));
    }
    void blit_render_target_to_screen(RID p_render_target, const Rect2& p_screen_rect, int p_screen) override {
        log.add("blit_render_target_to_screen " + rec_id(p_render_target) + " " +
                std::string(String(p_screen_rect).utf8().get_data()) + " " + std::to_string(p_screen));
    }
    void end_frame(bool p_swap_buffers) override {
        log.add(std::string("end_frame ") + (p_swap_buffers ? "true" : "false"));
    }
    void finalize() override { log.add("finalize"); }
    bool is_low_end() const override { return low_end; }
};

} // namespace orvik::test
