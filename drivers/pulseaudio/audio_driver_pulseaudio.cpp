#include "drivers/pulseaudio/audio_driver_pulseaudio.h"

#include "core/error_macros.h"
#include "core/os/os.h"
#include "core/print_string.h"
#include "core/project_settings.h"
#include "drivers/pulseaudio/pulse_loader.h"

namespace {

constexpr unsigned int DEFAULT_MIX_RATE = 44100;
// A pass that moved no data waits this long before the next.
constexpr uint32_t IDLE_PASS_USEC = 1000;
// How often the server's default sink is asked for while "Default" is in use.
constexpr uint32_t DEFAULT_SINK_CHECK_MS = 1000;
constexpr int DEVICE_NAME_MAX = 1023;

Variant pulse_project_setting(const char* p_name, const Variant& p_default) {
    ProjectSettings* ps = ProjectSettings::get_singleton();
    if (!ps || !ps->has_setting(p_name)) return p_default;
    return ps->get_setting(p_name);
}

bool pulse_stream_ready(pa_stream* p_stream) {
    return p_stream && pulse().stream_get_state(p_stream) == PA_STREAM_READY;
}

} // namespace

unsigned int pulse_latency_frames(unsigned int p_rate, int64_t p_latency_ms) {
    // In 64 bits: a large latency times the rate overflows 32.
    int64_t latency = p_latency_ms < 0 ? 0 : p_latency_ms;
    uint64_t frames = uint64_t(latency) * uint64_t(p_rate) / 1000u;
    if (frames > 0x40000000u) frames = 0x40000000u;
    unsigned int closest = closest_power_of_2(unsigned(frames));
    return closest == 0 ? 1 : closest;
}

String AudioDriverPulseAudio::context_error_text() const {
    return String(pulse().strerror(pulse().context_errno(pulse_context)));
}

void AudioDriverPulseAudio::pa_state_cb(pa_context* p_context, void* p_userdata) {
    AudioDriverPulseAudio* ad = static_cast<AudioDriverPulseAudio*>(p_userdata);
    switch (pulse().context_get_state(p_context)) {
        case PA_CONTEXT_READY:
            print_verbose("PulseAudio: context ready");
            ad->context_ready = 1;
            break;
        case PA_CONTEXT_FAILED:
            print_verbose("PulseAudio: context failed");
            ad->context_ready = -1;
            break;
        case PA_CONTEXT_TERMINATED:
            print_verbose("PulseAudio: context terminated");
            ad->context_ready = -1;
            break;
        default:
            print_verbose("PulseAudio: context other");
            break;
    }
}

void AudioDriverPulseAudio::pa_server_info_cb(pa_context* p_context, const pa_server_info* p_info, void* p_userdata) {
    (void)p_context;
    ERR_FAIL_COND_MSG(!p_info, "PulseAudio server info is null.");
    AudioDriverPulseAudio* ad = static_cast<AudioDriverPulseAudio*>(p_userdata);
    ad->default_sink = p_info->default_sink_name ? p_info->default_sink_name : "";
    ad->default_source = p_info->default_source_name ? p_info->default_source_name : "";
    ad->reply_counter++;
}

void AudioDriverPulseAudio::pa_sink_info_cb(pa_context* p_context, const pa_sink_info* p_info, int p_eol,
                                            void* p_userdata) {
    AudioDriverPulseAudio* ad = static_cast<AudioDriverPulseAudio*>(p_userdata);
    if (p_eol > 0) return;
    if (p_eol < 0) {
        ERR_PRINT("PulseAudio: sink info error: " + String(pulse().strerror(pulse().context_errno(p_context))));
        ad->reply_counter--;
        return;
    }
    ad->playback_map = p_info->channel_map;
    ad->reply_counter++;
}

void AudioDriverPulseAudio::pa_source_info_cb(pa_context* p_context, const pa_source_info* p_info, int p_eol,
                                              void* p_userdata) {
    AudioDriverPulseAudio* ad = static_cast<AudioDriverPulseAudio*>(p_userdata);
    if (p_eol > 0) return;
    if (p_eol < 0) {
        ERR_PRINT("PulseAudio: sink info error: " + String(pulse().strerror(pulse().context_errno(p_context))));
        ad->reply_counter--;
        return;
    }
    ad->record_map = p_info->channel_map;
    ad->reply_counter++;
}

