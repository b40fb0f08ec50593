#include "game/vk/frame.h"

#include <array>
#include <algorithm>
#include <bit>
#include <cstring>

#include "game/vk/reader.h"

namespace vk {

namespace {

// Row modes (the mode byte shifted right by 2).
constexpr int kRowRunsSixUp = 0;
constexpr int kRowLiteral = 1;
constexpr int kRowRunsUpLast = 5;   // 2..5: runs, 4..1 rows up
constexpr int kRowRunsDownLast = 9; // 6..9: runs, 1..4 rows down
constexpr int kRowUnchanged = 10;
constexpr int kRowCopyUpLast = 14;   // 11..14: copy the row from 4..1 rows up
constexpr int kRowCopyDownLast = 18; // 15..18: copy the row from 1..4 rows down

// Run operations (the run byte's low three bits).
enum RunOp { kBitsLeft, kBitsRef, kSkip, kCopyRef, kRepeat, kLiteral, kFill, kCopyDistance };

// The frame's byte cursor: the byte reader's rules (all-or-nothing reads,
// the first failure latches, zeros after it) without its shared ownership.
struct Cursor {
    const uint8_t* data;
    int64_t size;
    ByteOrder order;
    int64_t pos = 0;
    Error err;

    const uint8_t* take(int64_t n) {
        if (err) return nullptr;
        if (n < 0 || pos < 0 || pos > size || n > size - pos) {
            err = TruncatedError(pos, n, size);
            return nullptr;
        }
        const uint8_t* p = data + pos;
        pos += n;
        return p;
    }
    uint8_t u8() {
        const uint8_t* p = take(1);
        return p ? *p : 0;
    }
    uint16_t u16() {
        const uint8_t* p = take(2);
        return p ? LoadU16(p, order) : 0;
    }
    // A byte of a bit stream: beyond the end it reads as zero, and latches nothing.
    uint8_t peek(int64_t at) const { return at >= 0 && at < size ? data[at] : 0; }
};

struct Decoder {
    Cursor in;
    uint8_t* pix;
    int64_t len; // length of the whole Pixels array, which back-references may reach
    int64_t width;

    Error badReference(int64_t distance, int64_t m) const {
        return Errorf("frame: invalid back-reference %d at %d", distance, m);
    }

    // Copies `count` pixels to m from `distance` back, byte by byte in
    // increasing order, so a distance shorter than the count repeats the
    // last `distance` pixels.
    Error copy(int64_t m, int64_t distance, int64_t count) {
        const int64_t s = m - distance;
        if (s < 0 || s > len - count) return badReference(distance, m);
        if (distance == 0 || count == 0) return {};
        if (distance < 0 || distance >= count) {
            std::memmove(pix + m, pix + s, static_cast<size_t>(count));
            return {};
        }
        // Overlapping forwards: the result repeats the `distance` pixels at s.
        // Copy from s in growing blocks whose lengths keep `done` a multiple of
        // `distance`, so each block reads only pixels already in place.
        int64_t done = 0;
        while (done < count) {
            const int64_t n = std::min(distance + done, count - done);
            std::memcpy(pix + m + done, pix + s, static_cast<size_t>(n));
            done += n;
        }
        return {};
    }

