#include "servers/audio_server.h"

#include <cmath>

#include "core/class_db.h"
#include "core/singleton_slot.h"
#include "core/error_macros.h"
#include "core/project_settings.h"
#include "servers/audio/audio_driver.h"

AudioServer* AudioServer::singleton = nullptr;

bool AudioServer::CallbackItem::operator<(const CallbackItem& p_o) const {
    if (callback != p_o.callback) return reinterpret_cast<uintptr_t>(callback) < reinterpret_cast<uintptr_t>(p_o.callback);
    return reinterpret_cast<uintptr_t>(userdata) < reinterpret_cast<uintptr_t>(p_o.userdata);
}

float AudioServer::db_to_linear(float p_db) {
    return std::exp(p_db * 0.115129255f);
}

float AudioServer::linear_to_db(float p_linear) {
    return std::log(p_linear) * 8.6858892f;
}

AudioServer::AudioServer() {
    // Scripts can make more of these: only the one start-up made is the server.
    singleton_claim(singleton, this);
}

AudioServer::~AudioServer() {
    for (int i = 0; i < buses.size(); i++) _delete_bus(buses[i]);
    singleton_release(singleton, this);
}

void AudioServer::init() {
    channel_disable_threshold_db = float(GLOBAL_DEF("audio/channel_disable_threshold_db", -60.0));
    float disable_time = float(GLOBAL_DEF("audio/channel_disable_time", 2.0));
    channel_disable_frames = uint32_t(get_mix_rate() * disable_time);
    buffer_size = 1024;
    init_channels_and_buffers();
    set_bus_count(1);
    set_bus_name(0, "Master");
    if (AudioDriver::get_singleton()) AudioDriver::get_singleton()->start();
    GLOBAL_DEF("audio/video_delay_compensation_ms", 0);
}

void AudioServer::finish() {
    // Every driver's thread stops before the buses it mixes go away.
    for (int i = 0; i < AudioDriverManager::get_driver_count(); i++) AudioDriverManager::get_driver(i)->finish();
    lock();
    for (int i = 0; i < buses.size(); i++) _delete_bus(buses[i]);
    buses.clear();
    bus_map.clear();
    to_mix = 0;
    unlock();
}

void AudioServer::update() {
    for (const Set<CallbackItem>::Element* e = update_callbacks.front(); e; e = e->next())
        e->get().callback(e->get().userdata);
}

void AudioServer::lock() {
    if (AudioDriver::get_singleton()) AudioDriver::get_singleton()->lock();
}

void AudioServer::unlock() {
    if (AudioDriver::get_singleton()) AudioDriver::get_singleton()->unlock();
}

AudioServer::SpeakerMode AudioServer::get_speaker_mode() const {
    if (!AudioDriver::get_singleton()) return SPEAKER_MODE_STEREO;
    return SpeakerMode(AudioDriver::get_singleton()->get_speaker_mode());
}

float AudioServer::get_mix_rate() const {
    if (!AudioDriver::get_singleton()) return 44100.0f;
    return float(AudioDriver::get_singleton()->get_mix_rate());
}

double AudioServer::get_output_latency() const {
    if (!AudioDriver::get_singleton()) return 0;
    return double(AudioDriver::get_singleton()->get_latency());
}

double AudioServer::get_time_to_next_mix() const {
    if (!AudioDriver::get_singleton()) return 0;
    return AudioDriver::get_singleton()->get_time_to_next_mix();
}

double AudioServer::get_time_since_last_mix() const {
    if (!AudioDriver::get_singleton()) return 0;
    return AudioDriver::get_singleton()->get_time_since_last_mix();
}

int AudioServer::get_channel_count_for_mode(SpeakerMode p_mode) {
    switch (p_mode) {
        case SPEAKER_MODE_STEREO:
            return 1;
        case SPEAKER_SURROUND_31:
            return 2;
        case SPEAKER_SURROUND_51:
            return 3;
        case SPEAKER_SURROUND_71:
            return 4;
    }
    ERR_FAIL_V(1);
}

void AudioServer::set_global_rate_scale(float p_scale) {
    ERR_FAIL_COND(p_scale <= 0);
    global_rate_scale = p_scale;
}

void AudioServer::_resize_bus_channels(Bus* p_bus) {
    p_bus->channels.resize(channel_count);
    for (int k = 0; k < channel_count; k++) p_bus->channels.ptrw()[k].buffer.resize(int(buffer_size));
}

void AudioServer::init_channels_and_buffers() {
    channel_count = get_channel_count_for_mode(get_speaker_mode());
    temp_buffer.resize(channel_count);
    for (int k = 0; k < channel_count; k++) temp_buffer.ptrw()[k].resize(int(buffer_size));
    for (int i = 0; i < buses.size(); i++) {
        _resize_bus_channels(buses[i]);
        _update_bus_effects(i);
    }
}