void AudioDriverPulseAudio::pa_sinklist_cb(pa_context* p_context, const pa_sink_info* p_info, int p_eol,
                                           void* p_userdata) {
    (void)p_context;
    // The end of the list and a failed list carry no entry.
    if (p_eol != 0 || !p_info) return;
    AudioDriverPulseAudio* ad = static_cast<AudioDriverPulseAudio*>(p_userdata);
    ad->sink_names.push_back(String::utf8(p_info->name));
    ad->reply_counter++;
}

void AudioDriverPulseAudio::pa_sourcelist_cb(pa_context* p_context, const pa_source_info* p_info, int p_eol,
                                             void* p_userdata) {
    (void)p_context;
    if (p_eol != 0 || !p_info) return;
    AudioDriverPulseAudio* ad = static_cast<AudioDriverPulseAudio*>(p_userdata);
    if (p_info->monitor_of_sink == PA_INVALID_INDEX) ad->source_names.push_back(String::utf8(p_info->name));
    ad->reply_counter++;
}

void AudioDriverPulseAudio::wait_for_reply(pa_operation* p_operation) {
    // A reply that moves no counter (an empty list, a failed request, a
    // server that went away) ends the operation or the context instead, so
    // those end the wait too: the mix thread holds the audio lock here.
    while (reply_counter == 0 && pulse().operation_get_state(p_operation) == PA_OPERATION_RUNNING &&
           pulse().context_get_state(pulse_context) == PA_CONTEXT_READY) {
        int ret = pulse().mainloop_iterate(pulse_main_loop, 1, nullptr);
        if (ret < 0) {
            ERR_PRINT("pa_mainloop_iterate error");
            break;
        }
    }
    pulse().operation_unref(p_operation);
}

Error AudioDriverPulseAudio::detect_channels(bool p_capture) {
    pa_channel_map& map = p_capture ? record_map : playback_map;
    pulse().channel_map_init_stereo(&map);
    String device = p_capture ? capture_device : current_device;
    if (device == "Default") {
        reply_counter = 0;
        pa_operation* pa_op = pulse().context_get_server_info(pulse_context, &pa_server_info_cb, this);
        if (!pa_op) {
            ERR_PRINT("pa_context_get_server_info error: " + context_error_text());
            return FAILED;
        }
        wait_for_reply(pa_op);
    }
    String name = device == "Default" ? (p_capture ? default_source : default_sink) : device;
    CharString name_utf8 = name.utf8();
    // The server takes names of at most this length.
    char dev[DEVICE_NAME_MAX + 1] = {};
    int length = name_utf8.length() > DEVICE_NAME_MAX ? DEVICE_NAME_MAX : name_utf8.length();
    for (int i = 0; i < length; i++) dev[i] = name_utf8[i];
    print_verbose("PulseAudio: Detecting channels for device: " + name);

    reply_counter = 0;
    pa_operation* pa_op = p_capture
                              ? pulse().context_get_source_info_by_name(pulse_context, dev, &pa_source_info_cb, this)
                              : pulse().context_get_sink_info_by_name(pulse_context, dev, &pa_sink_info_cb, this);
    if (!pa_op) {
        ERR_PRINT(p_capture ? "pa_context_get_source_info_by_name error" : "pa_context_get_sink_info_by_name error");
        return OK;
    }
    wait_for_reply(pa_op);
    if (reply_counter == -1) return FAILED;
    return OK;
}

