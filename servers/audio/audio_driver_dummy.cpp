#include "servers/audio/audio_driver_dummy.h"

#include <chrono>
#include <thread>

#include "core/error_macros.h"
#include "core/os/memory.h"
#include "core/os/os.h"
#include "core/project_settings.h"
#include "core/typedefs.h"

namespace {

Variant dummy_driver_setting(const char* p_key, const Variant& p_default) {
    ProjectSettings* settings = ProjectSettings::get_singleton();
    if (!settings || !settings->has_setting(p_key)) return p_default;
    return settings->get(p_key);
}

void dummy_driver_sleep(uint32_t p_usec) {
    if (OS::get_singleton()) OS::get_singleton()->delay_usec(p_usec);
    else std::this_thread::sleep_for(std::chrono::microseconds(p_usec));
}

} // namespace

uint32_t AudioDriverDummy::buffer_frames_for(uint32_t p_latency_ms, uint32_t p_mix_rate) {
    // In 64 bits: a long latency at a high rate overflows 32.
    uint64_t frames = uint64_t(p_latency_ms) * uint64_t(p_mix_rate) / 1000u;
    if (frames > MAX_BUFFER_FRAMES) return MAX_BUFFER_FRAMES;
    uint32_t closest = closest_power_of_2(uint32_t(frames));
    return closest < MIN_BUFFER_FRAMES ? MIN_BUFFER_FRAMES : closest;
}

uint32_t AudioDriverDummy::pause_usec_for(uint32_t p_frames, uint32_t p_mix_rate) {
    if (p_mix_rate == 0) return 0;
    return uint32_t(float(p_frames) / float(p_mix_rate) * 1000000.0f);
}

Error AudioDriverDummy::init() {
    mixing_enabled = false;
    stop_requested = false;
    sample_buffer = nullptr;

    int64_t rate = int64_t(dummy_driver_setting("audio/mix_rate", 44100));
    if (rate <= 0 || rate > int64_t(INT32_MAX)) {
        WARN_PRINT("Dummy audio driver: audio/mix_rate " + itos(rate) + " is not a usable rate; using 44100.");
        rate = FALLBACK_MIX_RATE;
    }
    mix_rate = uint32_t(rate);
    speaker_mode = SPEAKER_MODE_STEREO;
    output_channels = 2;

    int64_t latency = int64_t(dummy_driver_setting("audio/output_latency", 15));
    if (latency < 0) latency = 0;
    if (latency > int64_t(UINT32_MAX)) latency = UINT32_MAX;
    buffer_frame_count = buffer_frames_for(uint32_t(latency), mix_rate);

    sample_buffer = static_cast<int32_t*>(
        Memory::alloc_static(size_t(buffer_frame_count) * size_t(output_channels) * sizeof(int32_t), false));

    Thread::Settings thread_settings;
    thread_settings.priority = Thread::PRIORITY_NORMAL;
    if (!mix_thread) mix_thread = memnew(Thread);
    mix_thread->start(&AudioDriverDummy::thread_func, this, thread_settings);
    return OK;
}

void AudioDriverDummy::thread_func(void* p_driver) {
    AudioDriverDummy* ad = static_cast<AudioDriverDummy*>(p_driver);
    const uint32_t pause = pause_usec_for(ad->buffer_frame_count, ad->mix_rate);
    while (!ad->stop_requested.load()) {
        if (ad->mixing_enabled.load() && ad->sample_buffer) {
            ad->lock();
            ad->audio_server_process(int(ad->buffer_frame_count), ad->sample_buffer, true);
            ad->unlock();
        }
        dummy_driver_sleep(pause);
    }
}

void AudioDriverDummy::start() {
    mixing_enabled = true;
}

void AudioDriverDummy::finish() {
    stop_requested = true;
    if (mix_thread) {
        mix_thread->wait_to_finish();
        memdelete(mix_thread);
        mix_thread = nullptr;
    }
    if (sample_buffer) {
        Memory::free_static(sample_buffer, false);
        sample_buffer = nullptr;
    }
    mixing_enabled = false;
}

AudioDriverDummy::~AudioDriverDummy() {
    finish();
}
