#pragma once

// The audio server mixes all sound through an ordered list of buses. Bus 0
// is "Master" and goes to the driver; every other bus feeds the bus named by
// its send when that bus lies lower in the list, and the master otherwise.
// Sources take part through mix callbacks that add frames into bus channel
// buffers on the driver's thread; the mix step then runs the buses from the
// last to the master (effects, gain, solo and mute, peaks, silence
// detection, sends) and hands the master out as 32-bit integers.

#include <atomic>
#include <cstdint>

#include "core/array.h"
#include "core/map.h"
#include "core/os/mutex.h"
#include "core/object.h"
#include "core/reference.h"
#include "core/set.h"
#include "core/string_name.h"
#include "core/type_info.h"
#include "core/ustring.h"
#include "core/vector.h"
#include "servers/audio/audio_effect.h"
#include "servers/audio/audio_frame.h"
#include "servers/audio_server_bus_layout.h"

class AudioServer : public Object {
    ORVCLASS(AudioServer, Object);

public:
    enum SpeakerMode {
        SPEAKER_MODE_STEREO,
        SPEAKER_SURROUND_31,
        SPEAKER_SURROUND_51,
        SPEAKER_SURROUND_71,
    };

    typedef void (*AudioCallback)(void* p_userdata);

    static constexpr int MAX_BUSES = 256;
    static constexpr float SILENT_PEAK_DB = -200.0f;

    struct CallbackItem {
        AudioCallback callback = nullptr;
        void* userdata = nullptr;
        bool operator<(const CallbackItem& p_o) const;
    };

    struct Bus {
        struct Channel {
            bool used = false;
            bool active = false;
            AudioFrame peak_volume = AudioFrame(SILENT_PEAK_DB, SILENT_PEAK_DB);
            Vector<AudioFrame> buffer;
            Vector<Ref<AudioEffectInstance>> effect_instances;
            uint64_t last_mix_with_audio = 0;
        };
        struct Effect {
            Ref<AudioEffect> effect;
            bool enabled = true; // read and written as an atomic
        };

        StringName name;
        std::atomic<bool> solo{false};
        std::atomic<bool> mute{false};
        std::atomic<bool> bypass{false};
        bool soloed = false;
        Vector<Channel> channels;
        Vector<Effect> effects;
        std::atomic<float> volume_db{0.0f};
        StringName send;
        int index_cache = 0;
    };

private:
    static AudioServer* singleton;

    uint32_t buffer_size = 0;
    // Read by other threads to see the mix advance.
    std::atomic<uint64_t> mix_frames{0};
    float channel_disable_threshold_db = -60.0f;
    uint32_t channel_disable_frames = 0;
    int channel_count = 0;
    int to_mix = 0;
    float global_rate_scale = 1.0f;

    Vector<Vector<AudioFrame>> temp_buffer;
    Vector<Bus*> buses;
    Map<StringName, Bus*> bus_map;
    Set<CallbackItem> callbacks;
    Set<CallbackItem> update_callbacks;

    Map<void*, uint32_t> audio_data_blocks;
    // Read without the lock by the usage queries.
    std::atomic<uint64_t> audio_data_total_bytes{0};
    std::atomic<uint64_t> audio_data_peak_bytes{0};
    Mutex audio_data_mutex;

    // The first free name of base, "base 2", "base 3"... among buses 0..p_limit-1.
    String _unique_bus_name(const String& p_base, int p_limit) const;
    Bus* _new_bus(const String& p_name) const;
    void _delete_bus(Bus* p_bus);
    void _resize_bus_channels(Bus* p_bus);
    int _send_target(const Bus* p_bus) const;
    // Marks the buses on the route of every soloed bus; true when any is soloed.
    bool _solo_pass();
    void _mix_bus(Bus* p_bus, bool p_solo_mode);
    void _mix_bus_effects(Bus* p_bus);
    void _mix_step();

protected:
    static void _bind_methods();

public:
    static AudioServer* get_singleton() { return singleton; }

    // Decibel conversions in single precision, as the whole mix uses them.
    static float db_to_linear(float p_db);
    static float linear_to_db(float p_linear);

    virtual void init();
    virtual void finish();
    virtual void update();
    // Applies the project's bus layout file when there is one.
    virtual void load_default_bus_layout();
    virtual void lock();
    virtual void unlock();
    virtual SpeakerMode get_speaker_mode() const;
    virtual float get_mix_rate() const;
    virtual float read_output_peak_db() const { return 0; }
    virtual double get_output_latency() const;
    virtual double get_time_to_next_mix() const;
    virtual double get_time_since_last_mix() const;

