#include "scene/resources/texture_image.h"

#include "core/class_db.h"
#include "core/io/image_loader.h"
#include "core/io/resource_loader.h"
#include "servers/visual/visual_server.h"

// Without a rendering server (the class database probing defaults before
// start-up made one) the texture has no handle; its getters still answer.
ImageTexture::ImageTexture() {
    if (VisualServer* vs = VisualServer::get_singleton()) texture = vs->texture_create();
}

ImageTexture::~ImageTexture() {
    if (VisualServer* vs = VisualServer::get_singleton(); vs && texture.is_valid()) vs->free(texture);
}

void ImageTexture::create(int p_width, int p_height, Image::Format p_format, uint32_t p_flags) {
    flags = p_flags;
    VisualServer::get_singleton()->texture_allocate(texture, p_width, p_height, 0, p_format,
                                                    VisualServer::TEXTURE_TYPE_2D, p_flags);
    format = p_format;
    w = p_width;
    h = p_height;
    emit_changed();
}

void ImageTexture::create_from_image(const Ref<Image>& p_image, uint32_t p_flags) {
    ERR_FAIL_COND_MSG(p_image.is_null() || p_image->empty(), "Invalid image");
    flags = p_flags;
    w = p_image->get_width();
    h = p_image->get_height();
    format = p_image->get_format();
    VisualServer* vs = VisualServer::get_singleton();
    vs->texture_allocate(texture, w, h, 0, format, VisualServer::TEXTURE_TYPE_2D, p_flags);
    vs->texture_set_data(texture, p_image);
    emit_changed();
    alpha_cache.unref();
    image_stored = true;
}

void ImageTexture::set_data(const Ref<Image>& p_image) {
    ERR_FAIL_COND_MSG(p_image.is_null(), "Invalid image");
    VisualServer::get_singleton()->texture_set_data(texture, p_image);
    emit_changed();
    alpha_cache.unref();
    image_stored = true;
}

Ref<Image> ImageTexture::get_data() const {
    if (!image_stored) return Ref<Image>();
    return VisualServer::get_singleton()->texture_get_data(texture);
}

void ImageTexture::set_flags(uint32_t p_flags) {
    if (flags == p_flags) return;
    flags = p_flags;
    // Before any storage exists the flags wait for the next creation.
    if (w == 0 || h == 0) return;
    VisualServer::get_singleton()->texture_set_flags(texture, p_flags);
    emit_changed();
}

void ImageTexture::set_size_override(const Size2& p_size) {
    if (p_size.x != 0) w = int(p_size.x);
    if (p_size.y != 0) h = int(p_size.y);
    VisualServer::get_singleton()->texture_set_size_override(texture, w, h, 0);
}

bool ImageTexture::has_alpha() const {
    return format == Image::FORMAT_LA8 || format == Image::FORMAT_RGBA8;
}

bool ImageTexture::is_pixel_opaque(int p_x, int p_y) const {
    return texture_alpha_cache_opaque(alpha_cache, *this, w, h, p_x, p_y);
}

bool texture_alpha_cache_opaque(Ref<BitMap>& r_cache, const Texture& p_texture, int p_width, int p_height, int p_x,
                                int p_y) {
    if (r_cache.is_null()) {
        Ref<Image> img = p_texture.get_data();
        if (img.is_null()) return true;
        if (img->is_compressed()) {
            img = img->duplicate();
            img->decompress();
        }
        Ref<BitMap> cache;
        cache.instance();
        cache->create_from_image_alpha(img, 0.1f);
        r_cache = cache;
    }
    const int aw = int(r_cache->get_size().width());
    const int ah = int(r_cache->get_size().height());
    if (aw == 0 || ah == 0 || p_width == 0 || p_height == 0) return true;
    // 64-bit products: a coordinate far outside the texture times the
    // cached width passes 32 bits; the clamp below brings it back.
    int64_t x = int64_t(p_x) * aw / p_width;
    int64_t y = int64_t(p_y) * ah / p_height;
    x = CLAMP(x, int64_t(0), int64_t(aw - 1));
    y = CLAMP(y, int64_t(0), int64_t(ah - 1));
    return r_cache->get_bit(Point2(float(x), float(y)));
}

// An empty texture draws nothing; otherwise the base's drawing serves.
void ImageTexture::draw(RID p_canvas_item, const Point2& p_pos, const Color& p_modulate, bool p_transpose,
                   const Ref<Texture>& p_normal_map) const {
    if (w == 0 && h == 0) return;
    Texture::draw(p_canvas_item, p_pos, p_modulate, p_transpose, p_normal_map);
}

void ImageTexture::draw_rect(RID p_canvas_item, const Rect2& p_rect, bool p_tile, const Color& p_modulate,
                        bool p_transpose, const Ref<Texture>& p_normal_map) const {
    if (w == 0 && h == 0) return;
    Texture::draw_rect(p_canvas_item, p_rect, p_tile, p_modulate, p_transpose, p_normal_map);
}

void ImageTexture::draw_rect_region(RID p_canvas_item, const Rect2& p_rect, const Rect2& p_src_rect,
                               const Color& p_modulate, bool p_transpose, const Ref<Texture>& p_normal_map,
                               bool p_clip_uv) const {
    if (w == 0 && h == 0) return;
    Texture::draw_rect_region(p_canvas_item, p_rect, p_src_rect, p_modulate, p_transpose, p_normal_map, p_clip_uv);
}

