#pragma once

// The project settings as the core foundation needs them: the project's
// resource directory and the custom feature tags. The settings registry
// itself (loading, defaults, overrides) builds on this class.

#include "core/ustring.h"
#include "core/vector.h"

class ProjectSettings {
    inline static ProjectSettings* singleton = nullptr;

protected:
    String resource_path;
    Vector<String> custom_features;

public:
    static ProjectSettings* get_singleton() { return singleton; }

    String get_resource_path() const { return resource_path; }
    void set_resource_path(const String& p_path) { resource_path = p_path; }

    bool has_custom_feature(const String& p_feature) const { return custom_features.find(p_feature) >= 0; }
    void set_custom_features(const Vector<String>& p_features) { custom_features = p_features; }

    ProjectSettings() {
        if (!singleton) singleton = this;
    }
    virtual ~ProjectSettings() {
        if (singleton == this) singleton = nullptr;
    }
    ProjectSettings(const ProjectSettings&) = delete;
    ProjectSettings& operator=(const ProjectSettings&) = delete;
};
