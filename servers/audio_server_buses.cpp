#include "core/error_macros.h"
#include "servers/audio_server.h"

String AudioServer::_unique_bus_name(const String& p_base, int p_limit) const {
    String attempt = p_base;
    for (int n = 1;; n++) {
        if (n > 1) attempt = p_base + " " + itos(n);
        bool taken = false;
        for (int i = 0; i < p_limit && !taken; i++) taken = String(buses[i]->name) == attempt;
        if (!taken) return attempt;
    }
}

AudioServer::Bus* AudioServer::_new_bus(const String& p_name) const {
    Bus* bus = memnew(Bus);
    bus->name = p_name;
    bus->channels.resize(channel_count);
    for (int k = 0; k < channel_count; k++) bus->channels.ptrw()[k].buffer.resize(int(buffer_size));
    return bus;
}

void AudioServer::_delete_bus(Bus* p_bus) {
    memdelete(p_bus);
}

void AudioServer::set_bus_count(int p_count) {
    ERR_FAIL_COND(p_count < 1);
    ERR_FAIL_INDEX(p_count, MAX_BUSES);
    lock();
    for (int i = p_count; i < buses.size(); i++) {
        bus_map.erase(buses[i]->name);
        _delete_bus(buses[i]);
    }
    int old_count = buses.size() < p_count ? buses.size() : p_count;
    buses.resize(p_count);
    for (int i = old_count; i < p_count; i++) {
        Bus* bus = _new_bus(_unique_bus_name("New Bus", i));
        if (i > 0) bus->send = "Master";
        buses.ptrw()[i] = bus;
        bus_map.insert(bus->name, bus);
    }
    unlock();
    emit_signal("bus_layout_changed");
}

void AudioServer::add_bus(int p_at_pos) {
    if (p_at_pos >= buses.size()) p_at_pos = -1;
    else if (p_at_pos == 0) p_at_pos = buses.size() > 1 ? 1 : -1;
    ERR_FAIL_COND_MSG(p_at_pos < -1, "Index p_pos is out of bounds (size() + 1).");
    Bus* bus = _new_bus(_unique_bus_name("New Bus", buses.size()));
    lock();
    bus_map.insert(bus->name, bus);
    if (p_at_pos == -1) buses.push_back(bus);
    else buses.insert(p_at_pos, bus);
    unlock();
    emit_signal("bus_layout_changed");
}

void AudioServer::remove_bus(int p_index) {
    ERR_FAIL_INDEX(p_index, buses.size());
    ERR_FAIL_COND(p_index == 0);
    lock();
    Bus* bus = buses[p_index];
    bus_map.erase(bus->name);
    _delete_bus(bus);
    buses.remove(p_index);
    unlock();
    emit_signal("bus_layout_changed");
}

void AudioServer::move_bus(int p_bus, int p_to_pos) {
    ERR_FAIL_COND(p_bus < 1 || p_bus >= buses.size());
    ERR_FAIL_COND(p_to_pos != -1 && (p_to_pos < 1 || p_to_pos > buses.size()));
    if (p_bus == p_to_pos) return;
    lock();
    Bus* bus = buses[p_bus];
    buses.remove(p_bus);
    if (p_to_pos == -1) buses.push_back(bus);
    else if (p_to_pos < p_bus) buses.insert(p_to_pos, bus);
    else buses.insert(p_to_pos - 1, bus);
    unlock();
    emit_signal("bus_layout_changed");
}

void AudioServer::set_bus_name(int p_bus, const String& p_name) {
    ERR_FAIL_INDEX(p_bus, buses.size());
    if (p_bus == 0 && p_name != "Master") return;
    lock();
    if (String(buses[p_bus]->name) == p_name) {
        unlock();
        return;
    }
    String name = _unique_bus_name(p_name, buses.size());
    bus_map.erase(buses[p_bus]->name);
    buses[p_bus]->name = name;
    bus_map.insert(buses[p_bus]->name, buses[p_bus]);
    unlock();
    emit_signal("bus_layout_changed");
}

