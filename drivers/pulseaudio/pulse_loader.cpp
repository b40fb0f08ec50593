#include "drivers/pulseaudio/pulse_loader.h"

#include <dlfcn.h>
#include <mutex>

namespace {

PulseFunctions loaded_functions = {};
const PulseFunctions* active_functions = &loaded_functions;

template <class F> bool pulse_bind(void* p_library, F& r_function, const char* p_name) {
    r_function = reinterpret_cast<F>(dlsym(p_library, p_name));
    return r_function != nullptr;
}

bool pulse_open() {
    void* library = dlopen("libpulse.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library) return false;
    PulseFunctions& f = loaded_functions;
    bool ok = pulse_bind(library, f.mainloop_new, "pa_mainloop_new") &&
              pulse_bind(library, f.mainloop_free, "pa_mainloop_free") &&
              pulse_bind(library, f.mainloop_get_api, "pa_mainloop_get_api") &&
              pulse_bind(library, f.mainloop_iterate, "pa_mainloop_iterate") &&
              pulse_bind(library, f.context_new, "pa_context_new") &&
              pulse_bind(library, f.context_unref, "pa_context_unref") &&
              pulse_bind(library, f.context_connect, "pa_context_connect") &&
              pulse_bind(library, f.context_disconnect, "pa_context_disconnect") &&
              pulse_bind(library, f.context_get_state, "pa_context_get_state") &&
              pulse_bind(library, f.context_set_state_callback, "pa_context_set_state_callback") &&
              pulse_bind(library, f.context_errno, "pa_context_errno") &&
              pulse_bind(library, f.context_get_server_info, "pa_context_get_server_info") &&
              pulse_bind(library, f.context_get_sink_info_by_name, "pa_context_get_sink_info_by_name") &&
              pulse_bind(library, f.context_get_source_info_by_name, "pa_context_get_source_info_by_name") &&
              pulse_bind(library, f.context_get_sink_info_list, "pa_context_get_sink_info_list") &&
              pulse_bind(library, f.context_get_source_info_list, "pa_context_get_source_info_list") &&
              pulse_bind(library, f.operation_unref, "pa_operation_unref") &&
              pulse_bind(library, f.operation_get_state, "pa_operation_get_state") &&
              pulse_bind(library, f.stream_new, "pa_stream_new") &&
              pulse_bind(library, f.stream_unref, "pa_stream_unref") &&
              pulse_bind(library, f.stream_connect_playback, "pa_stream_connect_playback") &&
              pulse_bind(library, f.stream_connect_record, "pa_stream_connect_record") &&
              pulse_bind(library, f.stream_disconnect, "pa_stream_disconnect") &&
              pulse_bind(library, f.stream_get_state, "pa_stream_get_state") &&
              pulse_bind(library, f.stream_writable_size, "pa_stream_writable_size") &&
              pulse_bind(library, f.stream_write, "pa_stream_write") &&
              pulse_bind(library, f.stream_readable_size, "pa_stream_readable_size") &&
              pulse_bind(library, f.stream_peek, "pa_stream_peek") &&
              pulse_bind(library, f.stream_drop, "pa_stream_drop") &&
              pulse_bind(library, f.stream_get_latency, "pa_stream_get_latency") &&
              pulse_bind(library, f.strerror, "pa_strerror") &&
              pulse_bind(library, f.channel_map_init_stereo, "pa_channel_map_init_stereo");
    if (!ok) {
        loaded_functions = {};
        dlclose(library);
    }
    return ok;
}

} // namespace

bool pulse_load_library() {
    static std::once_flag once;
    static bool loaded = false;
    std::call_once(once, [] { loaded = pulse_open(); });
    return loaded || active_functions != &loaded_functions;
}

const PulseFunctions& pulse() {
    return *active_functions;
}

void pulse_set_functions(const PulseFunctions* p_functions) {
    active_functions = p_functions ? p_functions : &loaded_functions;
}
