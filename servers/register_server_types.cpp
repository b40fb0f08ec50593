#include "servers/register_server_types.h"

#include "core/class_db.h"
#include "servers/audio/audio_effect.h"
#include "servers/audio/audio_stream.h"
#include "servers/audio/audio_stream_microphone.h"
#include "servers/audio/audio_stream_random_pitch.h"
#include "servers/audio_server.h"

void register_server_types() {
    ClassDB::register_virtual_class<AudioServer>();
    ClassDB::register_virtual_class<AudioEffect>();
    ClassDB::register_virtual_class<AudioEffectInstance>();
    ClassDB::register_class<AudioBusLayout>();
    ClassDB::register_virtual_class<AudioStream>();
    ClassDB::register_virtual_class<AudioStreamPlayback>();
    ClassDB::register_virtual_class<AudioStreamPlaybackResampled>();
    ClassDB::register_class<AudioStreamMicrophone>();
    ClassDB::register_class<AudioStreamRandomPitch>();
}
