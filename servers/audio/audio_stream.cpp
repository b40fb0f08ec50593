#include "servers/audio/audio_stream.h"

#include "core/class_db.h"
#include "servers/audio_server.h"

void AudioStream::_bind_methods() {
    ClassDB::bind_method("get_length", &AudioStream::get_length);
}

void AudioStreamPlaybackResampled::_begin_resample() {
    for (int i = 0; i < RESAMPLE_HISTORY_FRAMES; i++) resample_buffer[i] = AudioFrame();
    _mix_internal(resample_buffer + RESAMPLE_HISTORY_FRAMES, RESAMPLE_BLOCK_FRAMES);
    resample_position = 0;
}

void AudioStreamPlaybackResampled::_refill_block() {
    // The last four frames become the history, so the curve runs on across blocks.
    for (int i = 0; i < RESAMPLE_HISTORY_FRAMES; i++)
        resample_buffer[i] = resample_buffer[RESAMPLE_BLOCK_FRAMES + i];
    AudioFrame* block = resample_buffer + RESAMPLE_HISTORY_FRAMES;
    if (is_playing()) {
        _mix_internal(block, RESAMPLE_BLOCK_FRAMES);
    } else {
        for (int i = 0; i < RESAMPLE_BLOCK_FRAMES; i++) block[i] = AudioFrame();
    }
}

void AudioStreamPlaybackResampled::mix(AudioFrame* p_buffer, float p_rate_scale, int p_frames) {
    const AudioServer* server = AudioServer::get_singleton();
    float target_rate = server ? server->get_mix_rate() : 44100.0f;
    float global_rate_scale = server ? server->get_global_rate_scale() : 1.0f;
    float source = get_stream_sampling_rate() * p_rate_scale;
    float target = target_rate * global_rate_scale;
    uint64_t increment = uint64_t(double(source) / double(target) * double(FRACTION_ONE));

    for (int i = 0; i < p_frames; i++) {
        uint32_t idx = uint32_t(resample_position >> RESAMPLE_FRACTION_BITS);
        float mu = float(resample_position & (FRACTION_ONE - 1)) * (1.0f / float(FRACTION_ONE));
        const AudioFrame& y0 = resample_buffer[idx + 1];
        const AudioFrame& y1 = resample_buffer[idx + 2];
        const AudioFrame& y2 = resample_buffer[idx + 3];
        const AudioFrame& y3 = resample_buffer[idx + 4];
        float mu2 = mu * mu;
        // Catmull-Rom through y0..y3: y1 at mu 0, y2 at mu 1.
        AudioFrame a0 = ((y1 * 3.0f - y2 * 3.0f) + y3) - y0;
        AudioFrame a1 = (((y0 + y0) - y1 * 5.0f) + y2 * 4.0f) - y3;
        AudioFrame a2 = y2 - y0;
        AudioFrame a3 = y1 + y1;
        p_buffer[i] = (((a0 * mu) * mu2 + a1 * mu2) + a2 * mu + a3) * 0.5f;

        resample_position += increment;
        while (resample_position >= BLOCK_LENGTH) {
            _refill_block();
            resample_position -= BLOCK_LENGTH;
        }
    }
}
