#pragma once

// The audio driver that always works: it has no device, yet its thread runs
// the audio server's mix step at the pace of the configured mix rate, so that
// players, effects and timing behave as with a real device while the mixed
// samples are thrown away.

#include <atomic>
#include <cstdint>

#include "core/os/mutex.h"
#include "core/os/thread.h"
#include "servers/audio/audio_driver.h"

class AudioDriverDummy : public AudioDriver {
public:
    // A buffer never shorter than this: a tiny latency would otherwise run
    // the mix step in a near busy loop.
    static constexpr uint32_t MIN_BUFFER_FRAMES = 64;
    // And never longer than this: an absurd latency must not allocate gigabytes.
    static constexpr uint32_t MAX_BUFFER_FRAMES = 65536;
    static constexpr uint32_t FALLBACK_MIX_RATE = 44100;

private:
    // Made by init: the one driver object is built during static
    // initialisation, before the thread ids it would compare with exist.
    Thread* mix_thread = nullptr;
    Mutex driver_mutex;
    int32_t* sample_buffer = nullptr;
    uint32_t buffer_frame_count = 0;
    uint32_t mix_rate = FALLBACK_MIX_RATE;
    SpeakerMode speaker_mode = SPEAKER_MODE_STEREO;
    int output_channels = 2;
    std::atomic<bool> mixing_enabled{false};
    std::atomic<bool> stop_requested{false};

    static void thread_func(void* p_driver);

public:
    // The frames per pass for a latency and a rate: the power of two nearest
    // to latency x rate / 1000, within MIN_BUFFER_FRAMES..MAX_BUFFER_FRAMES.
    static uint32_t buffer_frames_for(uint32_t p_latency_ms, uint32_t p_mix_rate);
    // The pause between passes in microseconds.
    static uint32_t pause_usec_for(uint32_t p_frames, uint32_t p_mix_rate);

    const char* get_name() const override { return "Dummy"; }
    Error init() override;
    void start() override;
    int get_mix_rate() const override { return int(mix_rate); }
    SpeakerMode get_speaker_mode() const override { return speaker_mode; }
    void lock() override { driver_mutex.lock(); }
    void unlock() override { driver_mutex.unlock(); }
    void finish() override;

    uint32_t get_buffer_frame_count() const { return buffer_frame_count; }
    bool is_mixing() const { return mixing_enabled.load(); }

    AudioDriverDummy() = default;
    // Joins a thread still running at process exit, which would otherwise
    // outlive the object it reads.
    ~AudioDriverDummy() override;
};
