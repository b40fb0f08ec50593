#include "game/vk/cast.h"

#include <gtest/gtest.h>

#include "tests/game/vk/asset_blob.h"
#include "tests/game/vk/seed_writer.h"

namespace vk::test {
namespace {

using orvik::test::CastFile;
using orvik::test::CastFramePlan;
using orvik::test::CastPoseContainer;
using PosePlan = orvik::test::CastPosePlan;

std::string castFile(ByteOrder order, const std::vector<std::pair<std::string, std::vector<PosePlan>>>& members) {
    return CastFile(order, members);
}

TEST(VkCast, ReadsMembersPosesAndStepsInBothByteOrders) {
    for (ByteOrder order : kBothOrders) {
        SCOPED_TRACE(OrderName(order));
        PosePlan walk{
            "Walk", {{7, 0, 1, 10, 0}, {8, 0, 2, 20, 90}, {9, 1, 1, 30, 100}, {6, -1, 0, 0, 0}}, {2, 1}, {}};
        PosePlan stand{"stand", {{5, 3, 0, 0, 0}}, {}, {}};
        std::string longName = "MarinaTheLighthouseKeeper";
        const std::string file = castFile(order, {{longName, {walk, stand}}, {"Gull", {}}});
        WriteSeed("vk_read_cast", OrderName(order), file);
        auto [cast, err] = ReadCast(FileBytes(file));
        ASSERT_TRUE(err.ok()) << err.message();
        EXPECT_EQ(cast->PaletteRaw.str(), TestPalette());
        EXPECT_EQ(cast->MainScriptLocation, 5);
        ASSERT_EQ(cast->Members.size(), 2u);
        const CastMember& m = cast->Members[0];
        // Member names have no field limit; both kinds of name are lower-cased.
        EXPECT_EQ(m.Name, "marinathelighthousekeeper");
        EXPECT_EQ(m.ScriptLocation, 60);
        EXPECT_EQ(cast->Members[1].Name, "gull");
        ASSERT_EQ(m.Poses.size(), 2u);

        const CastPose& p = m.Poses[0];
        EXPECT_EQ(p.Name, "walk");
        EXPECT_EQ(p.Record, 94);
        EXPECT_EQ(p.FrameCount, 4); // the frame without a step still counts
        ASSERT_EQ(p.Steps.size(), 2u);
        ASSERT_EQ(p.Steps[0].size(), 2u);
        ASSERT_EQ(p.Steps[1].size(), 1u);
        const CastFrame& f = p.Steps[0][1];
        EXPECT_EQ((std::array<int64_t, 5>{f.Location, f.Direction, f.Angle, f.RefScale, f.Record}),
                  (std::array<int64_t, 5>{8, 2, 20, 90, 162}));
        EXPECT_EQ(p.Steps[0][0].RefScale, 0); // kept as stored
        EXPECT_EQ(p.Play, (std::vector<int64_t>{1, 0}));

        // Step 3 alone: steps 0 to 2 are there, empty.
        const CastPose& s = m.Poses[1];
        ASSERT_EQ(s.Steps.size(), 4u);
        EXPECT_TRUE(s.Steps[0].empty() && s.Steps[1].empty() && s.Steps[2].empty());
        EXPECT_EQ(s.Steps[3][0].Location, 5);
        EXPECT_EQ(s.Play, (std::vector<int64_t>{0, 1, 2, 3}));
    }
}

TEST(VkCast, PlayListFallsBackToStepOrder) {
    const std::vector<CastFramePlan> twoSteps = {{1, 0, 0, 0, 0}, {2, 1, 0, 0, 0}};
    const struct {
        const char* name;
        PosePlan pose;
        std::vector<int64_t> want;
    } cases[] = {
        {"no entries", {"p", twoSteps, {}, {}}, {0, 1}},
        {"a single entry", {"p", twoSteps, {2}, {}}, {1}},
        {"entry 0", {"p", twoSteps, {1, 0}, {}}, {0, 1}},
        {"entry past the steps", {"p", twoSteps, {1, 3}, {}}, {0, 1}},
        {"count of 40", {"p", twoSteps, std::vector<int>(33, 2), 40}, std::vector<int64_t>(33, 1)},
        {"no steps", {"p", {{1, -1, 0, 0, 0}}, {1}, {}}, {}},
    };
    for (const auto& c : cases) {
        auto [cast, err] = ReadCast(FileBytes(castFile(ByteOrder::Little, {{"m", {c.pose}}})));
        ASSERT_TRUE(err.ok()) << c.name << ": " << err.message();
        EXPECT_EQ(cast->Members[0].Poses[0].Play, c.want) << c.name;
    }
}

TEST(VkCast, Failures) {
    {
        // A pose name longer than its field of 15.
        PosePlan p{"AVeryLongPoseName", {{1, 0, 0, 0, 0}}, {}, {}};
        auto [cast, err] = ReadCast(FileBytes(castFile(ByteOrder::Little, {{"m", {p}}})));
        ASSERT_NE(cast, nullptr);
        EXPECT_EQ(err.message(), "Pascal string length 17 exceeds field 15");
        EXPECT_EQ(cast->Members[0].Poses[0].Name, "");
    }
    {
        // A member slot that holds nothing: the member is there, empty.
        ContainerWriter w;
        w.add(Blob().i32(2360, 1).i32(2364, 7).resize(2380).str());
        auto [cast, err] = ReadCast(FileBytes(w.build()));
        ASSERT_NE(cast, nullptr);
        EXPECT_EQ(err.message(), "truncated VelkoFactory data at 42: need 1 bytes, have 0");
        ASSERT_EQ(cast->Members.size(), 1u);
        EXPECT_EQ(cast->Members[0].LogicLocation, 7);
        EXPECT_TRUE(cast->Members[0].Poses.empty());
    }
    EXPECT_EQ(ReadCast(FileBytes(ContainerWriter().build())).err.message(), "asset has no header");
}

TEST(VkCast, SharedContainersCannotExpandWithoutBound) {
    // Forty pose entries naming one pose whose single frame is step 32767:
    // each copy would hold 32768 steps. The reading stops at the file's
    // record bound and says so; the poses read before it are whole.
    PosePlan far{"far", {{1, 32767, 0, 0, 0}}, {}, {}};
    ContainerWriter w;
    w.add("");
    const int pose = w.add(CastPoseContainer(far));
    Blob m;
    m.pstr(42, "m").i32(90, 40);
    for (int j = 0; j < 40; ++j) m.i32(94 + 32 * j, pose).pstr(110 + 32 * j, "far");
    m.resize(94 + 32 * 40);
    const int member = w.add(m.str());
    w.set(0, Blob().i32(2360, 1).i32(2364, member).resize(2380).str());
    auto [cast, err] = ReadCast(FileBytes(w.build()));
    ASSERT_NE(cast, nullptr);
    EXPECT_EQ(err.message(), "asset expands to more than 1048576 records");
    const std::vector<CastPose>& poses = cast->Members[0].Poses;
    ASSERT_EQ(poses.size(), 40u);
    EXPECT_EQ(poses[0].Steps.size(), 32768u);
    EXPECT_TRUE(poses[39].Steps.empty());
}

} // namespace
} // namespace vk::test
