#pragma once

// The base of the audio output drivers and the registry the platform fills.
// A driver owns a mix thread that asks the audio server for the next chunk
// of interleaved signed 32-bit samples (audio_server_process: the audio
// server's mix once it has buses, else the plain mix function) and writes it
// to its device; recorded samples go into the capture ring buffer here. The
// driver's lock is the audio server's lock.

#include <cstdint>

#include "core/array.h"
#include "core/error_list.h"
#include "core/ustring.h"
#include "core/vector.h"

class AudioDriver {
    friend class AudioDriverManager;

public:
    enum SpeakerMode {
        SPEAKER_MODE_STEREO,
        SPEAKER_SURROUND_31,
        SPEAKER_SURROUND_51,
        SPEAKER_SURROUND_71,
    };

    // The audio server's mix step: fills p_frames frames of p_channels
    // interleaved samples in the range -1..1. Set by the audio server.
    typedef void (*MixFunc)(void* p_user, int p_frames, float* p_buffer, int p_channels);

private:
    static AudioDriver* singleton;
    static MixFunc mix_func;
    static void* mix_user;

    uint64_t _last_mix_time = 0;
    uint64_t _last_mix_frames = 0;
    Vector<float> mix_scratch;

protected:
    Vector<int32_t> input_buffer;
    unsigned int input_position = 0;
    unsigned int input_size = 0;

    // Has the audio server fill p_frames frames (silence while it has no
    // mix step), clamped to -1..1 and scaled to the 32-bit range.
    void audio_server_process(int p_frames, int32_t* p_buffer, bool p_update_mix_time = true);
    void update_mix_time(int p_frames);
    // Sizes the capture ring buffer for p_frames frames: two channels, four times over.
    void input_buffer_init(int p_frames);
    void input_buffer_write(int32_t p_sample);

public:
    static AudioDriver* get_singleton() { return singleton; }
    void set_singleton() { singleton = this; }
    static void set_mix_func(MixFunc p_func, void* p_user);

    virtual const char* get_name() const = 0;
    virtual Error init() = 0;
    virtual void start() = 0;
    virtual int get_mix_rate() const = 0;
    virtual SpeakerMode get_speaker_mode() const = 0;
    virtual Array get_device_list();
    virtual String get_device();
    virtual void set_device(String p_device) { (void)p_device; }
    virtual void lock() = 0;
    virtual void unlock() = 0;
    virtual void finish() = 0;
    virtual Error capture_start() { return FAILED; }
    virtual Error capture_stop() { return FAILED; }
    virtual void capture_set_device(const String& p_name) { (void)p_name; }
    virtual String capture_get_device() { return "Default"; }
    virtual Array capture_get_device_list();
    virtual float get_latency() { return 0; }

    // Seconds since the last mix was requested, and until the next one is
    // due (negative when it is overdue).
    double get_time_since_last_mix();
    double get_time_to_next_mix();

    SpeakerMode get_speaker_mode_by_total_channels(int p_channels) const;
    int get_total_channels_by_speaker_mode(SpeakerMode p_mode) const;

    uint64_t get_last_mix_frames() const { return _last_mix_frames; }
    uint64_t get_last_mix_time() const { return _last_mix_time; }
    const Vector<int32_t>& get_input_buffer() const { return input_buffer; }
    unsigned int get_input_position() const { return input_position; }
    unsigned int get_input_size() const { return input_size; }

    virtual ~AudioDriver() = default;
};

class AudioDriverDummy;

// The audio drivers the platform registers, in the order it registers them,
// with the dummy driver always last.
class AudioDriverManager {
public:
    // The platform registers a handful; a fixed table keeps lookups lock-free.
    static constexpr int MAX_DRIVERS = 10;

private:
    static AudioDriverDummy dummy_driver; // defined where its class is complete
    static AudioDriver* drivers[MAX_DRIVERS];
    static int driver_count;

public:
    // Puts a driver before the dummy one; at most MAX_DRIVERS in all (reported beyond that).
    static void add_driver(AudioDriver* p_driver);
    // Takes a driver out of the table again, as its owner must before the
    // driver is destroyed, so that the table never holds a dangling pointer;
    // a driver that was the current one stops being it. The dummy driver
    // stays, and a driver that is not in the table is reported.
    static void remove_driver(AudioDriver* p_driver);
    // Defines the audio settings, then starts the driver at the index or,
    // failing that, the first of the others whose init succeeds.
    static void initialize(int p_driver);
    static int get_driver_count() { return driver_count; }
    // The driver at that index, or null after an index report.
    static AudioDriver* get_driver(int p_driver);
};
