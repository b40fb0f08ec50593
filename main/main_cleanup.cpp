// Shutdown in its fixed order: the main loop before the script languages,
// the types unregistered before their servers go, the navigation servers
// before the OS layer's finalisation and the physics servers after it, and
// the deferred-call and callback queues last of all.

#include "main/main.h"

#include "core/engine.h"
#include "core/input_map.h"
#include "core/io/file_access_pack.h"
#include "core/io/image_loader.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/message_queue.h"
#include "core/os/time.h"
#include "core/project_settings.h"
#include "core/register_core_types.h"
#include "core/script_debugger.h"
#include "core/script_language.h"
#include "core/translation.h"
#include "drivers/register_driver_types.h"
#include "main/main_state.h"
#include "modules/register_module_types.h"
#include "scene/register_scene_types.h"
#include "main/performance.h"
#include "servers/arvr_server.h"
#include "servers/audio_server.h"
#include "servers/camera_server.h"
#include "servers/register_server_types.h"
#include "servers/visual/visual_server.h"
#include "servers/visual/visual_server_callbacks.h"

namespace {

template <class T> void main_cleanup_delete(T*& p_object) {
    if (p_object) memdelete(p_object);
    p_object = nullptr;
}

void main_cleanup_restart() {
    OS* os = OS::get_singleton();
    if (!os->is_restart_on_exit_set()) return;
    int64_t pid = 0;
    os->execute(os->get_executable_path(), os->get_restart_on_exit_arguments(), false, &pid);
    os->set_restart_on_exit(false, List<String>());
}

} // namespace

void Main::cleanup(bool p_force) {
    MainState& s = main_state();
    if (!p_force) {
        ERR_FAIL_COND(!s.start_success);
    }
    OS* os = OS::get_singleton();

    if (s.script_debugger) s.script_debugger->idle_poll();
    ResourceLoader::remove_custom_loaders();
    ResourceSaver::remove_custom_savers();
    if (MessageQueue* mq = MessageQueue::get_singleton()) mq->flush();

    if (s.script_debugger) {
        if (s.args.use_debug_profiler) s.script_debugger->profiling_end();
        main_cleanup_delete(s.script_debugger);
    }
    os->delete_main_loop();

    os->set_cmdline("", List<String>());
    os->set_clipboard(String());
    os->set_clipboard_primary(String());

    ResourceLoader::clear_translation_remaps();
    ResourceLoader::clear_path_remaps();
    ScriptServer::finish_languages();
    if (VisualServer* vs = VisualServer::get_singleton()) vs->sync();

    main_cleanup_delete(s.arvr_server);
    ImageLoader::cleanup();

    unregister_driver_types();
    unregister_module_types();
    unregister_scene_types();
    unregister_server_types();

    if (s.audio_server) s.audio_server->finish();
    main_cleanup_delete(s.audio_server);
    main_cleanup_delete(s.camera_server);

    main_finalize_navigation_server(s);
    os->finalize();
    main_finalize_physics(s);

    main_cleanup_delete(s.packed_data);
    s.zip_packed_data = nullptr;

    main_cleanup_delete(s.performance);
    main_cleanup_delete(s.input_map);
    main_cleanup_delete(s.time_singleton);
    main_cleanup_delete(s.translation_server);
    main_cleanup_delete(s.globals);
    main_cleanup_delete(s.engine);

    main_cleanup_restart();

    if (s.message_queue) s.message_queue->flush();
    main_cleanup_delete(s.message_queue);
    delete s.visual_server_callbacks;
    s.visual_server_callbacks = nullptr;

    unregister_core_driver_types();
    unregister_core_types();
    os->finalize_core();
    s.start_success = false;
}
