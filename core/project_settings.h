#pragma once

// The one store of project settings. Keys are slash paths held as interned
// names ("display/window/size/width"); each setting keeps its value, its
// default, its place in the property list and two editor flags. A key with
// dots ("x/y.mobile") overrides its base key ("x/y") while one of its
// feature tags is active. The store finds and loads the project at start-up
// (a pack named on the command line, a pack at the executable, or a project
// directory), reads and writes the text ("project.orvik", "override.cfg")
// and binary ("project.binary") settings files, and maps "res://" and
// "user://" paths to the file system and back.

#include "core/class_db.h"
#include "core/hash_map.h"
#include "core/map.h"
#include "core/object.h"
#include "core/os/mutex.h"
#include "core/set.h"
#include "core/ustring.h"
#include "core/vector.h"

class ProjectSettings : public Object {
    ORVCLASS(ProjectSettings, Object);

    inline static ProjectSettings* singleton = nullptr;

public:
    // Settings defined by the engine take the orders below this one, in
    // definition order; every other setting takes the next one from here.
    static constexpr int NO_BUILTIN_ORDER_BASE = 1 << 16;
    // The text form's version; older files get their input actions converted.
    static constexpr int CONFIG_VERSION = 4;
    // What save_custom gives a key the store lacks: after every stored one.
    static constexpr int NO_ORDER_YET = 0xFFFFFFF;
    // The project data directory is this, with a leading dot when hidden.
    static constexpr const char* PROJECT_DATA_DIR_NAME_SUFFIX = "import";

    struct VariantContainer {
        int order = 0;
        Variant value;
        Variant initial_value;
        bool hide_from_editor = false;
        bool restart_if_changed = false;
    };

    // One entry of the sorted property list (and of the save order).
    struct _VCSort {
        String name;
        Variant::Type type = Variant::NIL;
        int order = 0;
        uint32_t flags = 0;
        bool operator<(const _VCSort& p_other) const {
            return order == p_other.order ? name < p_other.name : order < p_other.order;
        }
    };

private:
    mutable Mutex lock;
    int change_countdown = 2;
    int next_order = NO_BUILTIN_ORDER_BASE;
    int next_builtin_order = 0;
    // Reads find a setting by the interned name's own hash, with no text
    // compared, in chains kept to one element on average.
    template <class V>
    using NameMap = HashMap<StringName, V, StringName::Hasher, HashMapComparatorDefault<StringName>, 3, 1>;

    NameMap<VariantContainer> props;
    String resource_path;
    Map<StringName, PropertyInfo> custom_property_info;
    bool disable_feature_overrides = false;
    bool using_datapack = false;
    Set<String> custom_features;
    NameMap<StringName> feature_overrides;
    String project_data_dir_name;

    bool _feature_tag_active(const String& p_tag) const;
    void _define_defaults();
    void _define_input_actions();

    // --- Files -----------------------------------------------------------------
    Error _load_settings_text_or_binary(const String& p_text_path, const String& p_bin_path);
    void _apply_override_file(const String& p_path);
    Error _save_settings_text(const String& p_path, const Map<String, List<String>>& p_sections,
                              const Map<String, Variant>& p_custom, const String& p_custom_features);
    Error _save_settings_binary(const String& p_path, const Map<String, List<String>>& p_sections,
                                const Map<String, Variant>& p_custom, const String& p_custom_features);
    Variant _value_to_save(const String& p_key, const Map<String, Variant>& p_custom) const;

    // --- Start-up ----------------------------------------------------------------
    Error _search_directories(const String& p_path, bool p_upwards);
    Error _load_from_mounted_pack(const String& p_override_dir);
    bool _mount_pack_at_executable(String& r_exec_dir);

protected:
    static void _bind_methods();

    bool _set(const StringName& p_name, const Variant& p_value);
    bool _get(const StringName& p_name, Variant& r_ret) const;
    void _get_property_list(List<PropertyInfo>* p_list) const;

    Error _setup(const String& p_path, const String& p_main_pack, bool p_upwards = false);
    void _add_property_info_bind(const Dictionary& p_info);
    Error _save_custom_bnd(const String& p_file);

public:
    static ProjectSettings* get_singleton() { return singleton; }

    // --- Settings ------------------------------------------------------------------
    bool has_setting(const String& p_var) const;
    void set_setting(const String& p_setting, const Variant& p_value);
    Variant get_setting(const String& p_setting) const;
    void clear(const String& p_name);

    void set_order(const String& p_name, int p_order);
    int get_order(const String& p_name) const;
    void set_builtin_order(const String& p_name);
    void set_initial_value(const String& p_name, const Variant& p_value);
    void set_restart_if_changed(const String& p_name, bool p_restart);
    void set_hide_from_editor(const String& p_name, bool p_hidden);
    void set_ignore_value_in_docs(const String& p_name, bool p_ignore);
    bool get_ignore_value_in_docs(const String& p_name) const;
    bool property_can_revert(const String& p_name);
    Variant property_get_revert(const String& p_name);

    void set_custom_property_info(const String& p_prop, const PropertyInfo& p_info);
    const Map<StringName, PropertyInfo>& get_custom_property_info() const { return custom_property_info; }

    void set_disable_feature_overrides(bool p_disable) { disable_feature_overrides = p_disable; }
    bool has_custom_feature(const String& p_feature) const { return custom_features.has(p_feature); }
    bool is_using_datapack() const { return using_datapack; }

    // Once per idle frame: tells listeners that settings changed.
    void update();

    Vector<String> get_optimizer_presets() const;

    // --- Project and paths --------------------------------------------------------
    Error setup(const String& p_path, const String& p_main_pack, bool p_upwards = false);
    // Mounts a resource pack through the packed-file table; once one is
    // mounted, "res://" directories are listed from the packs.
    bool _load_resource_pack(const String& p_pack, bool p_replace_files = true, int p_offset = 0);

    String get_resource_path() const { return resource_path; }
    // For start-up code and tests that place the project themselves.
    void set_resource_path(const String& p_path) { resource_path = p_path; }
    String get_project_data_dir_name() const { return project_data_dir_name; }
    String get_project_data_path() const { return "res://" + project_data_dir_name; }
    String localize_path(const String& p_path) const;
    String globalize_path(const String& p_path) const;

    // --- Settings files -----------------------------------------------------------------
    Error _load_settings_text(const String& p_path);
    Error _load_settings_binary(const String& p_path);
    void _convert_to_last_version(int p_from_version);
    Error save();
    Error save_custom(const String& p_path = "", const Map<String, Variant>& p_custom = Map<String, Variant>(),
                      const Vector<String>& p_custom_features = Vector<String>(),
                      bool p_merge_with_current = true);

    ProjectSettings();
    ~ProjectSettings() override;
    ProjectSettings(const ProjectSettings&) = delete;
    ProjectSettings& operator=(const ProjectSettings&) = delete;
};

// The class database makes no second store: while one exists, a creation by
// class name is reported and gives no object.
template <> Object* ClassDB::creator<ProjectSettings>();

// Defines a setting with its default when the project lacks it and gives
// its current value; without project settings, the default.
Variant _GLOBAL_DEF(const String& p_var, const Variant& p_default, bool p_restart_if_changed = false,
                    bool p_ignore_value_in_docs = false);
// The same for a setting that takes over the value of an older key.
Variant _GLOBAL_DEF_ALIAS(const String& p_var, const String& p_old_name, const Variant& p_default,
                          bool p_restart_if_changed = false);

#define GLOBAL_DEF(m_var, m_value) _GLOBAL_DEF(m_var, m_value)
