#pragma once

// The registry of image file decoders. ImageLoader keeps them in
// registration order and lets the ones that claim a file's extension fill
// an Image; ResourceFormatLoaderImage loads ".image" files (a short header
// naming the format, then an image file of that format) as Image resources.

#include "core/image.h"
#include "core/io/resource_loader.h"
#include "core/list.h"
#include "core/os/file_access.h"
#include "core/vector.h"

// The base of image file decoders. Not an object: the registry does not
// own its decoders, their registering owner deletes them.
class ImageFormatLoader {
public:
    // Decodes the file from its current position; ERR_FILE_UNRECOGNIZED
    // when the data is not of this format.
    virtual Error load_image(Ref<Image> p_image, FileAccess* p_fileaccess, bool p_force_linear, float p_scale) = 0;
    virtual void get_recognized_extensions(List<String>* p_extensions) const = 0;
    // Whether one of the extensions equals this one, ignoring case.
    bool recognize(const String& p_extension) const;
    virtual ~ImageFormatLoader() = default;
};

class ImageLoader {
    static Vector<ImageFormatLoader*>& loaders();

public:
    static void add_image_format_loader(ImageFormatLoader* p_loader);
    static void remove_image_format_loader(ImageFormatLoader* p_loader);
    static const Vector<ImageFormatLoader*>& get_image_format_loaders();
    static void get_recognized_extensions(List<String>* p_extensions);
    static ImageFormatLoader* recognize(const String& p_extension);
    // Opens the path unless a file is given (a file it opened it closes);
    // asks each decoder of the extension in turn.
    static Error load_image(const String& p_file, Ref<Image> p_image, FileAccess* p_custom = nullptr,
                            bool p_force_linear = false, float p_scale = 1.0f);
    // Empties the list without deleting the decoders.
    static void cleanup();
};

class ResourceFormatLoaderImage : public ResourceFormatLoader {
    ORVCLASS(ResourceFormatLoaderImage, ResourceFormatLoader)

public:
    RES load(const String& p_path, const String& p_original_path = "", Error* r_error = nullptr) override;
    void get_recognized_extensions(List<String>* p_extensions) const override;
    bool handles_type(const String& p_type) const override;
    String get_resource_type(const String& p_path) const override;
};
