#pragma once

// The project settings the GL 3.3 renderer reads: the setting's value, or
// the default when there are no project settings or the project lacks it.

#include "core/project_settings.h"
#include "core/variant.h"

inline Variant gles3_setting(const String& p_name, const Variant& p_default) {
    ProjectSettings* settings = ProjectSettings::get_singleton();
    if (!settings || !settings->has_setting(p_name)) return p_default;
    return settings->get_setting(p_name);
}
