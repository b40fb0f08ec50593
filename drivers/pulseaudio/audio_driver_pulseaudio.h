#pragma once

// Audio output (and capture) on a PulseAudio server. The driver pumps its
// own PulseAudio main loop on its mix thread, which mixes one chunk at a
// time through the audio server, writes it as the server accepts data,
// follows device switches and the server's default sink, and moves
// recorded samples into the capture ring buffer.

#include <atomic>

#include "core/array.h"
#include "core/os/mutex.h"
#include "core/os/thread.h"
#include "servers/audio/audio_driver.h"

#include <pulse/pulseaudio.h>

class AudioDriverPulseAudio : public AudioDriver {
    Thread mix_thread;
    Mutex driver_mutex;

    pa_mainloop* pulse_main_loop = nullptr;
    pa_context* pulse_context = nullptr;
    pa_stream* playback_stream = nullptr;
    pa_stream* record_stream = nullptr;
    pa_channel_map playback_map = {};
    pa_channel_map record_map = {};

    String current_device = "Default";
    String requested_device = "Default";
    String default_sink;
    String capture_device;
    String capture_requested_device;
    String default_source;

    Vector<int32_t> mix_buffer;
    Vector<int16_t> pcm_buffer;

    unsigned int output_rate = 0;
    unsigned int latency_frames = 0;
    unsigned int chunk_samples = 0;
    int channel_count = 0;
    int context_ready = 0;
    int reply_counter = 0;

    Array sink_names;
    Array source_names;

    std::atomic<bool> running{false};
    std::atomic<bool> exit_requested{false};
    float cached_latency = 0.0f;

    static void pa_state_cb(pa_context* p_context, void* p_userdata);
    static void pa_server_info_cb(pa_context* p_context, const pa_server_info* p_info, void* p_userdata);
    static void pa_sink_info_cb(pa_context* p_context, const pa_sink_info* p_info, int p_eol, void* p_userdata);
    static void pa_source_info_cb(pa_context* p_context, const pa_source_info* p_info, int p_eol, void* p_userdata);
    static void pa_sinklist_cb(pa_context* p_context, const pa_sink_info* p_info, int p_eol, void* p_userdata);
    static void pa_sourcelist_cb(pa_context* p_context, const pa_source_info* p_info, int p_eol, void* p_userdata);

    // Pumps the main loop until a reply moved the counter, the request
    // ended (end of list, failure) or the context is no longer ready.
    void wait_for_reply(pa_operation* p_operation);
    String context_error_text() const;

    Error detect_channels(bool p_capture = false);
    Error init_device();
    void finish_device();
    Error capture_init_device();
    void capture_finish_device();

    static void thread_func(void* p_udata);
    void mix_chunk();
    bool write_pending(unsigned int& r_avail, unsigned int& r_offset);
    bool follow_output_device(unsigned int& r_avail, unsigned int& r_offset);
    bool read_capture();

public:
    const char* get_name() const override { return "PulseAudio"; }
    Error init() override;
    void start() override { running.store(true); }
    int get_mix_rate() const override { return int(output_rate); }
    SpeakerMode get_speaker_mode() const override;
    Array get_device_list() override;
    String get_device() override { return current_device; }
    void set_device(String p_device) override;
    void lock() override { driver_mutex.lock(); }
    void unlock() override { driver_mutex.unlock(); }
    void finish() override;
    Error capture_start() override;
    Error capture_stop() override;
    void capture_set_device(const String& p_name) override;
    String capture_get_device() override;
    Array capture_get_device_list() override;
    float get_latency() override;

    // The frames per mixed chunk and the channels the server mixes, once init ran.
    unsigned int get_latency_frames() const { return latency_frames; }
    int get_channel_count() const { return channel_count; }

    AudioDriverPulseAudio() = default;
    ~AudioDriverPulseAudio() override = default;
};

// Frames per chunk for a rate and a latency in milliseconds: the power of
// two closest to rate x latency / 1000, at least one frame.
unsigned int pulse_latency_frames(unsigned int p_rate, int64_t p_latency_ms);
