#pragma once

// A snapshot of the audio server's buses as a resource: names, switches,
// volumes, sends and effect chains. It is how bus set-ups are stored in
// resource files and applied to the server in one step. Every value is a
// dynamic property whose key is "bus/<i>/<field>" or
// "bus/<i>/effect/<j>/<field>".

#include "core/resource.h"
#include "core/string_name.h"
#include "core/vector.h"
#include "servers/audio/audio_effect.h"

class AudioBusLayout : public Resource {
    ORVCLASS(AudioBusLayout, Resource);
    friend class AudioServer;

public:
    // A key may name at most this many buses (the server's own limit) and
    // this many effects per bus: a stray index in a file must not make the
    // layout grow to it.
    static constexpr int MAX_LAYOUT_BUSES = 256;
    static constexpr int MAX_LAYOUT_EFFECTS = 1024;

    struct Bus {
        struct Effect {
            Ref<AudioEffect> effect;
            bool enabled = false;
        };

        StringName name;
        bool solo = false;
        bool mute = false;
        bool bypass = false;
        Vector<Effect> effects;
        float volume_db = 0.0f;
        StringName send;
    };

private:
    Vector<Bus> buses;

public:
    // Whether the key was handled; the object then tries its other properties.
    bool _set(const StringName& p_name, const Variant& p_value);
    bool _get(const StringName& p_name, Variant& r_ret) const;
    void _get_property_list(List<PropertyInfo>* p_list) const;

    int get_bus_count() const { return buses.size(); }
    const Bus& get_bus(int p_index) const { return buses[p_index]; }

    AudioBusLayout();
};
