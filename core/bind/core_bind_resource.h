#pragma once

// The resource loader and saver as scripts see them ("ResourceLoader",
// "ResourceSaver"): loads at once or in stages, cache and file queries,
// dependencies, and saving with the saver flags.

#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/object.h"
#include "core/pool_vector.h"
#include "core/type_info.h"

class _ResourceLoader : public Object {
    ORVCLASS(_ResourceLoader, Object);

    inline static _ResourceLoader* singleton = nullptr;

protected:
    static void _bind_methods();

public:
    static _ResourceLoader* get_singleton() { return singleton; }

    Ref<ResourceInteractiveLoader> load_interactive(const String& p_path, const String& p_type_hint = "");
    RES load(const String& p_path, const String& p_type_hint = "", bool p_no_cache = false);
    PoolVector<String> get_recognized_extensions_for_type(const String& p_type);
    void set_abort_on_missing_resources(bool p_abort);
    PoolStringArray get_dependencies(const String& p_path);
    // The cache only: nothing is loaded, the files are not asked.
    bool has_cached(const String& p_path);
    bool exists(const String& p_path, const String& p_type_hint = "");
    bool has(const String& p_path);

    _ResourceLoader();
    ~_ResourceLoader() override;
};

class _ResourceSaver : public Object {
    ORVCLASS(_ResourceSaver, Object);

    inline static _ResourceSaver* singleton = nullptr;

protected:
    static void _bind_methods();

public:
    enum SaverFlags {
        FLAG_RELATIVE_PATHS = 1,
        FLAG_BUNDLE_RESOURCES = 2,
        FLAG_CHANGE_PATH = 4,
        FLAG_OMIT_EDITOR_PROPERTIES = 8,
        FLAG_SAVE_BIG_ENDIAN = 16,
        FLAG_COMPRESS = 32,
        FLAG_REPLACE_SUBRESOURCE_PATHS = 64,
    };

    static _ResourceSaver* get_singleton() { return singleton; }

    Error save(const String& p_path, const RES& p_resource, SaverFlags p_flags);
    PoolVector<String> get_recognized_extensions(const RES& p_resource);

    _ResourceSaver();
    ~_ResourceSaver() override;
};

VARIANT_ENUM_CAST(_ResourceSaver::SaverFlags)
