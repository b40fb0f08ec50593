#pragma once

// The PulseAudio client library, opened at run time: the driver calls it
// only through this table, so a machine without libpulse still runs (with
// another driver), and tests can stand in for the server.

#include <pulse/pulseaudio.h>

struct PulseFunctions {
    decltype(&pa_mainloop_new) mainloop_new;
    decltype(&pa_mainloop_free) mainloop_free;
    decltype(&pa_mainloop_get_api) mainloop_get_api;
    decltype(&pa_mainloop_iterate) mainloop_iterate;
    decltype(&pa_context_new) context_new;
    decltype(&pa_context_unref) context_unref;
    decltype(&pa_context_connect) context_connect;
    decltype(&pa_context_disconnect) context_disconnect;
    decltype(&pa_context_get_state) context_get_state;
    decltype(&pa_context_set_state_callback) context_set_state_callback;
    decltype(&pa_context_errno) context_errno;
    decltype(&pa_context_get_server_info) context_get_server_info;
    decltype(&pa_context_get_sink_info_by_name) context_get_sink_info_by_name;
    decltype(&pa_context_get_source_info_by_name) context_get_source_info_by_name;
    decltype(&pa_context_get_sink_info_list) context_get_sink_info_list;
    decltype(&pa_context_get_source_info_list) context_get_source_info_list;
    decltype(&pa_operation_unref) operation_unref;
    decltype(&pa_operation_get_state) operation_get_state;
    decltype(&pa_stream_new) stream_new;
    decltype(&pa_stream_unref) stream_unref;
    decltype(&pa_stream_connect_playback) stream_connect_playback;
    decltype(&pa_stream_connect_record) stream_connect_record;
    decltype(&pa_stream_disconnect) stream_disconnect;
    decltype(&pa_stream_get_state) stream_get_state;
    decltype(&pa_stream_writable_size) stream_writable_size;
    decltype(&pa_stream_write) stream_write;
    decltype(&pa_stream_readable_size) stream_readable_size;
    decltype(&pa_stream_peek) stream_peek;
    decltype(&pa_stream_drop) stream_drop;
    decltype(&pa_stream_get_latency) stream_get_latency;
    decltype(&pa_strerror) strerror;
    decltype(&pa_channel_map_init_stereo) channel_map_init_stereo;
};

// Opens "libpulse.so.0" once and fills the table; false when the library or
// any entry point is missing.
bool pulse_load_library();
// The table filled by pulse_load_library (or set by a test).
const PulseFunctions& pulse();
// Replaces the table (tests); null puts the loaded library back.
void pulse_set_functions(const PulseFunctions* p_functions);
