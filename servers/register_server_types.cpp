#include "servers/register_server_types.h"

#include "core/class_db.h"
#include "servers/audio/audio_effect.h"
#include "servers/audio_server.h"

void register_server_types() {
    ClassDB::register_virtual_class<AudioServer>();
    ClassDB::register_virtual_class<AudioEffect>();
    ClassDB::register_virtual_class<AudioEffectInstance>();
}
