#include "core/io/image_loader.h"

#include "core/error_macros.h"

bool ImageFormatLoader::recognize(const String& p_extension) const {
    List<String> extensions;
    get_recognized_extensions(&extensions);
    for (const List<String>::Element* e = extensions.front(); e; e = e->next()) {
        if (e->get().nocasecmp_to(p_extension) == 0) return true;
    }
    return false;
}

Vector<ImageFormatLoader*>& ImageLoader::loaders() {
    static Vector<ImageFormatLoader*> list;
    return list;
}

void ImageLoader::add_image_format_loader(ImageFormatLoader* p_loader) { loaders().push_back(p_loader); }

void ImageLoader::remove_image_format_loader(ImageFormatLoader* p_loader) { loaders().erase(p_loader); }

const Vector<ImageFormatLoader*>& ImageLoader::get_image_format_loaders() { return loaders(); }

void ImageLoader::get_recognized_extensions(List<String>* p_extensions) {
    const Vector<ImageFormatLoader*>& list = loaders();
    for (int i = 0; i < list.size(); i++) list[i]->get_recognized_extensions(p_extensions);
}

ImageFormatLoader* ImageLoader::recognize(const String& p_extension) {
    const Vector<ImageFormatLoader*>& list = loaders();
    for (int i = 0; i < list.size(); i++) {
        if (list[i]->recognize(p_extension)) return list[i];
    }
    return nullptr;
}

Error ImageLoader::load_image(const String& p_file, Ref<Image> p_image, FileAccess* p_custom, bool p_force_linear,
                              float p_scale) {
    ERR_FAIL_COND_V_MSG(p_image.is_null(), ERR_INVALID_PARAMETER, "It's not a reference to a valid Image object.");

    FileAccess* f = p_custom;
    if (!f) {
        Error err;
        f = FileAccess::open(p_file, FileAccess::READ, &err);
        ERR_FAIL_COND_V_MSG(!f, err, "Error opening file '" + p_file + "'.");
    }

    const String extension = p_file.get_extension();
    Error result = ERR_FILE_UNRECOGNIZED;
    const Vector<ImageFormatLoader*>& list = loaders();
    for (int i = 0; i < list.size(); i++) {
        if (!list[i]->recognize(extension)) continue;
        Error err = list[i]->load_image(p_image, f, p_force_linear, p_scale);
        if (err == OK) {
            result = OK;
            break;
        }
        ERR_PRINT("Error loading image: " + p_file);
        if (err != ERR_FILE_UNRECOGNIZED) {
            result = err;
            break;
        }
    }

    if (!p_custom) memdelete(f);
    return result;
}

void ImageLoader::cleanup() {
    Vector<ImageFormatLoader*>& list = loaders();
    while (list.size()) list.remove(0);
}

RES ResourceFormatLoaderImage::load(const String& p_path, const String&, Error* r_error) {
    if (r_error) *r_error = ERR_CANT_OPEN;
    FileAccess* f = FileAccess::open(p_path, FileAccess::READ);
    if (!f) return RES();

    uint8_t header[4] = {0, 0, 0, 0};
    f->get_buffer(header, 4);
    const bool unrecognized = header[0] != 'O' || header[1] != 'V' || header[2] != 'I' || header[3] != 'M';
    if (unrecognized) {
        memdelete(f);
        if (r_error) *r_error = ERR_FILE_UNRECOGNIZED;
        ERR_FAIL_V_MSG(RES(), "Not an image resource file: '" + p_path + "'.");
    }

    const String extension = f->get_pascal_string();
    ImageFormatLoader* loader = ImageLoader::recognize(extension);
    if (!loader) {
        memdelete(f);
        if (r_error) *r_error = ERR_FILE_UNRECOGNIZED;
        ERR_FAIL_V_MSG(RES(), "No image loader for format '" + extension + "' in '" + p_path + "'.");
    }

    Ref<Image> image;
    image.instance();
    const Error err = loader->load_image(image, f, false, 1.0f);
    memdelete(f);
    if (err != OK) {
        if (r_error) *r_error = err;
        return RES();
    }
    if (r_error) *r_error = OK;
    return image;
}

void ResourceFormatLoaderImage::get_recognized_extensions(List<String>* p_extensions) const {
    p_extensions->push_back("image");
}

bool ResourceFormatLoaderImage::handles_type(const String& p_type) const { return p_type == "Image"; }

String ResourceFormatLoaderImage::get_resource_type(const String& p_path) const {
    return p_path.get_extension().to_lower() == "image" ? "Image" : String();
}
