#include <cstring>

#include "core/error_macros.h"
#include "core/os/memory.h"
#include "servers/audio_server.h"

void* AudioServer::audio_data_alloc(uint32_t p_size, const uint8_t* p_source) {
    void* ad = Memory::alloc_static(p_size, false);
    ERR_FAIL_COND_V(!ad, nullptr);
    if (p_source) memcpy(ad, p_source, p_size);
    MutexGuard guard(audio_data_mutex);
    audio_data_blocks.insert(ad, p_size);
    uint64_t total = audio_data_total_bytes.load() + p_size;
    audio_data_total_bytes.store(total);
    if (total > audio_data_peak_bytes.load()) audio_data_peak_bytes.store(total);
    return ad;
}

void AudioServer::audio_data_free(void* p_data) {
    MutexGuard guard(audio_data_mutex);
    Map<void*, uint32_t>::Element* e = audio_data_blocks.find(p_data);
    ERR_FAIL_COND_MSG(!e, "Method failed.");
    audio_data_total_bytes.store(audio_data_total_bytes.load() - e->get());
    audio_data_blocks.erase(p_data);
    Memory::free_static(p_data, false);
}
