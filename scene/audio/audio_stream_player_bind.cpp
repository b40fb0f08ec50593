// What AudioStreamPlayer registers with the class database, in order.

#include "core/class_db.h"
#include "scene/audio/audio_stream_player.h"
#include "servers/audio_server.h"

void AudioStreamPlayer::_validate_property(PropertyInfo& p_property) const {
    if (p_property.name != "bus") return;
    // Editors offer the buses that exist now.
    String options;
    AudioServer* server = AudioServer::get_singleton();
    for (int i = 0; server && i < server->get_bus_count(); i++) {
        if (i > 0) options += ",";
        options += server->get_bus_name(i);
    }
    p_property.hint_string = options;
}

void AudioStreamPlayer::_bind_methods() {
    ClassDB::bind_method("set_stream", &AudioStreamPlayer::set_stream);
    ClassDB::bind_method("get_stream", &AudioStreamPlayer::get_stream);
    ClassDB::bind_method("set_volume_db", &AudioStreamPlayer::set_volume_db);
    ClassDB::bind_method("get_volume_db", &AudioStreamPlayer::get_volume_db);
    ClassDB::bind_method("set_pitch_scale", &AudioStreamPlayer::set_pitch_scale);
    ClassDB::bind_method("get_pitch_scale", &AudioStreamPlayer::get_pitch_scale);
    ClassDB::bind_method("play", &AudioStreamPlayer::play, 0.0f);
    ClassDB::bind_method("seek", &AudioStreamPlayer::seek);
    ClassDB::bind_method("stop", &AudioStreamPlayer::stop);
    ClassDB::bind_method("is_playing", &AudioStreamPlayer::is_playing);
    ClassDB::bind_method("get_playback_position", &AudioStreamPlayer::get_playback_position);
    ClassDB::bind_method("set_bus", &AudioStreamPlayer::set_bus);
    ClassDB::bind_method("get_bus", &AudioStreamPlayer::get_bus);
    ClassDB::bind_method("set_autoplay", &AudioStreamPlayer::set_autoplay);
    ClassDB::bind_method("is_autoplay_enabled", &AudioStreamPlayer::is_autoplay_enabled);
    ClassDB::bind_method("set_mix_target", &AudioStreamPlayer::set_mix_target);
    ClassDB::bind_method("get_mix_target", &AudioStreamPlayer::get_mix_target);
    ClassDB::bind_method("_set_playing", &AudioStreamPlayer::_set_playing);
    ClassDB::bind_method("_is_active", &AudioStreamPlayer::_is_active);
    ClassDB::bind_method("_bus_layout_changed", &AudioStreamPlayer::_bus_layout_changed);
    ClassDB::bind_method("set_stream_paused", &AudioStreamPlayer::set_stream_paused);
    ClassDB::bind_method("get_stream_paused", &AudioStreamPlayer::get_stream_paused);
    ClassDB::bind_method("get_stream_playback", &AudioStreamPlayer::get_stream_playback);

    ClassDB::add_signal("AudioStreamPlayer", MethodInfo("finished"));

    BIND_CONSTANT(MIX_TARGET_STEREO);
    BIND_CONSTANT(MIX_TARGET_SURROUND);
    BIND_CONSTANT(MIX_TARGET_CENTER);

    struct Property {
        Variant::Type type;
        const char* name;
        PropertyHint hint;
        const char* hint_text;
        uint32_t usage;
        const char* setter;
        const char* getter;
    };
    const Property properties[] = {
        {Variant::OBJECT, "stream", PROPERTY_HINT_RESOURCE_TYPE, "AudioStream", PROPERTY_USAGE_DEFAULT,
         "set_stream", "get_stream"},
        {Variant::REAL, "volume_db", PROPERTY_HINT_RANGE, "-80,24", PROPERTY_USAGE_DEFAULT, "set_volume_db",
         "get_volume_db"},
        {Variant::REAL, "pitch_scale", PROPERTY_HINT_RANGE, "0.01,4,0.01,or_greater", PROPERTY_USAGE_DEFAULT,
         "set_pitch_scale", "get_pitch_scale"},
        // Editor only: whether a saved player was playing is not stored.
        {Variant::BOOL, "playing", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_EDITOR, "_set_playing",
         "is_playing"},
        {Variant::BOOL, "autoplay", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT, "set_autoplay",
         "is_autoplay_enabled"},
        {Variant::BOOL, "stream_paused", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT, "set_stream_paused",
         "get_stream_paused"},
        {Variant::INT, "mix_target", PROPERTY_HINT_ENUM, "Stereo,Surround,Center", PROPERTY_USAGE_DEFAULT,
         "set_mix_target", "get_mix_target"},
        {Variant::STRING, "bus", PROPERTY_HINT_ENUM, "", PROPERTY_USAGE_DEFAULT, "set_bus", "get_bus"},
    };
    for (const Property& p : properties) {
        ClassDB::add_property("AudioStreamPlayer", PropertyInfo(p.type, p.name, p.hint, p.hint_text, p.usage),
                              p.setter, p.getter);
    }
}