    // Sizes the scratch and every bus's channels from the driver's speaker
    // mode and rebuilds every bus's effect instances.
    void init_channels_and_buffers();
    static int get_channel_count_for_mode(SpeakerMode p_mode);

    void set_global_rate_scale(float p_scale);
    float get_global_rate_scale() const { return global_rate_scale; }

    // Bus list.
    int get_bus_count() const { return buses.size(); }
    void set_bus_count(int p_count);
    void add_bus(int p_at_pos = -1);
    void remove_bus(int p_index);
    void move_bus(int p_bus, int p_to_pos);
    void set_bus_name(int p_bus, const String& p_name);
    String get_bus_name(int p_bus) const;
    int get_bus_index(const StringName& p_name) const;
    int get_bus_channels(int p_bus) const;

    // Bus settings.
    void set_bus_volume_db(int p_bus, float p_volume_db);
    float get_bus_volume_db(int p_bus) const;
    void set_bus_send(int p_bus, const StringName& p_send);
    StringName get_bus_send(int p_bus) const;
    void set_bus_solo(int p_bus, bool p_enable);
    bool is_bus_solo(int p_bus) const;
    void set_bus_mute(int p_bus, bool p_enable);
    bool is_bus_mute(int p_bus) const;
    void set_bus_bypass_effects(int p_bus, bool p_enable);
    bool is_bus_bypassing_effects(int p_bus) const;

    // Effect chains.
    void add_bus_effect(int p_bus, const Ref<AudioEffect>& p_effect, int p_at_pos = -1);
    void remove_bus_effect(int p_bus, int p_effect);
    void swap_bus_effects(int p_bus, int p_effect, int p_by_effect);
    int get_bus_effect_count(int p_bus) const;
    Ref<AudioEffect> get_bus_effect(int p_bus, int p_effect) const;
    Ref<AudioEffectInstance> get_bus_effect_instance(int p_bus, int p_effect, int p_channel = 0) const;
    void set_bus_effect_enabled(int p_bus, int p_effect, bool p_enabled);
    bool is_bus_effect_enabled(int p_bus, int p_effect) const;
    void _update_bus_effects(int p_bus);

    // Meters.
    float get_bus_peak_volume_left_db(int p_bus, int p_channel) const;
    float get_bus_peak_volume_right_db(int p_bus, int p_channel) const;
    bool is_bus_channel_active(int p_bus, int p_channel) const;

    // Replaces every bus by those of the layout (no signal); a null or empty
    // layout is refused.
    void set_bus_layout(const Ref<AudioBusLayout>& p_bus_layout);
    // A layout sharing the current buses' settings and effect objects.
    Ref<AudioBusLayout> generate_bus_layout() const;

    // Output and capture devices, as the current driver offers them.
    Array get_device_list();
    String get_device();
    void set_device(String p_device);
    Array capture_get_device_list();
    String capture_get_device();
    void capture_set_device(const String& p_name);

    // The driver side: p_frames frames of 2 x (master pairs) interleaved samples.
    void _driver_process(int p_frames, int32_t* p_buffer);

    // For mix callbacks and effects on the driver's thread (no locking).
    AudioFrame* thread_get_channel_mix_buffer(int p_bus, int p_buffer);
    bool thread_has_channel_mix_buffer(int p_bus, int p_buffer) const;
    int thread_get_mix_buffer_size() const { return int(buffer_size); }
    int thread_find_bus_index(const StringName& p_name) const;

    void add_callback(AudioCallback p_callback, void* p_userdata);
    void remove_callback(AudioCallback p_callback, void* p_userdata);
    void add_update_callback(AudioCallback p_callback, void* p_userdata);
    void remove_update_callback(AudioCallback p_callback, void* p_userdata);

    // Audio data blocks for streams' sample data, from any thread. A block
    // holds exactly p_size bytes, copied from p_source when it is not null.
    void* audio_data_alloc(uint32_t p_size, const uint8_t* p_source = nullptr);
    // Frees a block audio_data_alloc made; anything else is reported and left alone.
    void audio_data_free(void* p_data);
    uint64_t audio_data_get_total_memory_usage() const { return audio_data_total_bytes.load(); }
    uint64_t audio_data_get_max_memory_usage() const { return audio_data_peak_bytes.load(); }

    uint64_t get_mix_frames() const { return mix_frames.load(std::memory_order_relaxed); }

    AudioServer();
    ~AudioServer() override;
};

VARIANT_ENUM_CAST(AudioServer::SpeakerMode)