    Error bits(int64_t m, int64_t count, int64_t distance);
    Error runs(int64_t row, int64_t m, int64_t distance);
    Error row(int64_t row);
    Error depth(std::vector<uint8_t>& z, int64_t height, int64_t at);
};

// Codes are read most significant bit first from a 32-bit window F holding
// 16 bits to decode plus N spare bits, refilled 16 bits at a time; the
// reader's position after the run depends on exactly this refill scheme.
Error Decoder::bits(int64_t m, int64_t count, int64_t distance) {
    const int64_t p = in.pos;
    uint32_t f = uint32_t(in.peek(p)) << 24 | uint32_t(in.peek(p + 1)) << 16 | uint32_t(in.peek(p + 2)) << 8 |
                 in.peek(p + 3);
    int n = 16;
    int64_t w = p + 2;
    for (int64_t g = m; g < m + count; ++g) {
        const int64_t src = g - distance;
        if (src < 0 || src >= len) return Errorf("frame: invalid bit predictor at %d", g);
        const uint8_t pred = pix[src];
        const uint32_t top = f >> 16;
        int used;
        uint8_t value;
        if (top & 0x8000) {
            used = 1;
            value = pred;
        } else {
            const int zeros = std::countl_zero(static_cast<uint16_t>(top));
            if (zeros >= 8) {
                used = 16;
                value = static_cast<uint8_t>(pred + (top & 0xFF));
            } else {
                used = zeros + 2;
                const bool up = (top >> (14 - zeros)) & 1;
                value = static_cast<uint8_t>(up ? pred + zeros : pred - zeros);
            }
        }
        pix[g] = value;
        f <<= used;
        n -= used;
        if (n < 0) {
            f |= (uint32_t(in.peek(w + 2)) << 8 | in.peek(w + 3)) << -n;
            n += 16;
            w += 2;
        }
    }
    const int64_t end = n >= 8 ? w - 1 : w;
    if (end > in.size) return Error::New("frame: truncated bit stream");
    if (!in.err) in.pos = end;
    return {};
}

Error Decoder::runs(int64_t row, int64_t m, int64_t distance) {
    int64_t covered = 0;
    // Each run covers at least one pixel, so a row holds at most `width` runs.
    while (covered < width && !in.err) {
        const uint8_t b = in.u8();
        int64_t n = b >> 3;
        if (n == 0) n = int64_t(in.u8()) + 32;
        if (n > width - covered) return Errorf("frame: run overruns row %d", row);
        Error err;
        switch (b & 7) {
        case kBitsLeft:
            pix[m] = in.u8();
            err = bits(m + 1, n - 1, 1);
            break;
        case kBitsRef: err = bits(m, n, distance); break;
        case kSkip: break;
        case kCopyRef: err = copy(m, distance, n); break;
        case kRepeat:
            if (m == 0) return Error::New("frame: missing previous pixel");
            std::memset(pix + m, pix[m - 1], static_cast<size_t>(n));
            break;
        case kLiteral:
            if (const uint8_t* p = in.take(n)) std::memcpy(pix + m, p, static_cast<size_t>(n));
            break;
        case kFill: std::memset(pix + m, in.u8(), static_cast<size_t>(n)); break;
        case kCopyDistance: {
            const int64_t e = in.u16();
            err = copy(m, e, n);
            break;
        }
        }
        if (err) return err;
        m += n;
        covered += n;
    }
    return in.err;
}

Error Decoder::row(int64_t y) {
    const int64_t m = y * width;
    const int mode = in.u8() >> 2;
    if (mode == kRowLiteral) {
        if (const uint8_t* p = in.take(width)) std::memcpy(pix + m, p, static_cast<size_t>(width));
        return in.err;
    }
    if (mode == kRowUnchanged) return in.err;
    if (mode == kRowRunsSixUp) return runs(y, m, 6 * width);
    if (mode <= kRowRunsUpLast) return runs(y, m, (6 - mode) * width);
    if (mode <= kRowRunsDownLast) return runs(y, m, -(mode - 5) * width);
    if (mode <= kRowCopyUpLast) {
        if (Error err = copy(m, (15 - mode) * width, width)) return err;
        return in.err;
    }
    if (mode <= kRowCopyDownLast) {
        if (Error err = copy(m, -(mode - 14) * width, width)) return err;
        return in.err;
    }
    return Errorf("frame: bad row mode %d at row %d", mode, y);
}

// The depth layer: a table of per-row offsets from `at`, then per row a run
// count and (length, depth) pairs, written one after another from the start
// of ZPixels without realigning to rows.
Error Decoder::depth(std::vector<uint8_t>& z, int64_t height, int64_t at) {
    std::array<uint16_t, kMaxFrameSide> offsets;
    for (int64_t y = 0; y < height; ++y) offsets[y] = in.u16();
    const int64_t zlen = static_cast<int64_t>(z.size());
    int64_t k = 0;
    for (int64_t y = 0; y < height; ++y) {
        in.pos = in.err ? in.pos : at + offsets[y];
        const int count = in.u8();
        for (int i = 0; i < count; ++i) {
            const int64_t n = in.u8();
            const uint8_t v = in.u8();
            if (n > zlen - k) return Error::New("frame: depth layer exceeds image");
            std::memset(z.data() + k, v, static_cast<size_t>(n));
            k += n;
        }
        if (in.err) return in.err;
    }
    return {};
}

} // namespace

Error FrameBuffer::Ensure(int64_t width, int64_t height) {
    if (width < 1 || width > kMaxFrameSide || height < 1 || height > kMaxFrameSide)
        return Errorf("invalid frame dimensions %dx%d", width, height);
    const auto need = static_cast<size_t>(width * height);
    if (Pixels.size() < need) {
        Pixels.resize(need);
        ZPixels.assign(need, 0);
    }
    Width = width;
    Height = height;
    return {};
}

Result<DecodedFrame> DecodeFrame(std::span<const uint8_t> frame, FrameBuffer& target, ByteOrder order) {
    Cursor in{frame.data(), static_cast<int64_t>(frame.size()), order, 0, {}};
    const int64_t height = static_cast<int16_t>(in.u16());
    const int64_t width = static_cast<int16_t>(in.u16());
    if (Error err = target.Ensure(width, height)) return {{}, err};

    Decoder d{in, target.Pixels.data(), static_cast<int64_t>(target.Pixels.size()), width};
    for (int64_t y = 0; y < height; ++y)
        if (Error err = d.row(y)) return {{}, err};

    DecodedFrame out{width, height, false, -1};
    if (d.in.pos < d.in.size) {
        const int64_t at = d.in.pos;
        if (Error err = d.depth(target.ZPixels, height, at)) return {{}, err};
        out.HasDepth = true;
        out.DepthPos = at;
    }
    return {out, {}};
}

} // namespace vk
