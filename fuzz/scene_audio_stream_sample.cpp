// Sample streams built from arbitrary bytes, format, channel layout, rate,
// loop mode and loop points, mixed at random pitches with seeks: no read
// leaves the sample's data block, and every mix ends.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/pool_vector.h"
#include "core/string_name.h"
#include "scene/resources/audio_stream_sample.h"
#include "servers/audio_server.h"
#include "silent_output.h"

namespace {

struct SampleFuzzInput {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    template <class T> T take() {
        T value{};
        if (at + sizeof(T) <= size) {
            memcpy(&value, data + at, sizeof(T));
            at += sizeof(T);
        }
        return value;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static AudioServer* server = [] {
        StringName::setup();
        MemoryPool::setup(); // the sample's bytes travel in a pooled array
        return new AudioServer(); // no driver: 44100 Hz, no locking
    }();
    (void)server;
    static PrintOutput quiet{silent, silent, silent_error, nullptr};
    _set_print_output(&quiet);

    SampleFuzzInput in{data, size};
    Ref<AudioStreamSample> sample;
    sample.instance();
    sample->set_format(AudioStreamSample::Format(in.take<uint8_t>() % 4));
    sample->set_stereo(in.take<uint8_t>() & 1);
    sample->set_loop_mode(AudioStreamSample::LoopMode(in.take<uint8_t>() % 5));
    sample->set_loop_begin(in.take<int32_t>());
    sample->set_loop_end(in.take<int32_t>());
    sample->set_mix_rate(int(in.take<int32_t>()));
    uint16_t data_len = in.take<uint16_t>();
    size_t avail = in.size - in.at;
    if (data_len > avail) data_len = uint16_t(avail);
    PoolVector<uint8_t> bytes;
    if (data_len) {
        bytes.resize(data_len);
        PoolVector<uint8_t>::Write w = bytes.write();
        memcpy(w.ptr(), in.data + in.at, data_len);
        in.at += data_len;
    }
    sample->set_data(bytes);

    Ref<AudioStreamPlayback> playback = sample->instance_playback();
    playback->start(float(in.take<int16_t>()) / 64.0f);
    static AudioFrame buffer[1024];
    // Bounded: at most 64 mixes per input.
    for (int round = 0; round < 64 && in.at < in.size; round++) {
        uint8_t op = in.take<uint8_t>();
        if (op & 1) playback->seek(float(in.take<int16_t>()) / 64.0f);
        if (op & 2) playback->start(0);
        float pitch = float(in.take<uint16_t>()) / 256.0f + 0.001f;
        int frames = 1 + in.take<uint16_t>() % 1024;
        playback->mix(buffer, pitch, frames);
    }
    playback.unref();
    sample.unref();
    _set_print_output(nullptr);
    return 0;
}
