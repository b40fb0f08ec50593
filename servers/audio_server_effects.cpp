#include <atomic>

#include "core/error_macros.h"
#include "servers/audio_server.h"

void AudioServer::add_bus_effect(int p_bus, const Ref<AudioEffect>& p_effect, int p_at_pos) {
    ERR_FAIL_COND(p_effect.is_null());
    ERR_FAIL_INDEX(p_bus, buses.size());
    lock();
    Bus::Effect fx;
    fx.effect = p_effect;
    fx.enabled = true;
    Vector<Bus::Effect>& effects = buses[p_bus]->effects;
    if (p_at_pos < 0 || p_at_pos >= effects.size()) effects.push_back(fx);
    else effects.insert(p_at_pos, fx);
    _update_bus_effects(p_bus);
    unlock();
}

void AudioServer::remove_bus_effect(int p_bus, int p_effect) {
    ERR_FAIL_INDEX(p_bus, buses.size());
    lock();
    Vector<Bus::Effect>& effects = buses[p_bus]->effects;
    if (p_effect >= 0 && p_effect < effects.size()) effects.remove(p_effect);
    else ERR_PRINT("Index p_index = " + itos(p_effect) + " is out of bounds (size() = " + itos(effects.size()) + ").");
    _update_bus_effects(p_bus);
    unlock();
}

void AudioServer::swap_bus_effects(int p_bus, int p_effect, int p_by_effect) {
    ERR_FAIL_INDEX(p_bus, buses.size());
    ERR_FAIL_INDEX(p_effect, buses[p_bus]->effects.size());
    ERR_FAIL_INDEX(p_by_effect, buses[p_bus]->effects.size());
    lock();
    Bus::Effect* effects = buses[p_bus]->effects.ptrw();
    Bus::Effect tmp = effects[p_effect];
    effects[p_effect] = effects[p_by_effect];
    effects[p_by_effect] = tmp;
    _update_bus_effects(p_bus);
    unlock();
}

int AudioServer::get_bus_effect_count(int p_bus) const {
    ERR_FAIL_INDEX_V(p_bus, buses.size(), 0);
    return buses[p_bus]->effects.size();
}

Ref<AudioEffect> AudioServer::get_bus_effect(int p_bus, int p_effect) const {
    ERR_FAIL_INDEX_V(p_bus, buses.size(), Ref<AudioEffect>());
    ERR_FAIL_INDEX_V(p_effect, buses[p_bus]->effects.size(), Ref<AudioEffect>());
    return buses[p_bus]->effects[p_effect].effect;
}

Ref<AudioEffectInstance> AudioServer::get_bus_effect_instance(int p_bus, int p_effect, int p_channel) const {
    ERR_FAIL_INDEX_V(p_bus, buses.size(), Ref<AudioEffectInstance>());
    ERR_FAIL_INDEX_V(p_effect, buses[p_bus]->effects.size(), Ref<AudioEffectInstance>());
    ERR_FAIL_INDEX_V(p_channel, buses[p_bus]->channels.size(), Ref<AudioEffectInstance>());
    return buses[p_bus]->channels[p_channel].effect_instances[p_effect];
}

void AudioServer::set_bus_effect_enabled(int p_bus, int p_effect, bool p_enabled) {
    ERR_FAIL_INDEX(p_bus, buses.size());
    ERR_FAIL_INDEX(p_effect, buses[p_bus]->effects.size());
    // The effect list is private to its bus, so this writes in place.
    std::atomic_ref<bool>(buses[p_bus]->effects.ptrw()[p_effect].enabled).store(p_enabled, std::memory_order_relaxed);
}

bool AudioServer::is_bus_effect_enabled(int p_bus, int p_effect) const {
    ERR_FAIL_INDEX_V(p_bus, buses.size(), false);
    ERR_FAIL_INDEX_V(p_effect, buses[p_bus]->effects.size(), false);
    bool& enabled = const_cast<bool&>(buses[p_bus]->effects[p_effect].enabled);
    return std::atomic_ref<bool>(enabled).load(std::memory_order_relaxed);
}

void AudioServer::_update_bus_effects(int p_bus) {
    ERR_FAIL_INDEX(p_bus, buses.size());
    Bus* bus = buses[p_bus];
    for (int k = 0; k < bus->channels.size(); k++) {
        Bus::Channel& channel = bus->channels.ptrw()[k];
        channel.effect_instances.resize(bus->effects.size());
        for (int j = 0; j < bus->effects.size(); j++)
            channel.effect_instances.ptrw()[j] = bus->effects[j].effect->instance();
    }
}
