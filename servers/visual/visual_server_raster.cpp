#include "servers/visual/visual_server_raster.h"

#include "core/error_macros.h"
#include "core/object.h"
#include "core/os/memory.h"
#include "core/os/os.h"
#include "servers/visual/visual_server_callbacks.h"

int VisualServerRaster::changes[2] = {0, 0};

VisualServerRaster::VisualServerRaster() {
    changes[0] = 0;
    changes[1] = 0;
    VSG::canvas = own_canvas = memnew(VisualServerCanvas);
    VSG::viewport = own_viewport = memnew(VisualServerViewport);
    VSG::scene = own_scene = memnew(VisualServerScene);
    VSG::rasterizer = own_rasterizer = Rasterizer::create();
    VSG::storage = own_rasterizer ? own_rasterizer->get_storage() : nullptr;
    VSG::canvas_render = own_rasterizer ? own_rasterizer->get_canvas() : nullptr;
    VSG::scene_render = own_rasterizer ? own_rasterizer->get_scene() : nullptr;
    ERR_FAIL_COND_MSG(!own_rasterizer, "No renderer was selected for the rendering server.");
}

VisualServerRaster::~VisualServerRaster() {
    if (VSG::canvas == own_canvas) VSG::canvas = nullptr;
    memdelete(own_canvas);
    if (VSG::viewport == own_viewport) VSG::viewport = nullptr;
    memdelete(own_viewport);
    if (VSG::rasterizer == own_rasterizer) {
        VSG::rasterizer = nullptr;
        VSG::storage = nullptr;
        VSG::canvas_render = nullptr;
        VSG::scene_render = nullptr;
    }
    if (own_rasterizer) memdelete(own_rasterizer);
    if (VSG::scene == own_scene) VSG::scene = nullptr;
    memdelete(own_scene);
    frame_drawn_callbacks.clear();
}

void VisualServerRaster::free(RID p_rid) {
    if (!VSG::rasterizer) return;
    if (VSG::storage->free(p_rid)) return;
    if (VSG::canvas->free(p_rid)) return;
    if (VSG::viewport->free(p_rid)) return;
    if (VSG::scene->free(p_rid)) return;
    VSG::scene_render->free(p_rid);
}

void VisualServerRaster::request_frame_drawn_callback(Object* p_where, const StringName& p_method,
                                                      const Variant& p_userdata) {
    ERR_FAIL_NULL(p_where);
    FrameDrawnCallbacks fdc;
    fdc.object_id = p_where->get_instance_id();
    fdc.method = p_method;
    fdc.param = p_userdata;
    frame_drawn_callbacks.push_back(fdc);
}

void VisualServerRaster::_draw_margins() {
    VSG::canvas_render->draw_window_margins(black_bar_margins, black_bar_images);
}

void VisualServerRaster::draw(bool p_swap_buffers, double p_frame_step) {
    VisualServer::get_singleton()->emit_signal("frame_pre_draw");
    changes[0] = 0;
    changes[1] = 0;
    if (VSG::rasterizer) {
        VSG::rasterizer->begin_frame(p_frame_step);
        VSG::scene->update_dirty_instances();
        VSG::viewport->draw_viewports();
        VSG::scene->render_probes();
        _draw_margins();
        VSG::rasterizer->end_frame(p_swap_buffers);
    }
    while (frame_drawn_callbacks.front()) {
        FrameDrawnCallbacks& fdc = frame_drawn_callbacks.front()->get();
        Object* obj = ObjectDB::get_instance(fdc.object_id);
        if (obj) {
            Variant::CallError ce;
            const Variant* v = &fdc.param;
            obj->call(fdc.method, &v, 1, ce);
            if (ce.error != Variant::CallError::CALL_OK) {
                String err = Variant::get_call_error_text(obj, fdc.method, &v, 1, ce);
                ERR_PRINT("Error calling frame drawn function: " + err);
            }
        }
        frame_drawn_callbacks.pop_front();
    }
    VisualServer::get_singleton()->emit_signal("frame_post_draw");
}

bool VisualServerRaster::has_changed(ChangedPriority p_priority) const {
    switch (p_priority) {
        case CHANGED_PRIORITY_LOW:
            return changes[0] > 0;
        case CHANGED_PRIORITY_HIGH:
            return changes[1] > 0;
        default:
            return changes[0] > 0 || changes[1] > 0;
    }
}

void VisualServerRaster::init() {
    ERR_FAIL_COND_MSG(!VSG::rasterizer, "No renderer was selected for the rendering server.");
    VSG::rasterizer->initialize();
}

void VisualServerRaster::finish() {
    if (VSG::rasterizer) VSG::rasterizer->finalize();
}

String VisualServerRaster::get_video_adapter_name() const {
    return VSG::storage ? VSG::storage->get_video_adapter_name() : String();
}

String VisualServerRaster::get_video_adapter_vendor() const {
    return VSG::storage ? VSG::storage->get_video_adapter_vendor() : String();
}

void VisualServerRaster::set_default_clear_color(const Color& p_color) {
    VSG::viewport->set_default_clear_color(p_color);
}

void VisualServerRaster::set_boot_image(const Ref<Image>& p_image, const Color& p_color, bool p_scale,
                                        bool p_use_filter) {
    changes[1]++;
    if (VSG::rasterizer) VSG::rasterizer->set_boot_image(p_image, p_color, p_scale, p_use_filter);
}

void VisualServerRaster::call_set_use_vsync(bool p_enable) {
    OS::get_singleton()->_set_use_vsync(p_enable);
}

void VisualServerRaster::black_bars_set_margins(int p_left, int p_top, int p_right, int p_bottom) {
    black_bar_margins[0] = p_left;
    black_bar_margins[1] = p_top;
    black_bar_margins[2] = p_right;
    black_bar_margins[3] = p_bottom;
}

void VisualServerRaster::black_bars_set_images(RID p_left, RID p_top, RID p_right, RID p_bottom) {
    black_bar_images[0] = p_left;
    black_bar_images[1] = p_top;
    black_bar_images[2] = p_right;
    black_bar_images[3] = p_bottom;
}

void VisualServerRaster::set_shader_time_scale(float p_scale) {
    ERR_FAIL_NULL(VSG::rasterizer);
    VSG::rasterizer->set_shader_time_scale(p_scale);
}

bool VisualServerRaster::has_feature(Features p_feature) const {
    (void)p_feature;
    return false;
}

bool VisualServerRaster::has_os_feature(const String& p_feature) const {
    ERR_FAIL_NULL_V(VSG::storage, false);
    return VSG::storage->has_os_feature(p_feature);
}

void VisualServerRaster::set_debug_generate_wireframes(bool p_generate) {
    ERR_FAIL_NULL(VSG::storage);
    VSG::storage->set_debug_generate_wireframes(p_generate);
}

bool VisualServerRaster::is_low_end() const {
    ERR_FAIL_NULL_V(VSG::rasterizer, false);
    return VSG::rasterizer->is_low_end();
}

uint64_t VisualServerRaster::get_render_info(RenderInfo p_info) {
    ERR_FAIL_NULL_V(VSG::storage, 0);
    return VSG::storage->get_render_info(p_info);
}

void VisualServerRaster::tick() {
    VSG::scene->tick();
}

void VisualServerRaster::pre_draw(bool p_will_draw) {
    VSG::scene->pre_draw(p_will_draw);
}

void VisualServerRaster::callbacks_register(VisualServerCallbacks* p_callbacks) {
    changes[1]++;
    VSG::scene->callbacks_register(p_callbacks);
}
