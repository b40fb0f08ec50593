#include <cmath>
#include <cstdlib>

#include "core/error_macros.h"
#include "servers/audio/audio_driver.h"
#include "servers/audio_server.h"

namespace {

// The driver's integer format: 20 significant bits shifted left by 11,
// clamped to -1..1; a NaN (a broken effect) is silence rather than the
// undefined conversion it would otherwise meet.
int32_t audio_mix_to_int32(float p_v) {
    float v = p_v > 1.0f ? 1.0f : (p_v < -1.0f ? -1.0f : p_v);
    if (v != v) v = 0.0f;
    // Shifting the two's complement bits is multiplying by 2048, sign and all.
    return int32_t(uint32_t(int32_t(v * 1048575.0f)) << 11);
}

} // namespace

void AudioServer::_driver_process(int p_frames, int32_t* p_buffer) {
    if (channel_count != get_channel_count_for_mode(get_speaker_mode())) init_channels_and_buffers();
    ERR_FAIL_COND_MSG(buses.size() == 0 && p_frames, "AudioServer bus count is less than 1.");
    int todo = p_frames;
    const Bus* master = nullptr;
    while (todo > 0) {
        if (to_mix == 0) _mix_step();
        master = buses[0];
        int count = to_mix < todo ? to_mix : todo;
        int pairs = master->channels.size();
        int from = int(buffer_size) - to_mix;
        const int stride = 2 * pairs;
        for (int k = 0; k < pairs; k++) {
            const Bus::Channel& channel = master->channels[k];
            const AudioFrame* src = channel.buffer.ptr() + from;
            int32_t* dst = p_buffer + (p_frames - todo) * stride + 2 * k;
            if (channel.active) {
                for (int j = 0; j < count; j++) {
                    dst[j * stride] = audio_mix_to_int32(src[j].l);
                    dst[j * stride + 1] = audio_mix_to_int32(src[j].r);
                }
            } else {
                for (int j = 0; j < count; j++) {
                    dst[j * stride] = 0;
                    dst[j * stride + 1] = 0;
                }
            }
        }
        to_mix -= count;
        todo -= count;
    }
}

int AudioServer::_send_target(const Bus* p_bus) const {
    if (p_bus->index_cache == 0) return -1;
    const Map<StringName, Bus*>::Element* e = bus_map.find(p_bus->send);
    if (e && e->get()->index_cache < p_bus->index_cache) return e->get()->index_cache;
    return 0;
}

bool AudioServer::_solo_pass() {
    bool solo_mode = false;
    for (int i = 0; i < buses.size(); i++) {
        Bus* bus = buses[i];
        bus->index_cache = i;
        Bus::Channel* channels = bus->channels.ptrw();
        for (int k = 0; k < bus->channels.size(); k++) channels[k].used = false;
        if (!bus->solo.load(std::memory_order_relaxed)) {
            bus->soloed = false;
            continue;
        }
        solo_mode = true;
        bus->soloed = true;
        const Bus* current = bus;
        while (current->index_cache != 0) {
            Bus* next = buses[_send_target(current)];
            next->soloed = true;
            current = next;
        }
    }
    return solo_mode;
}

void AudioServer::_mix_bus_effects(Bus* p_bus) {
    Bus::Channel* channels = p_bus->channels.ptrw();
    Vector<AudioFrame>* scratch = temp_buffer.ptrw();
    for (int j = 0; j < p_bus->effects.size(); j++) {
        bool& enabled_flag = const_cast<bool&>(p_bus->effects[j].enabled);
        if (!std::atomic_ref<bool>(enabled_flag).load(std::memory_order_relaxed)) continue;
        for (int k = 0; k < p_bus->channels.size(); k++) {
            Bus::Channel& channel = channels[k];
            const Ref<AudioEffectInstance>& fx = channel.effect_instances[j];
            // An effect that could not make an instance passes the sound through.
            if (fx.is_null() || !(channel.active || fx->process_silence())) continue;
            fx->process(channel.buffer.ptr(), scratch[k].ptrw(), int(buffer_size));
            Vector<AudioFrame> processed = scratch[k];
            scratch[k] = channel.buffer;
            channel.buffer = processed;
        }
    }
}

