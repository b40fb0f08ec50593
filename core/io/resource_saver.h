#pragma once

// Writing a Resource to a path. ResourceSaver keeps an ordered registry of
// format savers and saves through the first one that both recognizes the
// resource and lists the path's extension. A script attached to a saver
// answers save, recognize and get_recognized_extensions when it defines a
// method of that name.

#include "core/reference.h"
#include "core/resource.h"

class ResourceFormatSaver : public Reference {
    ORVCLASS(ResourceFormatSaver, Reference)

protected:
    static void _bind_methods();

public:
    virtual Error save(const String& p_path, const RES& p_resource, uint32_t p_flags = 0);
    virtual bool recognize(const RES& p_resource) const;
    virtual void get_recognized_extensions(const RES& p_resource, List<String>* p_extensions) const;
};

typedef void (*ResourceSavedCallback)(Ref<Resource> p_resource, const String& p_path);

class ResourceSaver {
public:
    static constexpr int MAX_SAVERS = 64;

    // Passed on to the format saver unchanged; save itself reads only FLAG_CHANGE_PATH.
    enum SaverFlags {
        FLAG_RELATIVE_PATHS = 1,
        FLAG_BUNDLE_RESOURCES = 2,
        FLAG_CHANGE_PATH = 4,
        FLAG_OMIT_EDITOR_PROPERTIES = 8,
        FLAG_SAVE_BIG_ENDIAN = 16,
        FLAG_COMPRESS = 32,
        FLAG_REPLACE_SUBRESOURCE_PATHS = 64,
    };

private:
    static Ref<ResourceFormatSaver> saver[MAX_SAVERS];
    static int saver_count;
    static ResourceSavedCallback save_callback;

    static Ref<ResourceFormatSaver> _find_custom_resource_format_saver(const String& p_path);

public:
    // The first saver that recognizes the resource and lists the extension
    // (ignoring case) writes it; on its failure the next such saver is
    // tried. ERR_FILE_UNRECOGNIZED when none matched, else the last code.
    // With FLAG_CHANGE_PATH the saver sees the resource under the localized
    // target path, and the resource has its own path again afterwards,
    // whatever the outcome.
    static Error save(const String& p_path, const RES& p_resource, uint32_t p_flags = 0);
    static void get_recognized_extensions(const RES& p_resource, List<String>* p_extensions);
    static void add_resource_format_saver(Ref<ResourceFormatSaver> p_format_saver, bool p_at_front = false);
    static void remove_resource_format_saver(Ref<ResourceFormatSaver> p_format_saver);
    static int get_saver_count() { return saver_count; }

    // Called after each successful save to a "res://" path.
    static void set_save_callback(ResourceSavedCallback p_callback) { save_callback = p_callback; }

    // --- Savers defined by global script classes ---
    static bool add_custom_resource_format_saver(const String& p_script_path);
    static void remove_custom_resource_format_saver(const String& p_script_path);
    static void add_custom_savers();
    static void remove_custom_savers();
};
