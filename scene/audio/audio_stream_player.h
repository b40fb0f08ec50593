#pragma once

// AudioStreamPlayer: the node that plays one stream into one bus of the
// audio server, with no position in the scene. Scripts drive it on the main
// thread; the server's mix step calls it on the driver's thread once per
// mix buffer while it is in the tree. Requests cross to the mix thread
// through atomics (a start position and three flags); the end of playback
// comes back through the internal-process notification, where the main
// thread emits "finished". Changing the stream or the bus takes the server
// lock, so the mix thread never sees either half changed.

#include <atomic>

#include "core/string_name.h"
#include "core/type_info.h"
#include "core/vector.h"
#include "scene/main/node.h"
#include "servers/audio/audio_frame.h"
#include "servers/audio/audio_stream.h"

class AudioStreamPlayer : public Node {
    ORVCLASS(AudioStreamPlayer, Node);

public:
    enum MixTarget {
        MIX_TARGET_STEREO,
        MIX_TARGET_SURROUND,
        MIX_TARGET_CENTER,
    };

    // A restart, stop or pause fades the old sound out over at most this many frames.
    static constexpr int SHORT_FADE_FRAMES = 128;
    // Replacing a playing stream fades its tail over this many frames.
    static constexpr int STREAM_CHANGE_FADE_FRAMES = 512;
    // The level every fade ends at; its linear gain is 0.0001.
    static constexpr float FADE_OUT_DB = -80.0f;

private:
    Ref<AudioStreamPlayback> playback;
    Ref<AudioStream> stream;
    Vector<AudioFrame> mix_frames;
    Vector<AudioFrame> fade_frames;
    bool fade_frames_pending = false;

    // Requests from the main thread: release stores, acquire loads.
    std::atomic<float> pending_start{-1.0f};
    std::atomic<bool> active{false};
    std::atomic<bool> stop_requested{false};
    std::atomic<bool> defer_start{false};

    // Written only by the mix thread, and by set_stream under the lock.
    float ramp_from_db = 0.0f;

    // Settings the mix thread reads as they are (relaxed).
    std::atomic<float> pitch_scale{1.0f};
    std::atomic<float> volume_db{0.0f};
    bool autoplay = false;
    std::atomic<bool> stream_paused{false};
    std::atomic<bool> pause_fade_pending{false};
    StringName bus;
    std::atomic<int> mix_target{MIX_TARGET_STEREO};

    // Mix thread.
    void _mix_internal(bool p_fade_out);
    void _mix_to_bus(const AudioFrame* p_frames, int p_amount);
    void _mix_audio();
    static void _mix_audios(void* p_self);

    // Main thread.
    void _finish_if_ended();
    void _set_playing(bool p_enable);
    bool _is_active() const;
    void _bus_layout_changed();

protected:
    void _validate_property(PropertyInfo& p_property) const override;
    void _notification(int p_what);
    static void _bind_methods();

public:
    void set_stream(Ref<AudioStream> p_stream);
    Ref<AudioStream> get_stream() const;

    void set_volume_db(float p_volume);
    float get_volume_db() const;

    // 0 or less is refused.
    void set_pitch_scale(float p_pitch_scale);
    float get_pitch_scale() const;

    void play(float p_from_pos = 0.0f);
    void seek(float p_seconds);
    void stop();
    bool is_playing() const;
    float get_playback_position();

    void set_bus(const StringName& p_bus);
    // The bus name when a bus has it, else "Master" (where the sound goes).
    StringName get_bus() const;

    void set_autoplay(bool p_enable);
    bool is_autoplay_enabled();

    void set_mix_target(MixTarget p_target);
    MixTarget get_mix_target() const;

    void set_stream_paused(bool p_pause);
    bool get_stream_paused() const;

    Ref<AudioStreamPlayback> get_stream_playback();

    AudioStreamPlayer();
    ~AudioStreamPlayer() override;
};

VARIANT_ENUM_CAST(AudioStreamPlayer::MixTarget)
