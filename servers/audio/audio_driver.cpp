#include "servers/audio/audio_driver.h"

#include "core/error_macros.h"
#include "core/os/os.h"
#include "core/project_settings.h"
#include "servers/audio/audio_driver_dummy.h"
#include "servers/audio_server.h"

AudioDriver* AudioDriver::singleton = nullptr;
AudioDriver::MixFunc AudioDriver::mix_func = nullptr;
void* AudioDriver::mix_user = nullptr;

AudioDriverDummy AudioDriverManager::dummy_driver;
AudioDriver* AudioDriverManager::drivers[MAX_DRIVERS] = {&AudioDriverManager::dummy_driver};
int AudioDriverManager::driver_count = 1;

void AudioDriver::set_mix_func(MixFunc p_func, void* p_user) {
    mix_func = p_func;
    mix_user = p_user;
}

void AudioDriver::update_mix_time(int p_frames) {
    _last_mix_frames = uint64_t(p_frames);
    if (OS::get_singleton()) _last_mix_time = OS::get_singleton()->get_ticks_usec();
}

void AudioDriver::audio_server_process(int p_frames, int32_t* p_buffer, bool p_update_mix_time) {
    if (p_update_mix_time) update_mix_time(p_frames);
    AudioServer* server = AudioServer::get_singleton();
    if (server && server->get_bus_count() > 0) {
        server->_driver_process(p_frames, p_buffer);
        return;
    }
    int channels = get_total_channels_by_speaker_mode(get_speaker_mode());
    int samples = p_frames * channels;
    if (!mix_func) {
        for (int i = 0; i < samples; i++) p_buffer[i] = 0;
        return;
    }
    if (mix_scratch.size() < samples) mix_scratch.resize(samples);
    float* mixed = mix_scratch.ptrw();
    for (int i = 0; i < samples; i++) mixed[i] = 0.0f;
    mix_func(mix_user, p_frames, mixed, channels);
    for (int i = 0; i < samples; i++) {
        float s = mixed[i];
        s = s < -1.0f ? -1.0f : (s > 1.0f ? 1.0f : s);
        p_buffer[i] = int32_t(double(s) * 2147483647.0);
    }
}

void AudioDriver::input_buffer_init(int p_frames) {
    const int input_buffer_channels = 2;
    input_buffer.resize(p_frames * input_buffer_channels * 4);
    input_position = 0;
    input_size = 0;
}

void AudioDriver::input_buffer_write(int32_t p_sample) {
    if (int(input_position) < input_buffer.size()) {
        input_buffer.ptrw()[input_position++] = p_sample;
        if (int(input_position) >= input_buffer.size()) input_position = 0;
        if (int(input_size) < input_buffer.size()) input_size++;
    } else {
        WARN_PRINT("input_buffer_write: Invalid input_position=" + itos(input_position) +
                   " input_buffer.size()=" + itos(input_buffer.size()));
    }
}

Array AudioDriver::get_device_list() {
    Array list;
    list.push_back("Default");
    return list;
}

String AudioDriver::get_device() {
    return "Default";
}

Array AudioDriver::capture_get_device_list() {
    Array list;
    list.push_back("Default");
    return list;
}

AudioDriver::SpeakerMode AudioDriver::get_speaker_mode_by_total_channels(int p_channels) const {
    switch (p_channels) {
        case 4:
            return SPEAKER_SURROUND_31;
        case 6:
            return SPEAKER_SURROUND_51;
        case 8:
            return SPEAKER_SURROUND_71;
        default:
            return SPEAKER_MODE_STEREO;
    }
}

int AudioDriver::get_total_channels_by_speaker_mode(SpeakerMode p_mode) const {
    switch (p_mode) {
        case SPEAKER_MODE_STEREO:
        case SPEAKER_SURROUND_31:
        case SPEAKER_SURROUND_51:
        case SPEAKER_SURROUND_71:
            return 2 * int(p_mode) + 2;
    }
    ERR_FAIL_V(2);
}

double AudioDriver::get_time_since_last_mix() {
    lock();
    uint64_t last = _last_mix_time;
    unlock();
    uint64_t now = OS::get_singleton() ? OS::get_singleton()->get_ticks_usec() : last;
    return double(now - last) / 1000000.0;
}

double AudioDriver::get_time_to_next_mix() {
    lock();
    uint64_t last = _last_mix_time;
    uint64_t frames = _last_mix_frames;
    unlock();
    uint64_t now = OS::get_singleton() ? OS::get_singleton()->get_ticks_usec() : last;
    int rate = get_mix_rate();
    double period = rate > 0 ? double(frames) / double(rate) : 0.0;
    return period - double(now - last) / 1000000.0;
}

void AudioDriverManager::add_driver(AudioDriver* p_driver) {
    ERR_FAIL_COND(driver_count >= MAX_DRIVERS);
    // The dummy driver moves up one place so that it stays last.
    drivers[driver_count] = drivers[driver_count - 1];
    drivers[driver_count - 1] = p_driver;
    driver_count++;
}

void AudioDriverManager::remove_driver(AudioDriver* p_driver) {
    ERR_FAIL_COND(p_driver == &dummy_driver);
    int index = -1;
    for (int i = 0; i < driver_count && index < 0; i++) {
        if (drivers[i] == p_driver) index = i;
    }
    ERR_FAIL_COND_MSG(index < 0, "The audio driver is not registered.");
    for (int i = index; i < driver_count - 1; i++) drivers[i] = drivers[i + 1];
    driver_count--;
    drivers[driver_count] = nullptr;
    if (AudioDriver::singleton == p_driver) AudioDriver::singleton = nullptr;
}

AudioDriver* AudioDriverManager::get_driver(int p_driver) {
    ERR_FAIL_INDEX_V(p_driver, driver_count, nullptr);
    return drivers[p_driver];
}

void AudioDriverManager::initialize(int p_driver) {
    GLOBAL_DEF("audio/enable_audio_input", false);
    _GLOBAL_DEF("audio/mix_rate", 44100, true);
    _GLOBAL_DEF("audio/mix_rate.web", 0, true);
    _GLOBAL_DEF("audio/output_latency", 15, true);
    _GLOBAL_DEF("audio/output_latency.web", 50, true);

    int failed_driver = -1;
    if (p_driver >= 0 && p_driver < driver_count) {
        if (drivers[p_driver]->init() == OK) {
            drivers[p_driver]->set_singleton();
            return;
        }
        failed_driver = p_driver;
    }
    for (int i = 0; i < driver_count; i++) {
        if (i == failed_driver) continue;
        if (drivers[i]->init() == OK) {
            drivers[i]->set_singleton();
            if (drivers[i] == &dummy_driver && driver_count > 1)
                WARN_PRINT("All audio drivers failed, falling back to the dummy driver.");
            return;
        }
    }
}

// The OS answers its audio driver queries from this registry; they are
// defined here so that the core library does not depend on the servers.
int OS::get_audio_driver_count() const {
    return AudioDriverManager::get_driver_count();
}

const char* OS::get_audio_driver_name(int p_driver) const {
    AudioDriver* driver = AudioDriverManager::get_driver(p_driver);
    ERR_FAIL_COND_V_MSG(!driver, "", "Cannot get audio driver at index '" + itos(p_driver) + "'.");
    return driver->get_name();
}
