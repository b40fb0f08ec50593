#pragma once

// The binary resource format: one resource with the sub-resources it embeds
// in one file. A header, a table of interned strings, the table of external
// resources it refers to, the table of its embedded resources with the
// offset of each body, then the bodies (class name and stored properties).
// "RSRC" files are plain; "RSCC" files hold the same layout in a compressed
// container. Every table, count and length read from a file is checked
// against the file before it is used.

#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/os/file_access.h"
#include "core/set.h"

// Type codes of the format's own value encoding.
enum BinaryVariantCode : uint32_t {
    BINARY_VARIANT_NIL = 1,
    BINARY_VARIANT_BOOL = 2,
    BINARY_VARIANT_INT = 3,
    BINARY_VARIANT_REAL = 4,
    BINARY_VARIANT_STRING = 5,
    BINARY_VARIANT_VECTOR2 = 10,
    BINARY_VARIANT_RECT2 = 11,
    BINARY_VARIANT_VECTOR3 = 12,
    BINARY_VARIANT_PLANE = 13,
    BINARY_VARIANT_QUAT = 14,
    BINARY_VARIANT_AABB = 15,
    BINARY_VARIANT_MATRIX3 = 16,
    BINARY_VARIANT_TRANSFORM = 17,
    BINARY_VARIANT_MATRIX32 = 18,
    BINARY_VARIANT_COLOR = 20,
    BINARY_VARIANT_IMAGE = 21,
    BINARY_VARIANT_NODE_PATH = 22,
    BINARY_VARIANT_RID = 23,
    BINARY_VARIANT_OBJECT = 24,
    BINARY_VARIANT_DICTIONARY = 26,
    BINARY_VARIANT_ARRAY = 30,
    BINARY_VARIANT_RAW_ARRAY = 31,
    BINARY_VARIANT_INT_ARRAY = 32,
    BINARY_VARIANT_REAL_ARRAY = 33,
    BINARY_VARIANT_STRING_ARRAY = 34,
    BINARY_VARIANT_VECTOR3_ARRAY = 35,
    BINARY_VARIANT_COLOR_ARRAY = 36,
    BINARY_VARIANT_VECTOR2_ARRAY = 37,
    BINARY_VARIANT_INT64 = 40,
    BINARY_VARIANT_DOUBLE = 41,
};

enum BinaryObjectCode : uint32_t {
    BINARY_OBJECT_EMPTY = 0,
    BINARY_OBJECT_EXTERNAL_RESOURCE = 1,
    BINARY_OBJECT_INTERNAL_RESOURCE = 2,
    BINARY_OBJECT_EXTERNAL_RESOURCE_INDEX = 3,
};

// The versions this engine writes and the newest it reads.
constexpr uint32_t BINARY_FORMAT_VERSION = 3;
constexpr uint32_t BINARY_ENGINE_MAJOR = 3;
constexpr uint32_t BINARY_ENGINE_MINOR = 5;
// Containers nested deeper than this make the file corrupt: each level is one nested call.
constexpr int BINARY_MAX_VALUE_DEPTH = 1024;

class ResourceInteractiveLoaderBinary : public ResourceInteractiveLoader {
    ORVCLASS(ResourceInteractiveLoaderBinary, ResourceInteractiveLoader)
    friend class ResourceFormatLoaderBinary;

    struct ExtResource {
        String path;
        String type;
    };
    struct IntResource {
        String path;
        uint64_t offset = 0;
    };

    bool translation_remapped = false;
    String local_path;
    String res_path;
    String type;
    Ref<Resource> resource;
    uint32_t ver_format = 0;
    FileAccess* f = nullptr;
    uint64_t importmd_ofs = 0;
    Vector<char> str_buf;
    List<RES> resource_cache;
    Vector<StringName> string_map;
    Vector<ExtResource> external_resources;
    Vector<IntResource> internal_resources;
    Map<String, String> remaps;
    Error error = OK;
    int stage = 0;

