#include "scene/resources/texture_stream.h"

#include "core/class_db.h"
#include "scene/resources/texture_image.h"
#include "servers/visual/visual_server.h"

StreamTexture::TextureFormatRequestCallback StreamTexture::request_3d_callback = nullptr;
StreamTexture::TextureFormatRequestCallback StreamTexture::request_srgb_callback = nullptr;
StreamTexture::TextureFormatRequestCallback StreamTexture::request_normal_callback = nullptr;

// Without a rendering server (the class database probing defaults before
// start-up made one) the texture has no handle.
StreamTexture::StreamTexture() {
    if (VisualServer* vs = VisualServer::get_singleton()) texture = vs->texture_create();
}

StreamTexture::~StreamTexture() {
    if (VisualServer* vs = VisualServer::get_singleton(); vs && texture.is_valid()) vs->free(texture);
}

Error StreamTexture::load(const String& p_path) {
    int lw = 0, lh = 0, lwc = 0, lhc = 0;
    uint32_t lflags = 0;
    Ref<Image> image;
    image.instance();
    Error err = _load_data(p_path, lw, lh, lwc, lhc, lflags, image);
    if (err != OK) return err;

    VisualServer* vs = VisualServer::get_singleton();
    if (get_path().empty()) vs->texture_set_path(texture, p_path);
    vs->texture_allocate(texture, image->get_width(), image->get_height(), 0, image->get_format(),
                         VisualServer::TEXTURE_TYPE_2D, lflags);
    vs->texture_set_data(texture, image);
    if (lwc || lhc) vs->texture_set_size_override(texture, lwc, lhc, 0);

    w = lwc ? lwc : lw;
    h = lhc ? lhc : lh;
    flags = lflags;
    path_to_file = p_path;
    format = image->get_format();
    emit_changed();
    return OK;
}

void StreamTexture::reload_from_file() {
    String path = get_path();
    if (!path.is_resource_file()) return;
    path = ResourceLoader::import_remap(ResourceLoader::path_remap(path));
    if (!path.is_resource_file()) return;
    load(path);
}

void StreamTexture::set_path(const String& p_path, bool p_take_over) {
    if (texture.is_valid()) VisualServer::get_singleton()->texture_set_path(texture, p_path);
    Resource::set_path(p_path, p_take_over);
}

void StreamTexture::set_flags(uint32_t p_flags) {
    flags = p_flags;
    VisualServer::get_singleton()->texture_set_flags(texture, flags);
    emit_changed();
}

Ref<Image> StreamTexture::get_data() const {
    return VisualServer::get_singleton()->texture_get_data(texture);
}

bool StreamTexture::is_pixel_opaque(int p_x, int p_y) const {
    return texture_alpha_cache_opaque(alpha_cache, *this, w, h, p_x, p_y);
}

// An empty texture draws nothing; otherwise the base's drawing serves.
void StreamTexture::draw(RID p_canvas_item, const Point2& p_pos, const Color& p_modulate, bool p_transpose,
                    const Ref<Texture>& p_normal_map) const {
    if (w == 0 && h == 0) return;
    Texture::draw(p_canvas_item, p_pos, p_modulate, p_transpose, p_normal_map);
}

void StreamTexture::draw_rect(RID p_canvas_item, const Rect2& p_rect, bool p_tile, const Color& p_modulate,
                         bool p_transpose, const Ref<Texture>& p_normal_map) const {
    if (w == 0 && h == 0) return;
    Texture::draw_rect(p_canvas_item, p_rect, p_tile, p_modulate, p_transpose, p_normal_map);
}

void StreamTexture::draw_rect_region(RID p_canvas_item, const Rect2& p_rect, const Rect2& p_src_rect,
                                const Color& p_modulate, bool p_transpose, const Ref<Texture>& p_normal_map,
                                bool p_clip_uv) const {
    if (w == 0 && h == 0) return;
    Texture::draw_rect_region(p_canvas_item, p_rect, p_src_rect, p_modulate, p_transpose, p_normal_map, p_clip_uv);
}

void StreamTexture::_requested_3d(void* p_ud) {
    StreamTexture* st = static_cast<StreamTexture*>(p_ud);
    Ref<StreamTexture> stex(st);
    ERR_FAIL_COND(!request_3d_callback);
    request_3d_callback(stex);
}

void StreamTexture::_requested_srgb(void* p_ud) {
    StreamTexture* st = static_cast<StreamTexture*>(p_ud);
    Ref<StreamTexture> stex(st);
    ERR_FAIL_COND(!request_srgb_callback);
    request_srgb_callback(stex);
}

void StreamTexture::_requested_normal(void* p_ud) {
    StreamTexture* st = static_cast<StreamTexture*>(p_ud);
    Ref<StreamTexture> stex(st);
    ERR_FAIL_COND(!request_normal_callback);
    request_normal_callback(stex);
}

void StreamTexture::_validate_property(PropertyInfo& r_property) const {
    if (r_property.name == "flags") r_property.usage = PROPERTY_USAGE_NOEDITOR;
}

void StreamTexture::_bind_methods() {
    ClassDB::bind_method("load", &StreamTexture::load);
    ClassDB::bind_method("get_load_path", &StreamTexture::get_load_path);
    ClassDB::add_property(get_class_static(), PropertyInfo(Variant::STRING, "load_path", PROPERTY_HINT_FILE, "*.stex"),
                          "load", "get_load_path");
}

RES ResourceFormatLoaderStreamTexture::load(const String& p_path, const String& p_original_path, Error* r_error) {
    (void)p_original_path;
    Ref<StreamTexture> st;
    st.instance();
    Error err = st->load(p_path);
    if (r_error) *r_error = err;
    if (err != OK) return RES();
    return st;
}

void ResourceFormatLoaderStreamTexture::get_recognized_extensions(List<String>* p_extensions) const {
    p_extensions->push_back("stex");
}

bool ResourceFormatLoaderStreamTexture::handles_type(const String& p_type) const {
    return p_type == "StreamTexture";
}

String ResourceFormatLoaderStreamTexture::get_resource_type(const String& p_path) const {
    if (p_path.get_extension().to_lower() == "stex") return "StreamTexture";
    return "";
}