String AudioServer::get_bus_name(int p_bus) const {
    ERR_FAIL_INDEX_V(p_bus, buses.size(), String());
    return buses[p_bus]->name;
}

int AudioServer::get_bus_index(const StringName& p_name) const {
    for (int i = 0; i < buses.size(); i++)
        if (buses[i]->name == p_name) return i;
    return -1;
}

int AudioServer::get_bus_channels(int p_bus) const {
    ERR_FAIL_INDEX_V(p_bus, buses.size(), 0);
    return buses[p_bus]->channels.size();
}

void AudioServer::set_bus_volume_db(int p_bus, float p_volume_db) {
    ERR_FAIL_INDEX(p_bus, buses.size());
    buses[p_bus]->volume_db.store(p_volume_db, std::memory_order_relaxed);
}

float AudioServer::get_bus_volume_db(int p_bus) const {
    ERR_FAIL_INDEX_V(p_bus, buses.size(), 0);
    return buses[p_bus]->volume_db.load(std::memory_order_relaxed);
}

void AudioServer::set_bus_send(int p_bus, const StringName& p_send) {
    ERR_FAIL_INDEX(p_bus, buses.size());
    lock();
    buses[p_bus]->send = p_send;
    unlock();
}

StringName AudioServer::get_bus_send(int p_bus) const {
    ERR_FAIL_INDEX_V(p_bus, buses.size(), StringName());
    return buses[p_bus]->send;
}

void AudioServer::set_bus_solo(int p_bus, bool p_enable) {
    ERR_FAIL_INDEX(p_bus, buses.size());
    buses[p_bus]->solo.store(p_enable, std::memory_order_relaxed);
}

bool AudioServer::is_bus_solo(int p_bus) const {
    ERR_FAIL_INDEX_V(p_bus, buses.size(), false);
    return buses[p_bus]->solo.load(std::memory_order_relaxed);
}

void AudioServer::set_bus_mute(int p_bus, bool p_enable) {
    ERR_FAIL_INDEX(p_bus, buses.size());
    buses[p_bus]->mute.store(p_enable, std::memory_order_relaxed);
}

bool AudioServer::is_bus_mute(int p_bus) const {
    ERR_FAIL_INDEX_V(p_bus, buses.size(), false);
    return buses[p_bus]->mute.load(std::memory_order_relaxed);
}

void AudioServer::set_bus_bypass_effects(int p_bus, bool p_enable) {
    ERR_FAIL_INDEX(p_bus, buses.size());
    buses[p_bus]->bypass.store(p_enable, std::memory_order_relaxed);
}

bool AudioServer::is_bus_bypassing_effects(int p_bus) const {
    ERR_FAIL_INDEX_V(p_bus, buses.size(), false);
    return buses[p_bus]->bypass.load(std::memory_order_relaxed);
}

float AudioServer::get_bus_peak_volume_left_db(int p_bus, int p_channel) const {
    ERR_FAIL_INDEX_V(p_bus, buses.size(), 0);
    ERR_FAIL_INDEX_V(p_channel, buses[p_bus]->channels.size(), 0);
    return buses[p_bus]->channels[p_channel].peak_volume.l;
}

float AudioServer::get_bus_peak_volume_right_db(int p_bus, int p_channel) const {
    ERR_FAIL_INDEX_V(p_bus, buses.size(), 0);
    ERR_FAIL_INDEX_V(p_channel, buses[p_bus]->channels.size(), 0);
    return buses[p_bus]->channels[p_channel].peak_volume.r;
}

bool AudioServer::is_bus_channel_active(int p_bus, int p_channel) const {
    ERR_FAIL_INDEX_V(p_bus, buses.size(), false);
    ERR_FAIL_INDEX_V(p_channel, buses[p_bus]->channels.size(), false);
    return buses[p_bus]->channels[p_channel].active;
}