Error AudioDriverPulseAudio::init_device() {
    if (current_device != "Default" && get_device_list().find(current_device) == -1) {
        current_device = "Default";
        requested_device = "Default";
    }
    Error err = detect_channels();
    if (err != OK) {
        ERR_PRINT("PulseAudio: init device failed to detect number of output channels");
        return err;
    }
    int count = int(playback_map.channels);
    switch (count) {
        case 1:
        case 3:
        case 5:
        case 7:
            channel_count = count + 1;
            break;
        case 2:
        case 4:
        case 6:
        case 8:
            channel_count = count;
            break;
        default:
            WARN_PRINT("PulseAudio: Unsupported number of output channels: " + itos(count));
            pulse().channel_map_init_stereo(&playback_map);
            channel_count = 2;
            break;
    }
    int64_t latency = pulse_project_setting("audio/output_latency", 15);
    latency_frames = pulse_latency_frames(output_rate, latency);
    chunk_samples = latency_frames * playback_map.channels;

    print_verbose("PulseAudio: detected " + itos(playback_map.channels) + " output channels");
    print_verbose("PulseAudio: audio buffer frames: " + itos(latency_frames) + " calculated output latency: " +
                  itos(int64_t(latency_frames) * 1000 / output_rate) + "ms");

    pa_sample_spec sample;
    sample.format = PA_SAMPLE_S16LE;
    sample.channels = playback_map.channels;
    sample.rate = output_rate;
    playback_map.map[0] = PA_CHANNEL_POSITION_FRONT_LEFT;
    playback_map.map[1] = PA_CHANNEL_POSITION_FRONT_RIGHT;
    playback_map.map[2] = PA_CHANNEL_POSITION_FRONT_CENTER;
    playback_map.map[3] = PA_CHANNEL_POSITION_LFE;
    playback_map.map[4] = PA_CHANNEL_POSITION_REAR_LEFT;
    playback_map.map[5] = PA_CHANNEL_POSITION_REAR_RIGHT;
    playback_map.map[6] = PA_CHANNEL_POSITION_SIDE_LEFT;
    playback_map.map[7] = PA_CHANNEL_POSITION_SIDE_RIGHT;

    playback_stream = pulse().stream_new(pulse_context, "Sound", &sample, &playback_map);
    if (!playback_stream) {
        ERR_PRINT("PulseAudio: pa_stream_new error: " + context_error_text());
        ERR_FAIL_V(ERR_CANT_OPEN);
    }
    pa_buffer_attr attr;
    attr.tlength = chunk_samples * sizeof(int16_t) * 4;
    attr.maxlength = uint32_t(-1);
    attr.prebuf = uint32_t(-1);
    attr.minreq = uint32_t(-1);
    attr.fragsize = uint32_t(-1);

    CharString device_utf8 = current_device.utf8();
    const char* dev = current_device == "Default" ? nullptr : device_utf8.get_data();
    pa_stream_flags flags =
        pa_stream_flags(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE);
    int error_code = pulse().stream_connect_playback(playback_stream, dev, &attr, flags, nullptr, nullptr);
    ERR_FAIL_COND_V(error_code < 0, ERR_CANT_OPEN);

    mix_buffer.resize(int(latency_frames) * channel_count);
    pcm_buffer.resize(int(chunk_samples));
    input_position = 0;
    input_size = 0;
    return OK;
}

void AudioDriverPulseAudio::finish_device() {
    if (!playback_stream) return;
    pulse().stream_disconnect(playback_stream);
    pulse().stream_unref(playback_stream);
    playback_stream = nullptr;
}

