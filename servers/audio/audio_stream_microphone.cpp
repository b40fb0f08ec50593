#include "servers/audio/audio_stream_microphone.h"

#include "core/error_macros.h"
#include "core/project_settings.h"
#include "servers/audio/audio_driver.h"

Ref<AudioStreamPlayback> AudioStreamMicrophone::instance_playback() {
    Ref<AudioStreamPlaybackMicrophone> playback;
    playback.instance();
    live_playbacks.insert(playback.ptr());
    playback->microphone_stream = Ref<AudioStreamMicrophone>(this);
    playback->capturing = false;
    return playback;
}

void AudioStreamPlaybackMicrophone::_mix_internal(AudioFrame* p_buffer, int p_frames) {
    AudioDriver* driver = AudioDriver::get_singleton();
    if (!driver) {
        for (int i = 0; i < p_frames; i++) p_buffer[i] = AudioFrame();
        return;
    }
    driver->lock();
    Vector<int32_t> buf = driver->get_input_buffer();
    uint32_t input_size = driver->get_input_size();
    int mix_rate = driver->get_mix_rate();
    int ring = buf.size();
    // Start reading once 50 ms of stereo samples (or half the ring) have arrived.
    int capture_delay = (mix_rate / 20) * 2;
    if (ring / 2 < capture_delay) capture_delay = ring / 2;

    if (uint32_t(capture_delay) > input_size) {
        for (int i = 0; i < p_frames; i++) p_buffer[i] = AudioFrame();
        read_offset = 0;
    } else {
        const int32_t* samples = buf.ptr();
        for (int i = 0; i < p_frames; i++) {
            if (input_size > read_offset && int32_t(read_offset) < ring) {
                // Only the upper 16 bits of a captured sample count.
                float l = float(samples[read_offset] >> 16) / 32768.0f;
                if (++read_offset >= uint32_t(ring)) read_offset = 0;
                float r = float(samples[read_offset] >> 16) / 32768.0f;
                if (++read_offset >= uint32_t(ring)) read_offset = 0;
                p_buffer[i] = AudioFrame(l, r);
            } else {
                p_buffer[i] = AudioFrame();
            }
        }
    }
    driver->unlock();
}

float AudioStreamPlaybackMicrophone::get_stream_sampling_rate() {
    AudioDriver* driver = AudioDriver::get_singleton();
    return driver ? float(driver->get_mix_rate()) : 44100.0f;
}

void AudioStreamPlaybackMicrophone::start(float p_from_pos) {
    (void)p_from_pos;
    if (capturing) return;
    ProjectSettings* settings = ProjectSettings::get_singleton();
    bool enabled = settings && settings->has_setting("audio/enable_audio_input") &&
                   bool(settings->get("audio/enable_audio_input"));
    if (!enabled) {
        WARN_PRINT("Need to enable Project settings > Audio > Enable Audio Input option to use capturing.");
        return;
    }
    read_offset = 0;
    AudioDriver* driver = AudioDriver::get_singleton();
    if (!driver || driver->capture_start() != OK) return;
    capturing = true;
    _begin_resample();
}

void AudioStreamPlaybackMicrophone::stop() {
    if (!capturing) return;
    if (AudioDriver::get_singleton()) AudioDriver::get_singleton()->capture_stop();
    capturing = false;
}

AudioStreamPlaybackMicrophone::~AudioStreamPlaybackMicrophone() {
    if (microphone_stream.is_valid()) microphone_stream->live_playbacks.erase(this);
    stop();
}
