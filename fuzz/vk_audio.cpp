// Audio from outside: the first byte picks the byte order, the rest is an
// audio container, or a sound bank file when it parses as a container file.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/vk/audio.h"
#include "game/vk/sound_bank.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const vk::ByteOrder order = data[0] & 1 ? vk::ByteOrder::Big : vk::ByteOrder::Little;
    std::span<const uint8_t> bytes(data + 1, size - 1);

    auto [audio, err] = vk::DecodeAudio(bytes, order);
    if (!err) {
        std::vector<float> into(audio.Samples.size());
        (void)vk::DecodeAudio(bytes, order, into);
        auto [up, rerr] = vk::Resample(audio.Samples, audio.SampleRate, 22050);
        if (!rerr && up.size() < (1u << 20)) {
            vk::Audio a{22050, std::move(up)};
            std::vector<uint8_t> pcm(a.Samples.size() * 4);
            (void)a.WriteStereoPCM(pcm, 0.7, -0.3);
        }
    }

    auto [file, ferr] = vk::ReadFile(vk::Bytes::Borrow(bytes));
    if (ferr) return 0;
    (void)vk::ReadAudioBankFrom(file);
    for (const vk::Container& c : file.Containers) {
        (void)vk::ReadLoopChunks(c.Data, file.Order);
        (void)vk::ReadOneShotChunks(c.Data, 15, 15, file.Order);
    }
    return 0;
}