Error AudioDriverPulseAudio::init() {
    if (!pulse_load_library()) return ERR_CANT_OPEN;

    running.store(false);
    exit_requested.store(false);
    int64_t rate = pulse_project_setting("audio/mix_rate", int64_t(DEFAULT_MIX_RATE));
    if (rate <= 0 || rate > 0x7FFFFFFF) {
        WARN_PRINT("PulseAudio: audio/mix_rate " + itos(rate) + " is not a usable rate; using 44100.");
        rate = DEFAULT_MIX_RATE;
    }
    output_rate = unsigned(rate);

    pulse_main_loop = pulse().mainloop_new();
    ERR_FAIL_COND_V(pulse_main_loop == nullptr, ERR_CANT_OPEN);

    String context_name = pulse_project_setting("application/config/name", String());
    if (context_name.empty()) context_name = "Orvik Engine Project";
    pulse_context =
        pulse().context_new(pulse().mainloop_get_api(pulse_main_loop), context_name.utf8().get_data());
    if (!pulse_context) {
        pulse().mainloop_free(pulse_main_loop);
        pulse_main_loop = nullptr;
    }
    ERR_FAIL_COND_V(pulse_context == nullptr, ERR_CANT_OPEN);

    context_ready = 0;
    pulse().context_set_state_callback(pulse_context, &pa_state_cb, this);
    if (pulse().context_connect(pulse_context, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0) {
        pulse().context_unref(pulse_context);
        pulse().mainloop_free(pulse_main_loop);
        pulse_context = nullptr;
        pulse_main_loop = nullptr;
        return ERR_CANT_OPEN;
    }
    while (context_ready == 0) {
        if (pulse().mainloop_iterate(pulse_main_loop, 1, nullptr) < 0) {
            ERR_PRINT("pa_mainloop_iterate error");
            break;
        }
    }
    if (context_ready != 1) {
        pulse().context_disconnect(pulse_context);
        pulse().context_unref(pulse_context);
        pulse().mainloop_free(pulse_main_loop);
        pulse_context = nullptr;
        pulse_main_loop = nullptr;
        return ERR_CANT_OPEN;
    }

    init_device();
    mix_thread.start(&AudioDriverPulseAudio::thread_func, this);
    return OK;
}

AudioDriver::SpeakerMode AudioDriverPulseAudio::get_speaker_mode() const {
    return get_speaker_mode_by_total_channels(channel_count);
}

void AudioDriverPulseAudio::mix_chunk() {
    int16_t* out = pcm_buffer.ptrw();
    if (!running.load()) {
        for (unsigned int i = 0; i < chunk_samples; i++) out[i] = 0;
        return;
    }
    audio_server_process(int(latency_frames), mix_buffer.ptrw());
    const int32_t* mixed = mix_buffer.ptr();
    int stream_channels = int(playback_map.channels);
    if (channel_count == stream_channels) {
        for (unsigned int i = 0; i < chunk_samples; i++) out[i] = int16_t(mixed[i] >> 16);
        return;
    }
    // An odd stream gets the mean of the server's last two channels.
    for (unsigned int f = 0; f < latency_frames; f++) {
        const int32_t* frame = mixed + f * unsigned(channel_count);
        int16_t* dst = out + f * unsigned(stream_channels);
        for (int c = 0; c < stream_channels - 1; c++) dst[c] = int16_t(frame[c] >> 16);
        int32_t l = frame[channel_count - 2] >> 16;
        int32_t r = frame[channel_count - 1] >> 16;
        dst[stream_channels - 1] = int16_t((l + r) >> 1);
    }
}

bool AudioDriverPulseAudio::write_pending(unsigned int& r_avail, unsigned int& r_offset) {
    if (r_avail == 0 || !pulse_stream_ready(playback_stream)) return false;
    size_t writable = pulse().stream_writable_size(playback_stream);
    if (writable == 0 || writable == size_t(-1)) return false;
    size_t bytes = writable < r_avail ? writable : r_avail;
    const uint8_t* data = reinterpret_cast<const uint8_t*>(pcm_buffer.ptr()) + r_offset;
    int ret = pulse().stream_write(playback_stream, data, bytes, nullptr, 0LL, PA_SEEK_RELATIVE);
    if (ret != 0) {
        ERR_PRINT("PulseAudio: pa_stream_write error: " + String(pulse().strerror(ret)));
        return false;
    }
    r_avail -= unsigned(bytes);
    r_offset += unsigned(bytes);
    return true;
}

// Switches to the requested device or a changed default sink; false when
// the thread has to end.
bool AudioDriverPulseAudio::follow_output_device(unsigned int& r_avail, unsigned int& r_offset) {
    static thread_local uint32_t last_check = 0;
    if (current_device != requested_device) {
        current_device = requested_device;
        finish_device();
        if (init_device() != OK) {
            ERR_PRINT("PulseAudio: init_device error");
            current_device = "Default";
            requested_device = "Default";
            if (init_device() != OK) return false;
        }
        r_avail = 0;
        r_offset = 0;
    }
    if (current_device != "Default") return true;
    uint32_t now = uint32_t(OS::get_singleton()->get_ticks_msec());
    if (last_check == 0) last_check = now;
    if (now - last_check <= DEFAULT_SINK_CHECK_MS) return true;
    String old_default_sink = default_sink;
    last_check = now;
    reply_counter = 0;
    pa_operation* pa_op = pulse().context_get_server_info(pulse_context, &pa_server_info_cb, this);
    if (pa_op)
        wait_for_reply(pa_op);
    else
        ERR_PRINT("pa_context_get_server_info error: " + context_error_text());
    if (old_default_sink == default_sink) return true;
    finish_device();
    if (init_device() != OK) {
        ERR_PRINT("PulseAudio: init_device error");
        return false;
    }
    r_avail = 0;
    r_offset = 0;
    return true;
}

bool AudioDriverPulseAudio::read_capture() {
    if (!pulse_stream_ready(record_stream)) return true;
    bool read = false;
    size_t readable = pulse().stream_readable_size(record_stream);
    if (readable > 0 && readable != size_t(-1)) {
        const void* data = nullptr;
        size_t bytes = readable;
        size_t limit = size_t(input_buffer.size()) * 2;
        if (bytes > limit) bytes = limit;
        int ret = pulse().stream_peek(record_stream, &data, &bytes);
        if (ret != 0) {
            ERR_PRINT("pa_stream_peek error");
        } else {
            if (data) {
                const int16_t* samples = static_cast<const int16_t*>(data);
                size_t count = bytes / 2;
                for (size_t i = 0; i < count; i++) {
                    int32_t sample = int32_t(uint32_t(uint16_t(samples[i])) << 16);
                    input_buffer_write(sample);
                    if (record_map.channels == 1) input_buffer_write(sample);
                }
            }
            if (pulse().stream_drop(record_stream) != 0) ERR_PRINT("pa_stream_drop error");
            read = bytes > 0;
        }
    }
    if (capture_device != capture_requested_device) {
        capture_device = capture_requested_device;
        capture_finish_device();
        if (capture_init_device() != OK) {
            ERR_PRINT("PulseAudio: capture_init_device error");
            capture_device = "Default";
            capture_requested_device = "Default";
            if (capture_init_device() != OK) return false;
        }
    }
    return !read || true;
}

void AudioDriverPulseAudio::thread_func(void* p_udata) {
    AudioDriverPulseAudio* ad = static_cast<AudioDriverPulseAudio*>(p_udata);
    unsigned int avail = 0;
    unsigned int offset = 0;
    while (!ad->exit_requested.load()) {
        if (avail == 0) {
            ad->lock();
            ad->mix_chunk();
            avail = ad->chunk_samples * sizeof(int16_t);
            offset = 0;
            ad->unlock();
        }
        ad->lock();
        while (pulse().mainloop_iterate(ad->pulse_main_loop, 0, nullptr) > 0) {
        }
        bool moved = ad->write_pending(avail, offset);
        bool ok = ad->follow_output_device(avail, offset);
        size_t input_before = ad->input_size + ad->input_position;
        if (ok && ad->record_stream) ok = ad->read_capture();
        moved = moved || (ad->input_size + ad->input_position) != input_before;
        if (!ok) {
            ad->running.store(false);
            ad->exit_requested.store(true);
            ad->unlock();
            return;
        }
        ad->unlock();
        if (!moved) OS::get_singleton()->delay_usec(IDLE_PASS_USEC);
    }
}

Array AudioDriverPulseAudio::get_device_list() {
    sink_names.clear();
    sink_names.push_back("Default");
    if (!pulse_context) return sink_names;
    lock();
    reply_counter = 0;
    pa_operation* pa_op = pulse().context_get_sink_info_list(pulse_context, &pa_sinklist_cb, this);
    if (pa_op)
        wait_for_reply(pa_op);
    else
        ERR_PRINT("pa_context_get_server_info error");
    unlock();
    return sink_names;
}

void AudioDriverPulseAudio::set_device(String p_device) {
    lock();
    requested_device = p_device;
    unlock();
}

void AudioDriverPulseAudio::finish() {
    if (!mix_thread.is_started()) return;
    exit_requested.store(true);
    mix_thread.wait_to_finish();
    finish_device();
    if (pulse_context) {
        pulse().context_disconnect(pulse_context);
        pulse().context_unref(pulse_context);
        pulse_context = nullptr;
    }
    if (pulse_main_loop) {
        pulse().mainloop_free(pulse_main_loop);
        pulse_main_loop = nullptr;
    }
}

Error AudioDriverPulseAudio::capture_init_device() {
    if (capture_device != "Default" && capture_get_device_list().find(capture_device) == -1) {
        capture_device = "Default";
        capture_requested_device = "Default";
    }
    detect_channels(true);
    if (record_map.channels != 1 && record_map.channels != 2) {
        WARN_PRINT("PulseAudio: Unsupported number of input channels: " + itos(record_map.channels));
        pulse().channel_map_init_stereo(&record_map);
    }
    print_verbose("PulseAudio: detected " + itos(record_map.channels) + " input channels");

    pa_sample_spec sample;
    sample.format = PA_SAMPLE_S16LE;
    sample.channels = record_map.channels;
    sample.rate = output_rate;
    unsigned int input_frames = closest_power_of_2(30u * output_rate / 1000u);
    if (input_frames == 0) input_frames = 1;
    pa_buffer_attr attr;
    attr.fragsize = record_map.channels * input_frames * sizeof(int16_t);
    attr.maxlength = uint32_t(-1);
    attr.tlength = uint32_t(-1);
    attr.prebuf = uint32_t(-1);
    attr.minreq = uint32_t(-1);

    record_stream = pulse().stream_new(pulse_context, "Record", &sample, &record_map);
    if (!record_stream) {
        ERR_PRINT("PulseAudio: pa_stream_new error: " + context_error_text());
        ERR_FAIL_V(ERR_CANT_OPEN);
    }
    CharString device_utf8 = capture_device.utf8();
    const char* dev = capture_device == "Default" ? nullptr : device_utf8.get_data();
    pa_stream_flags flags =
        pa_stream_flags(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE);
    int error_code = pulse().stream_connect_record(record_stream, dev, &attr, flags);
    if (error_code < 0) {
        ERR_PRINT("PulseAudio: pa_stream_connect_record error: " + String(pulse().strerror(error_code)));
        ERR_FAIL_V(ERR_CANT_OPEN);
    }
    input_buffer_init(int(input_frames));
    print_verbose("PulseAudio: detected " + itos(record_map.channels) + " input channels");
    print_verbose("PulseAudio: input buffer frames: " + itos(input_frames) + " calculated latency: " +
                  itos(int64_t(input_frames) * 1000 / output_rate) + "ms");
    return OK;
}

void AudioDriverPulseAudio::capture_finish_device() {
    if (!record_stream) return;
    int ret = pulse().stream_disconnect(record_stream);
    if (ret != 0) ERR_PRINT("PulseAudio: pa_stream_disconnect error: " + String(pulse().strerror(ret)));
    pulse().stream_unref(record_stream);
    record_stream = nullptr;
}

Error AudioDriverPulseAudio::capture_start() {
    lock();
    Error err = capture_init_device();
    unlock();
    return err;
}

Error AudioDriverPulseAudio::capture_stop() {
    lock();
    capture_finish_device();
    unlock();
    return OK;
}

void AudioDriverPulseAudio::capture_set_device(const String& p_name) {
    lock();
    capture_requested_device = p_name;
    unlock();
}

String AudioDriverPulseAudio::capture_get_device() {
    lock();
    String name = capture_device;
    unlock();
    return name;
}

Array AudioDriverPulseAudio::capture_get_device_list() {
    source_names.clear();
    source_names.push_back("Default");
    if (!pulse_context) return source_names;
    lock();
    reply_counter = 0;
    pa_operation* pa_op = pulse().context_get_source_info_list(pulse_context, &pa_sourcelist_cb, this);
    if (pa_op)
        wait_for_reply(pa_op);
    else
        ERR_PRINT("pa_context_get_server_info error");
    unlock();
    return source_names;
}

float AudioDriverPulseAudio::get_latency() {
    if (cached_latency != 0.0f) return cached_latency;
    lock();
    if (pulse_stream_ready(playback_stream)) {
        pa_usec_t usec = 0;
        int negative = 0;
        if (pulse().stream_get_latency(playback_stream, &usec, &negative) == 0 && !negative && usec > 0)
            cached_latency = float(double(usec) / 1000000.0);
    }
    unlock();
    return cached_latency;
}
