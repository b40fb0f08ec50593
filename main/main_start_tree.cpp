// Preparing a scene tree main loop at start: the settings it reads, the
// window title and minimum size, and the main scene's path.

#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/os/main_loop.h"
#include "core/project_settings.h"
#include "core/translation.h"
#include "main/main_start_args.h"

bool main_start_scene_tree(MainLoop* p_tree, const MainStartArgs& p_args) {
    (void)p_tree;
    ResourceLoader::add_custom_loaders();
    ResourceSaver::add_custom_savers();

    GLOBAL_DEF("display/window/stretch/mode", "disabled");
    GLOBAL_DEF("display/window/stretch/aspect", "ignore");
    GLOBAL_DEF("display/window/stretch/shrink", 1.0);
    GLOBAL_DEF("application/config/auto_accept_quit", true);
    GLOBAL_DEF("application/config/quit_on_go_back", true);

    OS* os = OS::get_singleton();
    const String name = ProjectSettings::get_singleton()->get_setting("application/config/name");
    os->set_window_title(TranslationServer::get_singleton()->translate(name));
    os->set_min_window_size(Size2(64, 64));

    GLOBAL_DEF("gui/common/snap_controls_to_pixels", true);
    GLOBAL_DEF("rendering/quality/dynamic_fonts/use_oversampling", true);
    if (!p_args.scene.empty()) {
        main_start_localize_scene_path(p_args.scene);
        os->set_context(2);
    }
    GLOBAL_DEF("network/ssl/certificates", "");
    GLOBAL_DEF("application/config/icon", String());
    return true;
}
