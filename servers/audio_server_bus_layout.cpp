#include "servers/audio_server_bus_layout.h"

#include "core/error_macros.h"
#include "core/io/resource_loader.h"
#include "core/project_settings.h"
#include "servers/audio_server.h"

namespace {

// The index in part p_part of a key, read as the engine reads integers, or
// -1 when it is negative or not below p_limit.
int bus_layout_key_index(const String& p_key, int p_part, int p_limit) {
    int64_t index = p_key.get_slice("/", p_part).to_int64();
    return index < 0 || index >= p_limit ? -1 : int(index);
}

} // namespace

AudioBusLayout::AudioBusLayout() {
    buses.resize(1);
    buses.ptrw()[0].name = "Master";
}

bool AudioBusLayout::_set(const StringName& p_name, const Variant& p_value) {
    String s = p_name;
    if (!s.begins_with("bus/")) return false;
    int index = bus_layout_key_index(s, 1, MAX_LAYOUT_BUSES);
    if (index < 0) return false;
    if (index >= buses.size()) buses.resize(index + 1);
    Bus& bus = buses.ptrw()[index];

    String what = s.get_slice("/", 2);
    if (what == "name") bus.name = String(p_value);
    else if (what == "solo") bus.solo = bool(p_value);
    else if (what == "mute") bus.mute = bool(p_value);
    else if (what == "bypass_fx") bus.bypass = bool(p_value);
    else if (what == "volume_db") bus.volume_db = float(p_value);
    else if (what == "send") bus.send = String(p_value);
    else if (what == "effect") {
        int which = bus_layout_key_index(s, 3, MAX_LAYOUT_EFFECTS);
        if (which < 0) return false;
        if (which >= bus.effects.size()) bus.effects.resize(which + 1);
        Bus::Effect& fx = bus.effects.ptrw()[which];
        String fxwhat = s.get_slice("/", 4);
        if (fxwhat == "effect") fx.effect = p_value; // anything but an effect leaves it null
        else if (fxwhat == "enabled") fx.enabled = bool(p_value);
        else return false;
        return true;
    } else {
        return false;
    }
    return true;
}

bool AudioBusLayout::_get(const StringName& p_name, Variant& r_ret) const {
    String s = p_name;
    if (!s.begins_with("bus/")) return false;
    int index = bus_layout_key_index(s, 1, buses.size());
    if (index < 0) return false;
    const Bus& bus = buses[index];

    String what = s.get_slice("/", 2);
    if (what == "name") r_ret = String(bus.name);
    else if (what == "solo") r_ret = bus.solo;
    else if (what == "mute") r_ret = bus.mute;
    else if (what == "bypass_fx") r_ret = bus.bypass;
    else if (what == "volume_db") r_ret = bus.volume_db;
    else if (what == "send") r_ret = String(bus.send);
    else if (what == "effect") {
        int which = bus_layout_key_index(s, 3, bus.effects.size());
        if (which < 0) return false;
        const Bus::Effect& fx = bus.effects[which];
        String fxwhat = s.get_slice("/", 4);
        if (fxwhat == "effect") r_ret = fx.effect;
        else if (fxwhat == "enabled") r_ret = fx.enabled;
        else return false;
        return true;
    } else {
        return false;
    }
    return true;
}

void AudioBusLayout::_get_property_list(List<PropertyInfo>* p_list) const {
    const uint32_t usage = PROPERTY_USAGE_NOEDITOR | PROPERTY_USAGE_INTERNAL_ENTRY;
    for (int i = 0; i < buses.size(); i++) {
        String prefix = "bus/" + itos(i) + "/";
        p_list->push_back(PropertyInfo(Variant::STRING, prefix + "name", PROPERTY_HINT_NONE, "", usage));
        p_list->push_back(PropertyInfo(Variant::BOOL, prefix + "solo", PROPERTY_HINT_NONE, "", usage));
        p_list->push_back(PropertyInfo(Variant::BOOL, prefix + "mute", PROPERTY_HINT_NONE, "", usage));
        p_list->push_back(PropertyInfo(Variant::BOOL, prefix + "bypass_fx", PROPERTY_HINT_NONE, "", usage));
        p_list->push_back(PropertyInfo(Variant::REAL, prefix + "volume_db", PROPERTY_HINT_NONE, "", usage));
        p_list->push_back(PropertyInfo(Variant::STRING, prefix + "send", PROPERTY_HINT_NONE, "", usage));
        for (int j = 0; j < buses[i].effects.size(); j++) {
            String fx = prefix + "effect/" + itos(j) + "/";
            p_list->push_back(PropertyInfo(Variant::OBJECT, fx + "effect", PROPERTY_HINT_NONE, "", usage));
            p_list->push_back(PropertyInfo(Variant::BOOL, fx + "enabled", PROPERTY_HINT_NONE, "", usage));
        }
    }
}

void AudioServer::set_bus_layout(const Ref<AudioBusLayout>& p_bus_layout) {
    ERR_FAIL_COND(p_bus_layout.is_null() || p_bus_layout->buses.size() == 0);
    lock();
    for (int i = 0; i < buses.size(); i++) _delete_bus(buses[i]);
    buses.resize(p_bus_layout->buses.size());
    bus_map.clear();
    for (int i = 0; i < p_bus_layout->buses.size(); i++) {
        const AudioBusLayout::Bus& src = p_bus_layout->buses[i];
        Bus* bus = _new_bus(i == 0 ? String("Master") : String(src.name));
        if (i > 0) bus->send = src.send;
        bus->solo = src.solo;
        bus->mute = src.mute;
        bus->bypass = src.bypass;
        bus->volume_db = src.volume_db;
        for (int j = 0; j < src.effects.size(); j++) {
            if (src.effects[j].effect.is_null()) continue;
            Bus::Effect fx;
            fx.effect = src.effects[j].effect;
            fx.enabled = src.effects[j].enabled;
            bus->effects.push_back(fx);
        }
        bus_map[bus->name] = bus;
        buses.ptrw()[i] = bus;
        _update_bus_effects(i);
    }
    unlock();
}

Ref<AudioBusLayout> AudioServer::generate_bus_layout() const {
    Ref<AudioBusLayout> layout;
    layout.instance();
    layout->buses.resize(buses.size());
    for (int i = 0; i < buses.size(); i++) {
        const Bus* bus = buses[i];
        AudioBusLayout::Bus& dst = layout->buses.ptrw()[i];
        dst.name = bus->name;
        dst.send = bus->send;
        dst.mute = bus->mute.load(std::memory_order_relaxed);
        dst.solo = bus->solo.load(std::memory_order_relaxed);
        dst.bypass = bus->bypass.load(std::memory_order_relaxed);
        dst.volume_db = bus->volume_db.load(std::memory_order_relaxed);
        for (int j = 0; j < bus->effects.size(); j++) {
            AudioBusLayout::Bus::Effect fx;
            fx.effect = bus->effects[j].effect;
            fx.enabled = is_bus_effect_enabled(i, j);
            dst.effects.push_back(fx);
        }
    }
    return layout;
}

void AudioServer::load_default_bus_layout() {
    String layout_path = GLOBAL_DEF("audio/default_bus_layout", "res://default_bus_layout.tres");
    if (!ResourceLoader::exists(layout_path)) return;
    Ref<AudioBusLayout> default_layout = ResourceLoader::load(layout_path);
    if (default_layout.is_valid()) set_bus_layout(default_layout);
}
