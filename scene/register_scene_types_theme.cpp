// The theme and font every GUI control falls back to, chosen once per run
// from the project's gui/theme settings. The settings are declared and the
// custom font and theme are loaded and checked here; the default theme is
// built and the loaded ones installed through Theme once that class exists.

#include "core/error_macros.h"
#include "core/io/resource_loader.h"
#include "core/project_settings.h"
#include "scene/register_scene_types.h"

namespace {

Variant theme_setting(const char* p_name, const Variant& p_default, bool p_restart, Variant::Type p_type,
                     PropertyHint p_hint, const char* p_filter) {
    const Variant value = _GLOBAL_DEF(p_name, p_default, p_restart);
    ProjectSettings::get_singleton()->set_custom_property_info(
        p_name,
        PropertyInfo(p_type, p_name, p_hint, p_filter, PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_RESTART_IF_CHANGED));
    return value;
}

// The resource at the path when it is of the class; null (nothing said
// here: the loader reports its own failures) otherwise.
RES theme_load(const String& p_path, const char* p_class) {
    RES res = ResourceLoader::load(p_path);
    if (res.is_valid() && !res->is_class(p_class)) res.unref();
    return res;
}

} // namespace

void initialize_theme() {
    // The default theme's scale and font variant, once Theme builds it.
    theme_setting("gui/theme/use_hidpi", false, false, Variant::BOOL, PROPERTY_HINT_NONE, "");
    const String theme_path = theme_setting("gui/theme/custom", String(), true, Variant::STRING, PROPERTY_HINT_FILE,
                                            "*.tres,*.res,*.theme");
    const String font_path = theme_setting("gui/theme/custom_font", String(), true, Variant::STRING,
                                           PROPERTY_HINT_FILE, "*.tres,*.res,*.font");

    RES font;
    if (!font_path.empty()) {
        font = theme_load(font_path, "Font");
        if (font.is_null()) ERR_PRINT("Error loading custom font '" + font_path + "'");
    }
    if (!theme_path.empty()) {
        RES theme = theme_load(theme_path, "Theme");
        if (theme.is_null()) ERR_PRINT("Error loading custom theme '" + theme_path + "'");
    }
}
