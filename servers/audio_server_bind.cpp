#include "core/class_db.h"
#include "servers/audio/audio_driver.h"
#include "servers/audio_server.h"

// The device choice belongs to the driver; the server only passes it on.

Array AudioServer::get_device_list() {
    if (!AudioDriver::get_singleton()) return Array();
    return AudioDriver::get_singleton()->get_device_list();
}

String AudioServer::get_device() {
    if (!AudioDriver::get_singleton()) return String();
    return AudioDriver::get_singleton()->get_device();
}

void AudioServer::set_device(String p_device) {
    if (AudioDriver::get_singleton()) AudioDriver::get_singleton()->set_device(p_device);
}

Array AudioServer::capture_get_device_list() {
    if (!AudioDriver::get_singleton()) return Array();
    return AudioDriver::get_singleton()->capture_get_device_list();
}

String AudioServer::capture_get_device() {
    if (!AudioDriver::get_singleton()) return String();
    return AudioDriver::get_singleton()->capture_get_device();
}

void AudioServer::capture_set_device(const String& p_name) {
    if (AudioDriver::get_singleton()) AudioDriver::get_singleton()->capture_set_device(p_name);
}

void AudioServer::_bind_methods() {
    ClassDB::bind_method("set_bus_count", &AudioServer::set_bus_count);
    ClassDB::bind_method("get_bus_count", &AudioServer::get_bus_count);
    ClassDB::bind_method("remove_bus", &AudioServer::remove_bus);
    ClassDB::bind_method("add_bus", &AudioServer::add_bus, -1);
    ClassDB::bind_method("move_bus", &AudioServer::move_bus);
    ClassDB::bind_method("set_bus_name", &AudioServer::set_bus_name);
    ClassDB::bind_method("get_bus_name", &AudioServer::get_bus_name);
    ClassDB::bind_method("get_bus_index", &AudioServer::get_bus_index);
    ClassDB::bind_method("get_bus_channels", &AudioServer::get_bus_channels);
    ClassDB::bind_method("set_bus_volume_db", &AudioServer::set_bus_volume_db);
    ClassDB::bind_method("get_bus_volume_db", &AudioServer::get_bus_volume_db);
    ClassDB::bind_method("set_bus_send", &AudioServer::set_bus_send);
    ClassDB::bind_method("get_bus_send", &AudioServer::get_bus_send);
    ClassDB::bind_method("set_bus_solo", &AudioServer::set_bus_solo);
    ClassDB::bind_method("is_bus_solo", &AudioServer::is_bus_solo);
    ClassDB::bind_method("set_bus_mute", &AudioServer::set_bus_mute);
    ClassDB::bind_method("is_bus_mute", &AudioServer::is_bus_mute);
    ClassDB::bind_method("set_bus_bypass_effects", &AudioServer::set_bus_bypass_effects);
    ClassDB::bind_method("is_bus_bypassing_effects", &AudioServer::is_bus_bypassing_effects);
    ClassDB::bind_method("add_bus_effect", &AudioServer::add_bus_effect, -1);
    ClassDB::bind_method("remove_bus_effect", &AudioServer::remove_bus_effect);
    ClassDB::bind_method("get_bus_effect_count", &AudioServer::get_bus_effect_count);
    ClassDB::bind_method("get_bus_effect", &AudioServer::get_bus_effect);
    ClassDB::bind_method("get_bus_effect_instance", &AudioServer::get_bus_effect_instance, 0);
    ClassDB::bind_method("swap_bus_effects", &AudioServer::swap_bus_effects);
    ClassDB::bind_method("set_bus_effect_enabled", &AudioServer::set_bus_effect_enabled);
    ClassDB::bind_method("is_bus_effect_enabled", &AudioServer::is_bus_effect_enabled);
    ClassDB::bind_method("get_bus_peak_volume_left_db", &AudioServer::get_bus_peak_volume_left_db);
    ClassDB::bind_method("get_bus_peak_volume_right_db", &AudioServer::get_bus_peak_volume_right_db);
    ClassDB::bind_method("set_global_rate_scale", &AudioServer::set_global_rate_scale);
    ClassDB::bind_method("get_global_rate_scale", &AudioServer::get_global_rate_scale);
    ClassDB::bind_method("lock", &AudioServer::lock);
    ClassDB::bind_method("unlock", &AudioServer::unlock);
    ClassDB::bind_method("get_speaker_mode", &AudioServer::get_speaker_mode);
    ClassDB::bind_method("get_mix_rate", &AudioServer::get_mix_rate);
    ClassDB::bind_method("get_device_list", &AudioServer::get_device_list);
    ClassDB::bind_method("get_device", &AudioServer::get_device);
    ClassDB::bind_method("set_device", &AudioServer::set_device);
    ClassDB::bind_method("get_time_to_next_mix", &AudioServer::get_time_to_next_mix);
    ClassDB::bind_method("get_time_since_last_mix", &AudioServer::get_time_since_last_mix);
    ClassDB::bind_method("get_output_latency", &AudioServer::get_output_latency);
    ClassDB::bind_method("capture_get_device_list", &AudioServer::capture_get_device_list);
    ClassDB::bind_method("capture_get_device", &AudioServer::capture_get_device);
    ClassDB::bind_method("capture_set_device", &AudioServer::capture_set_device);
    ClassDB::bind_method("set_bus_layout", &AudioServer::set_bus_layout);
    ClassDB::bind_method("generate_bus_layout", &AudioServer::generate_bus_layout);

    ClassDB::add_property("AudioServer", PropertyInfo(Variant::INT, "bus_count"), "set_bus_count", "get_bus_count");
    ClassDB::add_property("AudioServer", PropertyInfo(Variant::STRING, "device"), "set_device", "get_device");
    ClassDB::add_property("AudioServer", PropertyInfo(Variant::STRING, "capture_device"), "capture_set_device",
                          "capture_get_device");
    ClassDB::set_property_default_value("AudioServer", "capture_device", "Default");
    ClassDB::add_property("AudioServer", PropertyInfo(Variant::REAL, "global_rate_scale"), "set_global_rate_scale",
                          "get_global_rate_scale");

    ClassDB::add_signal("AudioServer", MethodInfo("bus_layout_changed"));

    BIND_CONSTANT(SPEAKER_MODE_STEREO);
    BIND_CONSTANT(SPEAKER_SURROUND_31);
    BIND_CONSTANT(SPEAKER_SURROUND_51);
    BIND_CONSTANT(SPEAKER_SURROUND_71);
}
