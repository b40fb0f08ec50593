#pragma once
// Audio containers: a 48-byte header and delta-coded mono samples; their
// decoder into floating-point samples, the linear resampler that brings
// sounds to a common rate, and the writer of 16-bit stereo PCM.
#include <cstdint>
#include <span>
#include <vector>

#include "game/vk/bytes.h"
#include "game/vk/result.h"

namespace vk {

inline constexpr int64_t kAudioHeaderSize = 48;
inline constexpr uint32_t kAudioMagic = 0x10000;
// The largest decoded size a header may state, in bytes.
inline constexpr int64_t kMaxAudioDecodedSize = 0x8000000;
// The longest resampled sound, in samples.
inline constexpr int64_t kMaxResampled = int64_t(1) << 25;

// A decoded mono sound.
struct Audio {
    int64_t SampleRate = 0;
    std::vector<float> Samples; // nominally in -1..1

    // Writes each sample as a left/right pair of signed 16-bit little-endian
    // values with volume (0..1) and equal-power pan (-1 full left .. +1 full
    // right). `out` must hold exactly 4 bytes per sample.
    Error WriteStereoPCM(std::span<uint8_t> out, double volume, double pan) const;
};

struct AudioHeader {
    int64_t Coding = 0;     // 1: 8-bit coding; anything else: 16-bit coding
    int64_t SampleRate = 0;
    int64_t Size = 0;       // decoded size in bytes
    int64_t DataOffset = 0; // where the coded samples start in the container
};

Result<AudioHeader> ReadAudioHeader(std::span<const uint8_t> container, ByteOrder order = ByteOrder::Little);

// Decodes a container into a new array of samples.
Result<Audio> DecodeAudio(std::span<const uint8_t> container, ByteOrder order = ByteOrder::Little);
// Decodes straight into the caller's array, which must hold exactly the
// decoded sample count; gives the sample rate.
Result<int64_t> DecodeAudio(std::span<const uint8_t> container, ByteOrder order, std::span<float> out);

// Linear resampling from one rate to another. Equal rates or no samples
// give the input back unchanged (moved, not copied).
Result<std::vector<float>> Resample(std::vector<float> samples, int64_t from, int64_t to);

} // namespace vk
