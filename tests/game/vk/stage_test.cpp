#include "game/vk/stage.h"

#include <gtest/gtest.h>

#include "game/vk/container.h"
#include "tests/game/vk/asset_blob.h"
#include "tests/game/vk/seed_writer.h"
#include "tests/support/stage_writer.h"

namespace vk::test {
namespace {

struct Layout {
    int32_t version;
    size_t width, height, script, palette, refName, count, first, record;
};
constexpr Layout kV1{1, 28, 30, 32, 36, 2084, 2100, 2104, 28};
constexpr Layout kV4{4, 40, 42, 44, 56, 2104, 2120, 2124, 46};

Blob stageHead(const Layout& at, int flats) {
    Blob h;
    h.version(at.version).i16(at.width, 640).i16(at.height, 480).i32(at.script, 9);
    h.bytes(at.palette, TestPalette()).pstr(at.refName, "Lighthouse").i32(at.count, flats);
    h.resize(at.first + at.record * flats);
    return h;
}

TEST(VkStage, ReadsBothLayoutsInBothByteOrders) {
    using orvik::test::StageWriter;
    for (ByteOrder order : kBothOrders) {
        SCOPED_TRACE(OrderName(order));
        {
            StageWriter w(order, 1);
            const int regions = w.add(orvik::test::StageRegions(1, {{5, 6, 7, 8, 0, "Shell"}}));
            w.screen(640, 480).mainScript(9).palette(TestPalette()).refName("Lighthouse");
            w.flat({"Beach", 4, 5, regions}).flat({"Cliff", 7, 8, -1});
            const std::string file = w.build();
            WriteSeed("vk_read_stage", std::string("v1-") + OrderName(order), file);
            auto [stage, err] = ReadStage(FileBytes(file));
            ASSERT_TRUE(err.ok()) << err.message();
            EXPECT_EQ(stage->Version, 1);
            EXPECT_EQ(stage->Screen.Width, 640);
            EXPECT_EQ(stage->Screen.Height, 480);
            EXPECT_EQ(stage->MainScriptLocation, 9);
            EXPECT_EQ(stage->PaletteRaw.str(), TestPalette());
            EXPECT_EQ(stage->RefName, "Lighthouse");
            ASSERT_EQ(stage->Flats.size(), 2u);
            const StageFlat& f = stage->Flats[1];
            EXPECT_EQ(f.Name, "Cliff");
            EXPECT_EQ(f.LocationScript, 7);
            EXPECT_EQ(f.LocationFrame, 8);
            EXPECT_EQ(f.LocationClickLogic, -1);
            EXPECT_EQ(f.Record, 2132);
            // A version-1 flat covers the stage's screen.
            EXPECT_EQ(f.Width, 640);
            EXPECT_EQ(f.Height, 480);
            EXPECT_EQ(f.Condition, 0);
            const std::vector<StageRegion> regions_read =
                ReadStageRegions(stage->File->slot(stage->Flats[0].LocationClickLogic)->Data, stage->Version);
            ASSERT_EQ(regions_read.size(), 1u);
            EXPECT_EQ(regions_read[0].Name, "Shell");
            EXPECT_EQ(regions_read[0].Right, 8);
        }
        {
            StageWriter w(order, 4);
            w.screen(640, 480).mainScript(9).palette(TestPalette()).refName("Lighthouse");
            w.flat({"Attic", 4, 5, 6, 320, 200, 3});
            const std::string file = w.build();
            WriteSeed("vk_read_stage", std::string("v4-") + OrderName(order), file);
            auto [stage, err] = ReadStage(FileBytes(file));
            ASSERT_TRUE(err.ok()) << err.message();
            EXPECT_EQ(stage->Version, 4);
            EXPECT_EQ(stage->Screen.Width, 640);
            EXPECT_EQ(stage->RefName, "Lighthouse");
            ASSERT_EQ(stage->Flats.size(), 1u);
            const StageFlat& f = stage->Flats[0];
            EXPECT_EQ((std::array<int64_t, 6>{f.Condition, f.LocationScript, f.LocationFrame,
                                              f.LocationClickLogic, f.Height, f.Width}),
                      (std::array<int64_t, 6>{3, 4, 5, 6, 200, 320}));
            EXPECT_EQ(f.Name, "Attic");
        }
    }
}

TEST(VkStage, OnlyVersionOneSelectsTheOldLayout) {
    for (int32_t version : {0, 2, 4, 16777216}) {
        Layout at = kV4;
        at.version = version;
        ContainerWriter w;
        w.add(stageHead(at, 0).str());
        auto [stage, err] = ReadStage(FileBytes(w.build()));
        ASSERT_TRUE(err.ok()) << err.message();
        EXPECT_EQ(stage->Version, 4) << version;
        EXPECT_EQ(stage->Screen.Width, 640) << version;
    }
}

TEST(VkStage, NamesAreClippedNeverFailed) {
    // A flat name whose length byte says 40 yields its first 15 characters.
    Blob h = stageHead(kV4, 1);
    h.u8(2154, 40).bytes(2155, "abcdefghijklmno");
    ContainerWriter w;
    w.add(h.str());
    auto [stage, err] = ReadStage(FileBytes(w.build()));
    ASSERT_TRUE(err.ok()) << err.message();
    ASSERT_EQ(stage->Flats.size(), 1u);
    EXPECT_EQ(stage->Flats[0].Name, "abcdefghijklmno");

    // A RefName claiming 10 characters with 4 left in the data yields those
    // 4; the flat count past the end is what fails.
    Blob cut = stageHead(kV4, 0);
    cut.u8(2104, 10).bytes(2105, "Roof").resize(2109);
    ContainerWriter w2;
    w2.add(cut.str());
    auto [stage2, err2] = ReadStage(FileBytes(w2.build()));
    ASSERT_NE(stage2, nullptr);
    EXPECT_EQ(stage2->RefName, "Roof");
    EXPECT_EQ(err2.message(), "truncated VelkoFactory data at 2120: need 4 bytes, have 2109");
}

TEST(VkStage, ShortHeadGivesZerosAndTheTruncation) {
    Blob h(100);
    h.version(4).i16(40, 640).pstr(96, "Cut");
    ContainerWriter w;
    w.add(h.str());
    auto [stage, err] = ReadStage(FileBytes(w.build()));
    ASSERT_NE(stage, nullptr);
    // The palette is read first and latches; every later field reads 0.
    EXPECT_EQ(err.message(), "truncated VelkoFactory data at 56: need 2048 bytes, have 100");
    EXPECT_TRUE(stage->PaletteRaw.empty());
    EXPECT_EQ(stage->Screen.Width, 0);
    EXPECT_EQ(stage->RefName, ""); // its offset lies past the data
    EXPECT_TRUE(stage->Flats.empty());

    ContainerWriter none;
    EXPECT_EQ(ReadStage(FileBytes(none.build())).err.message(), "asset has no header");
}

TEST(VkStage, FlatCountBeyondTheData) {
    Blob h = stageHead(kV4, 1);
    h.i32(kV4.count, 2);
    ContainerWriter w;
    w.add(h.str());
    auto [stage, err] = ReadStage(FileBytes(w.build()));
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(err.message(), "invalid asset table: 2 records of 46 bytes at 2124 in 2170 bytes");
    EXPECT_TRUE(stage->Flats.empty());
    EXPECT_EQ(stage->RefName, "Lighthouse");
}

Blob regionData(int64_t start, int64_t count, int records) {
    Blob d;
    d.i32(start - 4, count);
    for (int j = 0; j < records; ++j) {
        const size_t rec = start + 32 * j;
        d.i16(rec + 4, 10 * j).i16(rec + 6, 20).i16(rec + 8, 30).i16(rec + 10, 40).i32(rec + 12, 50 + j);
        d.pstr(rec + 16, j == 0 ? "Window" : "AVeryLongRegionName").resize(rec + 32);
    }
    d.resize(std::max<size_t>(d.size(), start));
    return d;
}

TEST(VkStage, Regions) {
    const struct {
        const char* name;
        Blob data;
        int64_t version;
        size_t want;
    } cases[] = {
        {"version 1", regionData(4, 2, 2), 1, 2},
        {"version 4", regionData(1032, 2, 2), 4, 2},
        {"version 4 layout read as 1", regionData(1032, 2, 2), 1, 0},
        {"count beyond the data", regionData(1032, 3, 2), 4, 0},
        {"negative count", regionData(4, -1, 1), 1, 0},
        {"shorter than the count's place", Blob(1031), 4, 0},
        {"empty", Blob(), 1, 0},
    };
    for (const auto& c : cases) {
        std::vector<StageRegion> regions = ReadStageRegions(Bytes::Copy(c.data.str()), c.version);
        ASSERT_EQ(regions.size(), c.want) << c.name;
        if (c.want == 0) continue;
        const int64_t start = c.version == 1 ? 4 : 1032;
        const StageRegion& g = regions[1];
        EXPECT_EQ((std::array<int64_t, 6>{g.Top, g.Left, g.Bottom, g.Right, g.Script, g.Record}),
                  (std::array<int64_t, 6>{10, 20, 30, 40, 51, start + 32}))
            << c.name;
        EXPECT_EQ(regions[0].Name, "Window") << c.name;
        EXPECT_EQ(g.Name, "AVeryLongRegion") << c.name; // cut to 15 characters
    }
}

} // namespace
} // namespace vk::test
