#include "servers/audio/audio_driver.h"

#include "core/error_macros.h"
#include "core/os/os.h"

AudioDriver* AudioDriverManager::drivers[MAX_DRIVERS] = {};
int AudioDriverManager::driver_count = 0;

void AudioDriverManager::add_driver(AudioDriver* p_driver) {
    ERR_FAIL_COND(driver_count >= MAX_DRIVERS);
    drivers[driver_count++] = p_driver;
}

AudioDriver* AudioDriverManager::get_driver(int p_driver) {
    ERR_FAIL_INDEX_V(p_driver, driver_count, nullptr);
    return drivers[p_driver];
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
