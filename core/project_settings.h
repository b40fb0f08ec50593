#pragma once

// The project settings as the core foundation needs them: the project's
// resource directory, the custom feature tags, and named settings read and
// written through the object property interface ("locale/test", ...) with
// their defaults. Loading and saving project files, overrides and the
// editor's view build on this class.

#include "core/map.h"
#include "core/object.h"
#include "core/os/mutex.h"
#include "core/ustring.h"
#include "core/vector.h"

class ProjectSettings : public Object {
    ORVCLASS(ProjectSettings, Object);

    inline static ProjectSettings* singleton = nullptr;

public:
    // Settings defined by the engine come first in the saved order.
    static constexpr int NO_BUILTIN_ORDER_BASE = 1 << 16;

private:
    struct VariantContainer {
        int order = 0;
        Variant variant;
        Variant initial;
        bool has_initial = false;
        bool restart_if_changed = false;
        bool ignore_value_in_docs = false;
    };

    mutable Mutex lock;
    Map<StringName, VariantContainer> props;
    int last_order = NO_BUILTIN_ORDER_BASE;
    int last_builtin_order = 0;

protected:
    String resource_path;
    Vector<String> custom_features;

    bool _set(const StringName& p_name, const Variant& p_value);
    bool _get(const StringName& p_name, Variant& r_ret) const;

public:
    static ProjectSettings* get_singleton() { return singleton; }

    String get_resource_path() const { return resource_path; }
    void set_resource_path(const String& p_path) { resource_path = p_path; }

    bool has_custom_feature(const String& p_feature) const { return custom_features.find(p_feature) >= 0; }
    void set_custom_features(const Vector<String>& p_features) { custom_features = p_features; }

    bool has_setting(const String& p_var) const;
    // Setting Nil removes the setting.
    void set_setting(const String& p_setting, const Variant& p_value);
    Variant get_setting(const String& p_setting) const;
    void clear(const String& p_name);

    void set_initial_value(const String& p_name, const Variant& p_value);
    void set_restart_if_changed(const String& p_name, bool p_restart);
    void set_ignore_value_in_docs(const String& p_name, bool p_ignore);
    bool get_ignore_value_in_docs(const String& p_name) const;
    // Moves an engine-defined setting into the engine's own order.
    void set_builtin_order(const String& p_name);
    int get_order(const String& p_name) const;

    // Mounts a resource pack through the packed-file table; once one is
    // mounted, "res://" directories are listed from the packs.
    bool _load_resource_pack(const String& p_pack, bool p_replace_files = true, int p_offset = 0);

    ProjectSettings();
    ~ProjectSettings() override;
    ProjectSettings(const ProjectSettings&) = delete;
    ProjectSettings& operator=(const ProjectSettings&) = delete;
};

// Defines a setting with its default when the project lacks it and gives
// its current value; without project settings, the default.
Variant _GLOBAL_DEF(const String& p_var, const Variant& p_default, bool p_restart_if_changed = false,
                    bool p_ignore_value_in_docs = false);

#define GLOBAL_DEF(m_var, m_value) _GLOBAL_DEF(m_var, m_value)
