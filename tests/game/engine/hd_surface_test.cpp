#include "game/engine/hd_surface.h"

#include <gtest/gtest.h>
#include <map>

#include "game/engine/sprites.h"
#include "game/hdpack/key.h"

namespace {

// An HD pack held in memory. Its SVG entries are "rendered" by a hook that
// gives pixel (c, r) the colour (c, r, 7, 255), so a test can tell which
// replacement pixel landed where.
struct MemoryPack {
    std::map<std::string, std::string> files;
    std::string images = "{";

    void add(const std::string& key, int64_t w, int64_t h, const std::string& format) {
        std::string bytes = "<svg>" + key + "</svg>";
        files["pack/images/" + key + "." + format] = bytes;
        std::span<const uint8_t> span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        if (images.size() > 1) images += ",";
        images += "\"" + key + "\":{\"format\":\"" + format + "\",\"width\":" + std::to_string(w) +
                  ",\"height\":" + std::to_string(h) + ",\"sha256\":\"" + hdpack::sha256_hex(span) + "\"}";
    }

    std::shared_ptr<hdpack::Reader> open() {
        files["pack/manifest.json"] = "{\"version\":2,\"scale\":2,\"images\":" + images + "}}";
        auto read = [this](const std::string& path) -> vk::Result<std::vector<uint8_t>> {
            auto it = files.find(path);
            if (it == files.end()) return {{}, vk::Error::New("no such file")};
            return {std::vector<uint8_t>(it->second.begin(), it->second.end()), {}};
        };
        auto [reader, err] = hdpack::Open("pack", read, nullptr);
        EXPECT_FALSE(err) << err.message();
        reader->SVG = [](const std::string&, std::span<const uint8_t>, int64_t w, int64_t h)
            -> vk::Result<std::vector<uint8_t>> {
            std::vector<uint8_t> px;
            for (int64_t r = 0; r < h; ++r)
                for (int64_t c = 0; c < w; ++c)
                    px.insert(px.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(r), 7, 255});
            return {px, {}};
        };
        return reader;
    }
};

std::vector<uint8_t> pattern(int64_t w, int64_t h, uint8_t salt) {
    std::vector<uint8_t> px;
    for (int64_t i = 0; i < w * h; ++i)
        px.insert(px.end(), {static_cast<uint8_t>(i), salt, static_cast<uint8_t>(i * 3), 255});
    return px;
}

const uint8_t* hd_pixel(const engine::HDSurface& s, int64_t hx, int64_t hy) {
    return s.Pixels.data() + (hy * 2 * s.Width + hx) * 4;
}

TEST(HDSurface, BlitDrawsReplacementClippedAtTheEdge) {
    MemoryPack mp;
    std::vector<uint8_t> art = pattern(20, 2, 1);
    mp.add(hdpack::Key(20, 2, art), 40, 4, "svg");
    auto s = engine::NewHDSurface(mp.open(), 32, 8);
    s->Clear();
    s->blit(art, art, nullptr, 20, 2, -5, 1);
    EXPECT_EQ(s->Hits, 1u);
    // HD columns 0..29 of rows 2..5 come from the replacement's columns 10..39.
    for (int64_t hy = 2; hy < 6; ++hy)
        for (int64_t hx = 0; hx < 30; ++hx) {
            const uint8_t* p = hd_pixel(*s, hx, hy);
            ASSERT_EQ(p[0], hx + 10) << hx << "," << hy;
            ASSERT_EQ(p[1], hy - 2);
        }
    EXPECT_EQ(hd_pixel(*s, 30, 2)[3], 255);  // untouched black beyond
    EXPECT_EQ(hd_pixel(*s, 30, 2)[0], 0);
}

TEST(HDSurface, ArtWithoutReplacementIsDoubledWithoutDigest) {
    MemoryPack mp;
    mp.add(hdpack::Key(1, 1, pattern(1, 1, 0)), 2, 2, "svg");
    auto s = engine::NewHDSurface(mp.open(), 8, 8);
    s->Clear();
    std::vector<uint8_t> art = pattern(3, 2, 9);
    s->blit(art, art, nullptr, 3, 2, 1, 1);
    EXPECT_EQ(s->HashedCount(), 0);  // no art of 3 × 2 in the pack: no digest
    for (int64_t y = 0; y < 2; ++y)
        for (int64_t x = 0; x < 3; ++x)
            for (int sub = 0; sub < 4; ++sub) {
                const uint8_t* p = hd_pixel(*s, 2 * (x + 1) + (sub & 1), 2 * (y + 1) + (sub >> 1));
                EXPECT_TRUE(std::equal(p, p + 4, art.data() + (y * 3 + x) * 4));
            }
}

TEST(HDSurface, FractionalSpriteInvalidatesUntilNextClear) {
    MemoryPack mp;
    mp.add(hdpack::Key(1, 1, pattern(1, 1, 0)), 2, 2, "svg");  // a pack holds at least one image
    auto s = engine::NewHDSurface(mp.open(), 16, 16);
    EXPECT_FALSE(s->Valid);
    s->Clear();
    auto sprite = std::make_shared<vk::Sprite>();
    sprite->Width = 2, sprite->Height = 1;
    sprite->Indexed = {1, 2};
    sprite->Opaque = {1, 0};
    std::vector<uint8_t> palette(1024, 0);
    palette[4] = 50, palette[5] = 60, palette[6] = 70;

    engine::SpriteRect whole{sprite, 1, 3, 4, 2, 1, true};
    s->Sprite(&whole, palette, 16, 16, nullptr, 0);
    EXPECT_TRUE(s->Valid);
    for (int sub = 0; sub < 4; ++sub) {
        const uint8_t* p = hd_pixel(*s, 6 + (sub & 1), 8 + (sub >> 1));
        EXPECT_EQ(p[0], 50);
        EXPECT_EQ(p[2], 70);
        EXPECT_EQ(p[3], 255);  // alpha stays
    }
    EXPECT_EQ(hd_pixel(*s, 8, 8)[0], 0);  // the transparent pixel is not drawn

    engine::SpriteRect half = whole;
    half.X = 10.5;
    s->Sprite(&half, palette, 16, 16, nullptr, 0);
    EXPECT_FALSE(s->Valid);
    s->Clear();
    EXPECT_TRUE(s->Valid);
}

TEST(HDSurface, LateMotionsTurnMotionArtOff) {
    MemoryPack mp;
    std::vector<uint8_t> screen = pattern(4, 2, 3);
    mp.add(hdpack::Key(4, 2, screen), 8, 4, "png");
    auto pack = mp.open();
    pack->Async = true;
    auto s = engine::NewHDSurface(pack, 4, 2);
    for (int motion = 0; motion < 2; ++motion) {
        s->Clear();
        s->Moving();
        s->blit(screen, screen, nullptr, 4, 2, 0, 0);  // not loaded, and no load may start during motion
        EXPECT_FALSE(s->MotionOff());
        s->Service();
        s->Service();
    }
    EXPECT_TRUE(s->MotionOff());
    engine::CachedFrame frame;
    EXPECT_FALSE(s->WarmMotion(&frame, {}));
}

} // namespace