void AudioServer::_mix_bus(Bus* p_bus, bool p_solo_mode) {
    Bus::Channel* channels = p_bus->channels.ptrw();
    for (int k = 0; k < p_bus->channels.size(); k++) {
        if (channels[k].active && !channels[k].used) {
            AudioFrame* buf = channels[k].buffer.ptrw();
            for (uint32_t f = 0; f < buffer_size; f++) buf[f] = AudioFrame();
        }
    }
    if (!p_bus->bypass.load(std::memory_order_relaxed)) _mix_bus_effects(p_bus);

    int send = _send_target(p_bus);
    float gain = db_to_linear(p_bus->volume_db.load(std::memory_order_relaxed));
    if (p_solo_mode ? !p_bus->soloed : p_bus->mute.load(std::memory_order_relaxed)) gain = 0.0f;
    float threshold = db_to_linear(channel_disable_threshold_db);

    for (int k = 0; k < p_bus->channels.size(); k++) {
        Bus::Channel& channel = channels[k];
        if (!channel.active) {
            channel.peak_volume = AudioFrame(SILENT_PEAK_DB, SILENT_PEAK_DB);
            continue;
        }
        AudioFrame* buf = channel.buffer.ptrw();
        float peak_l = 0.0f, peak_r = 0.0f;
        for (uint32_t f = 0; f < buffer_size; f++) {
            buf[f] *= gain;
            // As fmax, NaN ignored, without its library call per sample.
            const float abs_l = std::fabs(buf[f].l), abs_r = std::fabs(buf[f].r);
            peak_l = abs_l > peak_l ? abs_l : peak_l;
            peak_r = abs_r > peak_r ? abs_r : peak_r;
        }
        channel.peak_volume = AudioFrame(linear_to_db(peak_l + 1e-10f), linear_to_db(peak_r + 1e-10f));
        if (!channel.used) {
            const uint64_t now = mix_frames.load(std::memory_order_relaxed);
            if (std::fmax(peak_l, peak_r) > threshold) {
                channel.last_mix_with_audio = now;
            } else if (now - channel.last_mix_with_audio > channel_disable_frames) {
                channel.active = false;
                channel.peak_volume = AudioFrame(SILENT_PEAK_DB, SILENT_PEAK_DB);
                continue;
            }
        }
        if (send < 0) continue;
        AudioFrame* target = thread_get_channel_mix_buffer(send, k);
        for (uint32_t f = 0; f < buffer_size; f++) target[f] += buf[f];
    }
}

void AudioServer::_mix_step() {
    bool solo_mode = _solo_pass();

    for (const Set<CallbackItem>::Element* e = callbacks.front(); e; e = e->next()) e->get().callback(e->get().userdata);

    for (int i = buses.size() - 1; i >= 0; i--) _mix_bus(buses[i], solo_mode);
    mix_frames.fetch_add(buffer_size, std::memory_order_relaxed);
    to_mix = int(buffer_size);
}

AudioFrame* AudioServer::thread_get_channel_mix_buffer(int p_bus, int p_buffer) {
    ERR_FAIL_INDEX_V(p_bus, buses.size(), nullptr);
    ERR_FAIL_INDEX_V(p_buffer, buses[p_bus]->channels.size(), nullptr);
    Bus::Channel& channel = buses[p_bus]->channels.ptrw()[p_buffer];
    AudioFrame* buf = channel.buffer.ptrw();
    if (!channel.used) {
        channel.used = true;
        channel.active = true;
        channel.last_mix_with_audio = mix_frames.load(std::memory_order_relaxed);
        for (uint32_t f = 0; f < buffer_size; f++) buf[f] = AudioFrame();
    }
    return buf;
}

bool AudioServer::thread_has_channel_mix_buffer(int p_bus, int p_buffer) const {
    return p_bus >= 0 && p_bus < buses.size() && p_buffer >= 0 && p_buffer < buses[p_bus]->channels.size();
}

int AudioServer::thread_find_bus_index(const StringName& p_name) const {
    const Map<StringName, Bus*>::Element* e = bus_map.find(p_name);
    return e ? e->get()->index_cache : 0;
}

void AudioServer::add_callback(AudioCallback p_callback, void* p_userdata) {
    lock();
    callbacks.insert(CallbackItem{p_callback, p_userdata});
    unlock();
}

void AudioServer::remove_callback(AudioCallback p_callback, void* p_userdata) {
    lock();
    callbacks.erase(CallbackItem{p_callback, p_userdata});
    unlock();
}

void AudioServer::add_update_callback(AudioCallback p_callback, void* p_userdata) {
    lock();
    update_callbacks.insert(CallbackItem{p_callback, p_userdata});
    unlock();
}

void AudioServer::remove_update_callback(AudioCallback p_callback, void* p_userdata) {
    lock();
    update_callbacks.erase(CallbackItem{p_callback, p_userdata});
    unlock();
}