    // The bytes still ahead of the read position.
    uint64_t _remaining() const;
    String get_unicode_string();
    // A string reference: a table index or an inline string; false when broken.
    bool _get_string_reference(String& r_string);
    Error parse_variant(Variant& r_v, int p_depth = 0);
    String _resolve(const String& p_path) const;
    void _close_file();
    Error _fail(Error p_error);

public:
    void set_local_path(const String& p_local_path) override { res_path = p_local_path; }
    Ref<Resource> get_resource() override { return resource; }
    Error poll() override;
    int get_stage() const override { return stage; }
    int get_stage_count() const override { return external_resources.size() + internal_resources.size(); }
    void set_translation_remapped(bool p_remapped) override { translation_remapped = p_remapped; }

    // The path used in messages and the one the resources are named under.
    void set_paths(const String& p_local_path) {
        local_path = p_local_path;
        res_path = p_local_path;
    }
    // Dependency paths to read in place of others.
    void set_remaps(const Map<String, String>& p_remaps) { remaps = p_remaps; }

    // Each takes over the file.
    void open(FileAccess* p_f);
    String recognize(FileAccess* p_f);
    void get_dependencies(FileAccess* p_f, List<String>* p_dependencies, bool p_add_types);

    ~ResourceInteractiveLoaderBinary() override;
};

class ResourceFormatLoaderBinary : public ResourceFormatLoader {
public:
    Ref<ResourceInteractiveLoader> load_interactive(const String& p_path, const String& p_original_path = "",
                                                    Error* r_error = nullptr) override;
    void get_recognized_extensions(List<String>* p_extensions) const override;
    void get_recognized_extensions_for_type(const String& p_type, List<String>* p_extensions) const override;
    bool handles_type(const String&) const override { return true; }
    String get_resource_type(const String& p_path) const override;
    void get_dependencies(const String& p_path, List<String>* p_dependencies, bool p_add_types = false) override;
    Error rename_dependencies(const String& p_path, const Map<String, String>& p_map) override;
};

class ResourceFormatSaverBinaryInstance {
    String local_path;
    String path;
    bool relative_paths = false;
    bool bundle_resources = false;
    bool skip_editor = false;
    bool big_endian = false;
    bool takeover_paths = false;
    FileAccess* f = nullptr;
    String magic;
    Set<RES> resource_set;
    // Resources being walked: a cycle among embedded resources ends here.
    Set<RES> walking;

    struct NonPersistentKey {
        RES base;
        StringName property;
        bool operator<(const NonPersistentKey& p_key) const {
            return base == p_key.base ? property < p_key.property : base < p_key.base;
        }
    };
    Map<NonPersistentKey, RES> non_persistent_map;
    Map<StringName, int> string_map;
    Vector<StringName> strings;
    Map<RES, int> external_resources;
    List<RES> saved_resources;

    struct Property {
        int name_idx = 0;
        Variant value;
        PropertyInfo pi;
    };
    struct ResourceData {
        String type;
        List<Property> properties;
    };

    void _find_resources(const Variant& p_variant, bool p_main = false, int p_depth = 0);
    int get_string_index(const String& p_string);

public:
    Error save(const String& p_path, const RES& p_resource, uint32_t p_flags = 0);
    static void save_unicode_string(FileAccess* p_f, const String& p_string, bool p_bit_on_len = false);
    static void write_variant(FileAccess* p_f, const Variant& p_property, Set<RES>& p_resource_set,
                              Map<RES, int>& p_external_resources, Map<StringName, int>& p_string_map,
                              const PropertyInfo& p_hint = PropertyInfo());
};

class ResourceFormatSaverBinary : public ResourceFormatSaver {
public:
    static ResourceFormatSaverBinary* singleton;
    Error save(const String& p_path, const RES& p_resource, uint32_t p_flags = 0) override;
    bool recognize(const RES&) const override { return true; }
    void get_recognized_extensions(const RES& p_resource, List<String>* p_extensions) const override;

    ResourceFormatSaverBinary() { singleton = this; }
    ~ResourceFormatSaverBinary() override {
        if (singleton == this) singleton = nullptr;
    }
};
