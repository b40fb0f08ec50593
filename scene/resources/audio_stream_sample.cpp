#include "scene/resources/audio_stream_sample.h"

#include <cstring>

#include "core/class_db.h"
#include "core/error_macros.h"
#include "servers/audio_server.h"

namespace {

// The IMA ADPCM tables.
const int16_t sample_ima_step_table[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

const int8_t sample_ima_index_table[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

// The largest step per output frame: a huge pitch must not overflow the
// 32-bit increment.
constexpr float SAMPLE_MAX_STEP = float(1 << 30);
constexpr double SAMPLE_INV_32767 = 1.0 / 32767.0;

} // namespace

// --- Playback ------------------------------------------------------------------

template <class Depth, bool is_stereo, bool is_ima_adpcm>
void AudioStreamPlaybackSample::do_resample(const Depth* p_src, AudioFrame* p_dst, int64_t& r_offset,
                                            int32_t p_increment, uint32_t p_amount, IMA_ADPCM_State* p_ima) {
    int64_t offset = r_offset;
    if constexpr (!is_ima_adpcm) {
        if (p_increment == MIX_FRAC_LEN && (offset & MIX_FRAC_MASK) == 0) {
            // At the clip's own rate on whole frames the interpolation weight
            // is 0 throughout: a plain conversion gives the very same frames.
            constexpr int channels = is_stereo ? 2 : 1;
            constexpr int shift = sizeof(Depth) == 1 ? 8 : 0;
            const Depth* from = p_src + (offset >> MIX_FRAC_BITS) * channels;
            for (uint32_t i = 0; i < p_amount; i++) {
                int32_t l = int32_t(from[i * channels]) << shift;
                int32_t r = is_stereo ? int32_t(from[i * channels + channels - 1]) << shift : l;
                p_dst[i].l = float(double(l) * SAMPLE_INV_32767);
                p_dst[i].r = float(double(r) * SAMPLE_INV_32767);
            }
            r_offset = offset + int64_t(p_amount) * MIX_FRAC_LEN;
            return;
        }
    }
    while (p_amount--) {
        int64_t pos = offset >> MIX_FRAC_BITS;
        int32_t final_l, final_r;
        if constexpr (is_ima_adpcm) {
            const uint8_t* bytes = reinterpret_cast<const uint8_t*>(p_src);
            while (pos > p_ima[0].nibble_index) {
                for (int ch = 0; ch < (is_stereo ? 2 : 1); ch++) {
                    IMA_ADPCM_State& st = p_ima[ch];
                    int32_t n = st.nibble_index + 1;
                    st.nibble_index = n;
                    int64_t byte_index = is_stereo ? 2 * (int64_t(n) / 2) + ch : int64_t(n) / 2;
                    uint8_t nbb = bytes[byte_index];
                    uint8_t code = (n & 1) ? uint8_t(nbb >> 4) : uint8_t(nbb & 0xF);
                    int32_t step = sample_ima_step_table[st.step_index];
                    int32_t index = st.step_index + sample_ima_index_table[code];
                    st.step_index = int16_t(index < 0 ? 0 : (index > 88 ? 88 : index));
                    int32_t diff = step >> 3;
                    if (code & 1) diff += step >> 2;
                    if (code & 2) diff += step >> 1;
                    if (code & 4) diff += step;
                    if (code & 8) diff = -diff;
                    int32_t predictor = st.predictor + diff;
                    st.predictor = predictor < -32768 ? -32768 : (predictor > 32767 ? 32767 : predictor);
                    if (n == st.loop_nibble) {
                        st.loop_step_index = st.step_index;
                        st.loop_predictor = st.predictor;
                    }
                }
            }
            final_l = p_ima[0].predictor;
            final_r = is_stereo ? p_ima[1].predictor : final_l;
        } else {
            int32_t frac = int32_t(offset & MIX_FRAC_MASK);
            // 8-bit samples are brought to the 16-bit range before interpolating.
            constexpr int shift = sizeof(Depth) == 1 ? 8 : 0;
            if constexpr (is_stereo) {
                int32_t l0 = int32_t(p_src[pos * 2]) << shift, r0 = int32_t(p_src[pos * 2 + 1]) << shift;
                int32_t l1 = int32_t(p_src[pos * 2 + 2]) << shift, r1 = int32_t(p_src[pos * 2 + 3]) << shift;
                final_l = l0 + (((l1 - l0) * frac) >> MIX_FRAC_BITS);
                final_r = r0 + (((r1 - r0) * frac) >> MIX_FRAC_BITS);
            } else {
                int32_t s0 = int32_t(p_src[pos]) << shift, s1 = int32_t(p_src[pos + 1]) << shift;
                final_l = s0 + (((s1 - s0) * frac) >> MIX_FRAC_BITS);
                final_r = final_l;
            }
        }
        // 32767, not 32768: full-scale negative input comes out slightly below -1.
        // Multiplying by the reciprocal in double gives the same float as the
        // division for every value in the 16-bit range (checked exhaustively),
        // at a fraction of the cost.
        p_dst->l = float(double(final_l) * SAMPLE_INV_32767);
        p_dst->r = float(double(final_r) * SAMPLE_INV_32767);
        p_dst++;
        offset += p_increment;
    }
    r_offset = offset;
}

void AudioStreamPlaybackSample::_render_run(const void* p_src, AudioFrame* p_dst, int32_t p_increment,
                                            uint32_t p_amount) {
    const AudioStreamSample* s = sample_ref.ptr();
    const int8_t* s8 = static_cast<const int8_t*>(p_src);
    const int16_t* s16 = static_cast<const int16_t*>(p_src);
    switch (s->format) {
        case AudioStreamSample::FORMAT_8_BITS:
            if (s->stereo) do_resample<int8_t, true, false>(s8, p_dst, position, p_increment, p_amount, adpcm_state);
            else do_resample<int8_t, false, false>(s8, p_dst, position, p_increment, p_amount, adpcm_state);
            break;
        case AudioStreamSample::FORMAT_16_BITS:
            if (s->stereo) do_resample<int16_t, true, false>(s16, p_dst, position, p_increment, p_amount, adpcm_state);
            else do_resample<int16_t, false, false>(s16, p_dst, position, p_increment, p_amount, adpcm_state);
            break;
        case AudioStreamSample::FORMAT_IMA_ADPCM:
            if (s->stereo) do_resample<int8_t, true, true>(s8, p_dst, position, p_increment, p_amount, adpcm_state);
            else do_resample<int8_t, false, true>(s8, p_dst, position, p_increment, p_amount, adpcm_state);
            break;
    }
}

void AudioStreamPlaybackSample::start(float p_from_pos) {
    if (sample_ref->format == AudioStreamSample::FORMAT_IMA_ADPCM) {
        for (IMA_ADPCM_State& st : adpcm_state) st = IMA_ADPCM_State();
        position = 0;
    } else {
        seek(p_from_pos);
    }
    direction = 1;
    published_position.store(position, std::memory_order_relaxed);
    playing.store(true, std::memory_order_relaxed);
}

float AudioStreamPlaybackSample::get_playback_position() const {
    const int64_t frame = published_position.load(std::memory_order_relaxed) >> MIX_FRAC_BITS;
    return float(frame) / float(sample_ref->mix_rate);
}

void AudioStreamPlaybackSample::seek(float p_time) {
    if (sample_ref->format == AudioStreamSample::FORMAT_IMA_ADPCM) return; // no seeking in ADPCM data
    float max = sample_ref->get_length();
    if (!(p_time > 0)) p_time = 0; // NaN too
    else if (p_time >= max) p_time = float(double(max) - 0.001);
    if (!(p_time > 0)) p_time = 0;
    position = int64_t(p_time * float(sample_ref->mix_rate)) << MIX_FRAC_BITS;
    published_position.store(position, std::memory_order_relaxed);
}

void AudioStreamPlaybackSample::mix(AudioFrame* p_buffer, float p_rate_scale, int p_frames) {
    if (p_frames <= 0) return;
    const AudioStreamSample* s = sample_ref.ptr();
    const int format = int(s->format);
    // A format outside the three has no sound: it plays silence and ends.
    bool known_format = format >= AudioStreamSample::FORMAT_8_BITS && format <= AudioStreamSample::FORMAT_IMA_ADPCM;
    if (!s->data || !playing || !known_format) {
        for (int i = 0; i < p_frames; i++) p_buffer[i] = AudioFrame();
        if (!known_format) playing.store(false, std::memory_order_relaxed);
        return;
    }

    const int64_t frames = s->get_frame_count();
    int loop_format = int(s->loop_mode);
    if (loop_format < AudioStreamSample::LOOP_DISABLED || loop_format > AudioStreamSample::LOOP_BACKWARD)
        loop_format = AudioStreamSample::LOOP_DISABLED;
    // Loop points are taken as they are stored; confine them to the data so a
    // run never leaves the block. An empty range plays without a loop.
    int64_t loop_begin = s->loop_begin < 0 ? 0 : (s->loop_begin > frames ? frames : s->loop_begin);
    int64_t loop_end = s->loop_end < 0 ? 0 : (s->loop_end > frames ? frames : s->loop_end);
    if (loop_format != AudioStreamSample::LOOP_DISABLED && loop_begin >= loop_end)
        loop_format = AudioStreamSample::LOOP_DISABLED;

    const bool is_adpcm = format == AudioStreamSample::FORMAT_IMA_ADPCM;
    const int64_t length = frames << MIX_FRAC_BITS;
    const int64_t loop_begin_fp = loop_begin << MIX_FRAC_BITS;
    const int64_t loop_end_fp = loop_end << MIX_FRAC_BITS;
    const bool loop_enabled = loop_format != AudioStreamSample::LOOP_DISABLED;
    const int64_t begin_limit = loop_enabled ? loop_begin_fp : 0;
    const int64_t end_limit = loop_enabled ? loop_end_fp : length;

    if (!is_adpcm && loop_format == AudioStreamSample::LOOP_BACKWARD) direction = -1;

    const AudioServer* server = AudioServer::get_singleton();
    float base_rate = server ? server->get_mix_rate() * server->get_global_rate_scale() : 44100.0f;
    float srate = float(s->mix_rate) * p_rate_scale / base_rate * float(MIX_FRAC_LEN);
    int32_t step = srate > 1.0f ? int32_t(srate < SAMPLE_MAX_STEP ? srate : SAMPLE_MAX_STEP) : 1;
    int32_t increment = step * direction;

    if (is_adpcm && loop_enabled) {
        // ADPCM data only loops forward, from the decoder state saved at the loop begin.
        loop_format = AudioStreamSample::LOOP_FORWARD;
        adpcm_state[0].loop_nibble = int32_t(loop_begin);
        adpcm_state[1].loop_nibble = int32_t(loop_begin);
    }

    const uint8_t* src = static_cast<const uint8_t*>(s->data) + AudioStreamSample::DATA_PADDING;
    AudioFrame* dst = p_buffer;
    int todo = p_frames;
    bool ended = false;
    while (todo > 0) {
        int64_t limit;
        if (increment < 0) {
            if (loop_enabled && position < loop_begin_fp) {
                if (loop_format == AudioStreamSample::LOOP_PING_PONG) {
                    direction = -direction;
                    increment = -increment;
                    position = 2 * loop_begin_fp - position;
                    limit = end_limit;
                } else {
                    position += loop_end_fp - loop_begin_fp;
                    limit = begin_limit;
                }
            } else {
                if (position < 0) {
                    ended = true;
                    break;
                }
                limit = begin_limit;
            }
        } else {
            if (loop_enabled && position >= loop_end_fp) {
                if (loop_format == AudioStreamSample::LOOP_PING_PONG) {
                    direction = -direction;
                    increment = -increment;
                    position = 2 * loop_end_fp - position;
                    limit = begin_limit;
                } else if (is_adpcm) {
                    for (IMA_ADPCM_State& st : adpcm_state) {
                        st.step_index = st.loop_step_index;
                        st.predictor = st.loop_predictor;
                        st.nibble_index = int32_t(loop_begin);
                    }
                    position = loop_begin_fp;
                    limit = end_limit;
                } else {
                    position += loop_begin_fp - loop_end_fp;
                    limit = end_limit;
                }
            } else {
                if (position >= length) {
                    ended = true;
                    break;
                }
                limit = end_limit;
            }
        }

        int64_t run = (limit - position) / increment + 1;
        if (run > todo) run = todo;
        // A step longer than the loop can carry a wrapped position outside
        // the data: every rendered position must lie within it.
        int64_t last = position + (run - 1) * int64_t(increment);
        if (run < 1 || position < 0 || position > length || last < 0 || last > length) {
            ended = true;
            break;
        }
        _render_run(src, dst, increment, uint32_t(run));
        dst += run;
        todo -= int(run);
    }

    published_position.store(position, std::memory_order_relaxed);
    if (ended) {
        playing.store(false, std::memory_order_relaxed);
        for (int i = 0; i < todo; i++) dst[i] = AudioFrame();
    }
}

// --- Sample ----------------------------------------------------------------------

void AudioStreamSample::set_mix_rate(int p_hz) {
    ERR_FAIL_COND(p_hz == 0);
    mix_rate = p_hz;
}

void AudioStreamSample::set_data(const PoolVector<uint8_t>& p_data) {
    AudioServer* server = AudioServer::get_singleton();
    ERR_FAIL_COND_MSG(!server, "Sample data needs the audio server.");
    server->lock();
    if (data) {
        server->audio_data_free(data);
        data = nullptr;
        data_size = 0;
    }
    int datalen = p_data.size();
    if (datalen > 0) {
        uint32_t alloc_len = uint32_t(datalen) + DATA_PADDING * 2;
        uint8_t* block = static_cast<uint8_t*>(server->audio_data_alloc(alloc_len));
        if (block) {
            memset(block, 0, alloc_len);
            PoolVector<uint8_t>::Read r = p_data.read();
            memcpy(block + DATA_PADDING, r.ptr(), size_t(datalen));
            data = block;
            data_size = uint32_t(datalen);
        }
    }
    server->unlock();
}

PoolVector<uint8_t> AudioStreamSample::get_data() const {
    PoolVector<uint8_t> pv;
    if (data && data_size) {
        pv.resize(int(data_size));
        PoolVector<uint8_t>::Write w = pv.write();
        if (w.ptr()) memcpy(w.ptr(), static_cast<const uint8_t*>(data) + DATA_PADDING, data_size);
    }
    return pv;
}

int64_t AudioStreamSample::get_frame_count() const {
    int64_t len = data_size;
    if (format == FORMAT_16_BITS) len /= 2;
    else if (format == FORMAT_IMA_ADPCM) len *= 2;
    if (stereo) len /= 2;
    return len;
}

float AudioStreamSample::get_length() const {
    return float(get_frame_count()) / float(mix_rate);
}

Ref<AudioStreamPlayback> AudioStreamSample::instance_playback() {
    Ref<AudioStreamPlaybackSample> sample;
    sample.instance();
    sample->sample_ref = Ref<AudioStreamSample>(this);
    return sample;
}

AudioStreamSample::~AudioStreamSample() {
    if (data && AudioServer::get_singleton()) AudioServer::get_singleton()->audio_data_free(data);
    data = nullptr;
}

void AudioStreamSample::_bind_methods() {
    ClassDB::bind_method("set_data", &AudioStreamSample::set_data);
    ClassDB::bind_method("get_data", &AudioStreamSample::get_data);
    ClassDB::bind_method("set_format", &AudioStreamSample::set_format);
    ClassDB::bind_method("get_format", &AudioStreamSample::get_format);
    ClassDB::bind_method("set_loop_mode", &AudioStreamSample::set_loop_mode);
    ClassDB::bind_method("get_loop_mode", &AudioStreamSample::get_loop_mode);
    ClassDB::bind_method("set_loop_begin", &AudioStreamSample::set_loop_begin);
    ClassDB::bind_method("get_loop_begin", &AudioStreamSample::get_loop_begin);
    ClassDB::bind_method("set_loop_end", &AudioStreamSample::set_loop_end);
    ClassDB::bind_method("get_loop_end", &AudioStreamSample::get_loop_end);
    ClassDB::bind_method("set_mix_rate", &AudioStreamSample::set_mix_rate);
    ClassDB::bind_method("get_mix_rate", &AudioStreamSample::get_mix_rate);
    ClassDB::bind_method("set_stereo", &AudioStreamSample::set_stereo);
    ClassDB::bind_method("is_stereo", &AudioStreamSample::is_stereo);
    ClassDB::bind_method("save_to_wav", &AudioStreamSample::save_to_wav);

    const char* cls = "AudioStreamSample";
    ClassDB::add_property(cls, PropertyInfo(Variant::POOL_BYTE_ARRAY, "data", PROPERTY_HINT_NONE, "",
                                            PROPERTY_USAGE_NOEDITOR),
                          "set_data", "get_data");
    ClassDB::add_property(cls, PropertyInfo(Variant::INT, "format", PROPERTY_HINT_ENUM, "8-Bit,16-Bit,IMA-ADPCM"),
                          "set_format", "get_format");
    ClassDB::add_property(cls,
                          PropertyInfo(Variant::INT, "loop_mode", PROPERTY_HINT_ENUM,
                                       "Disabled,Forward,Ping-Pong,Backward"),
                          "set_loop_mode", "get_loop_mode");
    ClassDB::add_property(cls, PropertyInfo(Variant::INT, "loop_begin"), "set_loop_begin", "get_loop_begin");
    ClassDB::add_property(cls, PropertyInfo(Variant::INT, "loop_end"), "set_loop_end", "get_loop_end");
    ClassDB::add_property(cls, PropertyInfo(Variant::INT, "mix_rate"), "set_mix_rate", "get_mix_rate");
    ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "stereo"), "set_stereo", "is_stereo");

    BIND_CONSTANT(FORMAT_8_BITS);
    BIND_CONSTANT(FORMAT_16_BITS);
    BIND_CONSTANT(FORMAT_IMA_ADPCM);
    BIND_CONSTANT(LOOP_DISABLED);
    BIND_CONSTANT(LOOP_FORWARD);
    BIND_CONSTANT(LOOP_PING_PONG);
    BIND_CONSTANT(LOOP_BACKWARD);
}
