#include "tests/support/asset_files.h"

#include <algorithm>
#include <stdexcept>

#include "tests/support/blob.h"
#include "tests/support/byte_writer.h"

namespace orvik::test {

namespace {
// The longest run one code can hold: six bits of length.
constexpr int kMaxRun = 63;
} // namespace

std::string SpriteRuns(int height, int width, const std::vector<std::vector<uint8_t>>& rows, int originY,
                       int originX) {
    ByteWriter w;
    w.i16(static_cast<int16_t>(height)).i16(static_cast<int16_t>(width)).i16(static_cast<int16_t>(originY));
    w.i16(static_cast<int16_t>(originX));
    for (const auto& row : rows) {
        w.i16(static_cast<int16_t>(row.size()));
        for (uint8_t b : row) w.u8(b);
    }
    return w.str();
}

std::string SpriteFromPixels(int width, int height, const std::vector<int>& pixels, int originX,
                             int originY) {
    if (pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
        throw std::invalid_argument("SpriteFromPixels: pixel count is not width × height");
    std::vector<std::vector<uint8_t>> rows;
    for (int y = 0; y < height; ++y) {
        std::vector<uint8_t> codes;
        for (int x = 0; x < width;) {
            const bool clear = pixels[y * width + x] < 0;
            int n = 0;
            while (x + n < width && n < kMaxRun && (pixels[y * width + x + n] < 0) == clear) ++n;
            codes.push_back(clear ? SpriteSkip(n) : SpriteLiteral(n));
            if (!clear)
                for (int i = 0; i < n; ++i) codes.push_back(static_cast<uint8_t>(pixels[y * width + x + i]));
            x += n;
        }
        rows.push_back(std::move(codes));
    }
    return SpriteRuns(height, width, rows, originY, originX);
}

std::string CastPoseContainer(const CastPosePlan& p) {
    Blob b;
    for (size_t m = 0; m < p.play.size(); ++m) b.i16(46 + 2 * m, p.play[m]);
    b.i16(112, p.playCount.value_or(static_cast<int>(p.play.size())));
    b.i32(114, static_cast<int64_t>(p.frames.size()));
    for (size_t k = 0; k < p.frames.size(); ++k) {
        const CastFramePlan& f = p.frames[k];
        const size_t rec = 118 + 44 * k;
        b.i32(rec, f.location).i16(rec + 8, f.step).i16(rec + 10, f.direction).i16(rec + 40, f.angle);
        b.i16(rec + 42, f.scale);
    }
    b.resize(118 + 44 * p.frames.size());
    return b.str();
}

CastWriter::CastWriter(ByteOrder order) : w_(order) {
    w_.add("");
}

CastWriter& CastWriter::member(const std::string& name, const std::vector<CastPosePlan>& poses) {
    Blob m;
    m.i32(38, 60 + static_cast<int64_t>(members_.size()))
        .pstr(42, name)
        .i32(90, static_cast<int64_t>(poses.size()));
    for (size_t j = 0; j < poses.size(); ++j) {
        m.i32(94 + 32 * j, w_.add(CastPoseContainer(poses[j]))).pstr(110 + 32 * j, poses[j].name);
    }
    m.resize(std::max<size_t>(m.size(), 94 + 32 * poses.size()));
    members_.push_back(w_.add(m.str()));
    return *this;
}

std::string CastWriter::build() {
    Blob head;
    head.bytes(36, TestPalette()).i32(2340, 5).i32(2360, static_cast<int64_t>(members_.size()));
    for (size_t i = 0; i < members_.size(); ++i) head.i32(2364 + 16 * i, members_[i]);
    head.resize(2364 + 16 * members_.size());
    w_.set(0, head.str());
    return w_.build();
}

std::string CastFile(ByteOrder order,
                     const std::vector<std::pair<std::string, std::vector<CastPosePlan>>>& members) {
    CastWriter w(order);
    for (const auto& [name, poses] : members) w.member(name, poses);
    return w.build();
}

std::string ShopStateContainer(const ShopStatePlan& st) {
    Blob b;
    for (size_t m = 0; m < st.play.size(); ++m) b.i16(46 + 2 * m, st.play[m]);
    b.i16(112, st.playCount.value_or(static_cast<int>(st.play.size())));
    b.i32(114, static_cast<int64_t>(st.frames.size()));
    for (size_t k = 0; k < st.frames.size(); ++k) {
        const size_t rec = 118 + 44 * k;
        b.i32(rec, st.frames[k].sprite).i16(rec + 40, st.frames[k].degrees).i16(rec + 42, st.frames[k].scale);
    }
    b.resize(118 + 44 * st.frames.size());
    return b.str();
}

ShopWriter::ShopWriter(ByteOrder order) : w_(order) {
    w_.add("");
}

ShopWriter& ShopWriter::group(const std::string& name, const std::vector<ShopStatePlan>& states) {
    Blob g;
    g.i32(38, 70 + static_cast<int64_t>(groups_.size()))
        .pstr(42, name)
        .i32(90, static_cast<int64_t>(states.size()));
    for (size_t j = 0; j < states.size(); ++j) {
        g.i32(94 + 32 * j, w_.add(ShopStateContainer(states[j])));
        g.pstr(110 + 32 * j, states[j].identifier);
    }
    g.resize(94 + 32 * states.size());
    groups_.push_back(w_.add(g.str()));
    return *this;
}

std::string ShopWriter::build(int32_t version) {
    Blob head;
    head.version(version).bytes(36, TestPalette()).i32(2340, 12).pstr(2344, "Toys");
    head.i32(2360, static_cast<int64_t>(groups_.size()));
    for (size_t k = 0; k < groups_.size(); ++k) head.i32(2364 + 16 * k, groups_[k]);
    head.resize(2364 + 16 * groups_.size());
    w_.set(0, head.str());
    return w_.build();
}

} // namespace orvik::test
