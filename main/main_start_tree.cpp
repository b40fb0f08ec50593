// Preparing a scene tree main loop at start: the stretch, quit and font
// settings handed to the tree, the window title and minimum size, and the
// main scene loaded as the tree's current scene.

#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/os/main_loop.h"
#include "core/project_settings.h"
#include "core/translation.h"
#include "main/main_start_args.h"
#include "scene/main/scene_tree.h"
#include "scene/resources/packed_scene.h"

namespace {

SceneTree::StretchMode main_start_stretch_mode(const String& p_mode) {
    if (p_mode == "2d") return SceneTree::STRETCH_MODE_2D;
    if (p_mode == "viewport") return SceneTree::STRETCH_MODE_VIEWPORT;
    return SceneTree::STRETCH_MODE_DISABLED;
}

SceneTree::StretchAspect main_start_stretch_aspect(const String& p_aspect) {
    if (p_aspect == "keep") return SceneTree::STRETCH_ASPECT_KEEP;
    if (p_aspect == "keep_width") return SceneTree::STRETCH_ASPECT_KEEP_WIDTH;
    if (p_aspect == "keep_height") return SceneTree::STRETCH_ASPECT_KEEP_HEIGHT;
    if (p_aspect == "expand") return SceneTree::STRETCH_ASPECT_EXPAND;
    return SceneTree::STRETCH_ASPECT_IGNORE;
}

void main_start_tree_settings(SceneTree* p_tree) {
    const String mode = GLOBAL_DEF("display/window/stretch/mode", "disabled");
    const String aspect = GLOBAL_DEF("display/window/stretch/aspect", "ignore");
    const int height = int(double(GLOBAL_DEF("display/window/size/height", 0)));
    const int width = int(double(GLOBAL_DEF("display/window/size/width", 0)));
    const float shrink = float(double(GLOBAL_DEF("display/window/stretch/shrink", 1.0)));
    p_tree->set_screen_stretch(main_start_stretch_mode(mode), main_start_stretch_aspect(aspect),
                               Size2(float(width), float(height)), shrink);
    p_tree->set_auto_accept_quit(GLOBAL_DEF("application/config/auto_accept_quit", true));
    p_tree->set_quit_on_go_back(GLOBAL_DEF("application/config/quit_on_go_back", true));
}

} // namespace

bool main_start_scene_tree(MainLoop* p_tree, const MainStartArgs& p_args) {
    SceneTree* tree = Object::cast_to<SceneTree>(p_tree);
    ERR_FAIL_NULL_V(tree, false);
    ResourceLoader::add_custom_loaders();
    ResourceSaver::add_custom_savers();
    main_start_tree_settings(tree);

    OS* os = OS::get_singleton();
    const String name = ProjectSettings::get_singleton()->get_setting("application/config/name");
    os->set_window_title(TranslationServer::get_singleton()->translate(name));
    os->set_min_window_size(Size2(64, 64));

    GLOBAL_DEF("gui/common/snap_controls_to_pixels", true);
    tree->set_use_font_oversampling(GLOBAL_DEF("rendering/quality/dynamic_fonts/use_oversampling", true));
    String local_path;
    if (!p_args.scene.empty()) {
        local_path = main_start_localize_scene_path(p_args.scene);
        os->set_context(2);
    }
    GLOBAL_DEF("network/ssl/certificates", "");
    if (local_path.empty()) return true;

    const RES res = ResourceLoader::load(local_path);
    Ref<PackedScene> packed = res;
    Node* scene = packed.is_valid() ? packed->instance() : nullptr;
    ERR_FAIL_COND_V_MSG(!scene, false, "Failed loading scene: " + local_path);
    tree->add_current_scene(scene);
    return true;
}
