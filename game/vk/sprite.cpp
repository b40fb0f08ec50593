#include "game/vk/sprite.h"

#include <cstring>

#include "game/vk/reader.h"

namespace vk {
namespace {

enum RunKind : uint8_t { kRunCopyAbove = 0, kRunSkip = 1, kRunFill = 2, kRunLiteral = 3 };

// Decodes the run codes of one row into the image from pixel `p` on. The
// cursor runs through the whole image, so a run may cross the end of a row.
// The row's own loop is bounded by its length: every code consumes a byte.
Error decodeRow(std::span<const uint8_t> row, int64_t rowIndex, Sprite& s, int64_t& p) {
    const int64_t width = s.Width;
    const int64_t total = s.Width * s.Height;
    const int64_t len = static_cast<int64_t>(row.size());
    uint8_t* index = s.Indexed.data();
    uint8_t* opaque = s.Opaque.data();
    int64_t q = 0;
    while (q < len) {
        const uint8_t code = row[q++];
        const int64_t n = code >> 2;
        if (n > total - p) return Errorf("sprite run exceeds image at row %d", rowIndex);
        switch (code & 3) {
        case kRunCopyAbove:
            if (p < width) return Error::New("sprite copies before first row");
            // The source is taken as one block as it was before the run, even
            // where the run overlaps it.
            std::memmove(index + p, index + p - width, n);
            std::memmove(opaque + p, opaque + p - width, n);
            break;
        case kRunSkip:
            break;
        case kRunFill:
            std::memset(opaque + p, 1, n);
            if (q >= len) return TruncatedError(q, 1, len); // the pixels keep index 0
            std::memset(index + p, row[q++], n);
            break;
        case kRunLiteral:
            std::memset(opaque + p, 1, n);
            if (n > len - q) return TruncatedError(q, n, len); // the pixels keep index 0
            std::memcpy(index + p, row.data() + q, n);
            q += n;
            break;
        }
        p += n;
    }
    return {};
}

} // namespace

Result<Sprite> DecodeSprite(const Bytes& data) {
    Result<Sprite> out;
    Sprite& s = out.value;
    // Borrowed: the rows are views that need not share the owner.
    Reader r(Bytes::Borrow(data.span()));
    s.Height = r.I16();
    s.Width = r.I16();
    s.PosYraw = r.I16();
    s.PosXraw = r.I16();
    if (r.Err) {
        out.err = r.Err;
        return out;
    }
    if (s.Width < 0 || s.Width > kMaxSpriteSide || s.Height < 0 || s.Height > kMaxSpriteSide) {
        out.err = Errorf("invalid sprite dimensions %dx%d", s.Width, s.Height);
        return out;
    }
    s.Indexed.assign(s.Width * s.Height, 0);
    s.Opaque.assign(s.Width * s.Height, 0);
    int64_t p = 0;
    for (int64_t row = 0; row < s.Height; ++row) {
        const int64_t length = r.I16();
        const Bytes bytes = r.Take(length);
        if (r.Err) {
            out.err = r.Err;
            return out;
        }
        if (Error err = decodeRow(bytes.span(), row, s, p)) {
            out.err = err;
            return out;
        }
    }
    return out;
}

} // namespace vk
