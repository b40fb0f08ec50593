#include "core/error_macros.h"
#include "core/os/file_access.h"
#include "scene/resources/audio_stream_sample.h"

Error AudioStreamSample::save_to_wav(const String& p_path) {
    if (format == FORMAT_IMA_ADPCM) {
        WARN_PRINT("Saving IMA_ADPC samples are not supported yet");
        return ERR_UNAVAILABLE;
    }
    int sub_chunk_2_size = int(data_size);
    int n_channels = stereo ? 2 : 1;
    int byte_pr_sample = format == FORMAT_8_BITS ? 1 : 2;

    String file_path = p_path;
    if (!(file_path.substr(file_path.length() - 4, 4) == ".wav")) file_path += ".wav";

    FileAccess* file = FileAccess::open(file_path, FileAccess::WRITE);
    ERR_FAIL_COND_V(!file, ERR_FILE_CANT_WRITE);

    // A 44-byte RIFF/WAVE header; every number little-endian.
    file->store_string("RIFF");
    file->store_32(uint32_t(sub_chunk_2_size) + 36);
    file->store_string("WAVE");
    file->store_string("fmt ");
    file->store_32(16);
    file->store_16(1);
    file->store_16(uint16_t(n_channels));
    file->store_32(uint32_t(mix_rate));
    file->store_32(uint32_t(mix_rate) * uint32_t(n_channels) * uint32_t(byte_pr_sample));
    file->store_16(uint16_t(n_channels * byte_pr_sample));
    file->store_16(uint16_t(byte_pr_sample * 8));
    file->store_string("data");
    file->store_32(uint32_t(sub_chunk_2_size));

    PoolVector<uint8_t> bytes = get_data();
    PoolVector<uint8_t>::Read r = bytes.read();
    const uint8_t* read_data = r.ptr();
    if (format == FORMAT_8_BITS) {
        // WAV's 8-bit samples are unsigned, with 128 as silence.
        for (int i = 0; i < sub_chunk_2_size; i++) file->store_8(uint8_t(read_data[i] + 128u));
    } else {
        for (int i = 0; i < sub_chunk_2_size / 2; i++)
            file->store_16(uint16_t(read_data[i * 2] | (read_data[i * 2 + 1] << 8)));
    }
    file->close();
    memdelete(file);
    return OK;
}