Error ImageTexture::load(const String& p_path) {
    WARN_DEPRECATED;
    Ref<Image> img;
    img.instance();
    Error err = img->load(p_path);
    if (err == OK) create_from_image(img);
    return err;
}

void ImageTexture::reload_from_file() {
    const String path = ResourceLoader::path_remap(get_path());
    if (!path.is_resource_file()) return;
    const uint32_t reload_flags = get_flags();
    Ref<Image> img;
    img.instance();
    if (ImageLoader::load_image(path, img) == OK) {
        create_from_image(img, reload_flags);
    } else {
        Resource::reload_from_file();
        emit_changed();
    }
}

void ImageTexture::_reload_hook(const RID& p_hook) {
    (void)p_hook;
    const String path = get_path();
    if (!path.is_resource_file()) return;
    Ref<Image> img;
    img.instance();
    Error err = ImageLoader::load_image(path, img);
    ERR_FAIL_COND_MSG(err != OK, "Cannot load image from path '" + path + "'.");
    VisualServer::get_singleton()->texture_set_data(texture, img);
    emit_changed();
    alpha_cache.unref();
}

void ImageTexture::set_path(const String& p_path, bool p_take_over) {
    if (texture.is_valid()) VisualServer::get_singleton()->texture_set_path(texture, p_path);
    Resource::set_path(p_path, p_take_over);
}

void ImageTexture::_set_data(const Dictionary& p_data) {
    Dictionary data = p_data;
    Ref<Image> img = data["image"];
    ERR_FAIL_COND(!img.is_valid());
    const uint32_t data_flags = data["flags"];
    create_from_image(img, data_flags);
    set_storage(Storage(int(data["storage"])));
    set_lossy_storage_quality(data["lossy_quality"]);
    set_size_override(data["size"]);
}

bool ImageTexture::_set(const StringName& p_name, const Variant& p_value) {
    if (p_name == "image") {
        create_from_image(p_value, flags);
    } else if (p_name == "flags") {
        if (w == 0 || h == 0) {
            flags = p_value;
        } else {
            set_flags(p_value);
        }
    } else if (p_name == "size") {
        const Size2 size = p_value;
        w = int(size.x);
        h = int(size.y);
        VisualServer::get_singleton()->texture_set_size_override(texture, w, h, 0);
    } else if (p_name == "_data") {
        _set_data(p_value);
    } else {
        return false;
    }
    return true;
}

bool ImageTexture::_get(const StringName& p_name, Variant& r_ret) const {
    if (p_name == "image_data") {
        // Handled, and left as it is: the pixels travel as "image".
    } else if (p_name == "image") {
        r_ret = get_data();
    } else if (p_name == "flags") {
        r_ret = flags;
    } else if (p_name == "size") {
        r_ret = Size2(float(w), float(h));
    } else {
        return false;
    }
    return true;
}

void ImageTexture::_get_property_list(List<PropertyInfo>* p_list) const {
    p_list->push_back(PropertyInfo(Variant::INT, "flags", PROPERTY_HINT_FLAGS,
                                   "Mipmaps,Repeat,Filter,Anisotropic,sRGB,Mirrored Repeat"));
    // The non-persistent bit keeps the image inside its owner's file.
    p_list->push_back(PropertyInfo(Variant::OBJECT, "image", PROPERTY_HINT_RESOURCE_TYPE, "Image",
                                   PROPERTY_USAGE_DEFAULT | (1 << 24)));
    p_list->push_back(PropertyInfo(Variant::VECTOR2, "size", PROPERTY_HINT_NONE, ""));
}

void ImageTexture::_bind_methods() {
    ClassDB::bind_method("create", &ImageTexture::create, FLAGS_DEFAULT);
    ClassDB::bind_method("create_from_image", &ImageTexture::create_from_image, FLAGS_DEFAULT);
    ClassDB::bind_method("get_format", &ImageTexture::get_format);
    ClassDB::bind_method("load", &ImageTexture::load);
    ClassDB::bind_method("set_data", &ImageTexture::set_data);
    ClassDB::bind_method("set_storage", &ImageTexture::set_storage);
    ClassDB::bind_method("get_storage", &ImageTexture::get_storage);
    ClassDB::bind_method("set_lossy_storage_quality", &ImageTexture::set_lossy_storage_quality);
    ClassDB::bind_method("get_lossy_storage_quality", &ImageTexture::get_lossy_storage_quality);
    ClassDB::bind_method("set_size_override", &ImageTexture::set_size_override);
    ClassDB::bind_method("_reload_hook", &ImageTexture::_reload_hook);

    ClassDB::add_property(get_class_static(),
                          PropertyInfo(Variant::INT, "storage", PROPERTY_HINT_ENUM,
                                       "Uncompressed,Compress Lossy,Compress Lossless"),
                          "set_storage", "get_storage");
    ClassDB::add_property(get_class_static(),
                          PropertyInfo(Variant::REAL, "lossy_quality", PROPERTY_HINT_RANGE, "0.0,1.0,0.01"),
                          "set_lossy_storage_quality", "get_lossy_storage_quality");

    BIND_CONSTANT(STORAGE_RAW);
    BIND_CONSTANT(STORAGE_COMPRESS_LOSSY);
    BIND_CONSTANT(STORAGE_COMPRESS_LOSSLESS);
}
