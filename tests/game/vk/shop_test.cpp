#include "game/vk/shop.h"

#include <gtest/gtest.h>

#include <optional>

#include "tests/game/vk/asset_blob.h"
#include "tests/game/vk/seed_writer.h"

namespace vk::test {
namespace {

using FramePlan = orvik::test::ShopFramePlan;
using StatePlan = orvik::test::ShopStatePlan;

// A shop file of one group per list of states. Slots 1..4 hold sprites
// whose heads make the signatures: 1 and 4 look alike, 2 and 3 differ.
class ShopBuilder : public orvik::test::ShopWriter {
public:
    explicit ShopBuilder(ByteOrder order = ByteOrder::Little) : ShopWriter(order) {
        add(Blob().i16(0, 10).i16(2, 20).i16(4, 1).i16(6, 2).str());
        add(Blob().i16(0, 10).i16(2, 20).i16(4, 3).i16(6, 4).str());
        add(Blob().i16(0, 11).i16(2, 20).i16(4, 1).i16(6, 2).str());
        add(Blob().i16(0, 10).i16(2, 20).i16(4, 1).i16(6, 2).resize(40).str());
    }
    static constexpr int kIdle = 1, kOther = 2, kThird = 3, kIdleAgain = 4;
};

TEST(VkShop, ReadsGroupsAndStatesInBothByteOrders) {
    for (ByteOrder order : kBothOrders) {
        for (int32_t version : {1, 4}) {
            SCOPED_TRACE(OrderName(order));
            ShopBuilder b(order);
            b.group("Lamp",
                    {{"idle", {{1, 0, 0}}, {}, {}}, {"spin", {{2, 0, 50}, {3, 90, 0}, {1, 0, 120}}, {}, {}}});
            b.group("Crate", {});
            const std::string file = b.build(version);
            WriteSeed("vk_read_shop", OrderName(order) + std::to_string(version), file);
            auto [shop, err] = ReadShop(FileBytes(file));
            ASSERT_TRUE(err.ok()) << err.message();
            EXPECT_EQ(shop->RefName, "Toys");
            EXPECT_EQ(shop->MainScriptLocation, 12);
            EXPECT_EQ(shop->PaletteRaw.str(), TestPalette());
            ASSERT_EQ(shop->Groups.size(), 2u);
            const PropGroup& g = shop->Groups[0];
            EXPECT_EQ(g.Name, "Lamp");
            EXPECT_EQ(g.ScriptContainerLocation, 70);
            ASSERT_EQ(g.States.size(), 2u);
            const PropState& s = g.States[1];
            EXPECT_EQ(s.Identifier, "spin");
            EXPECT_EQ(s.Record, 94 + 32);
            EXPECT_EQ(s.Frames, (std::vector<int64_t>{2, 3, 1}));
            EXPECT_EQ(s.Degrees, (std::vector<int64_t>{0, 90, 0}));
            EXPECT_EQ(s.RefScales, (std::vector<int64_t>{50, 96, 120})); // 0 stands for 96
            EXPECT_EQ(s.Records, (std::vector<int64_t>{118, 162, 206}));
            EXPECT_TRUE(s.Animated);
            EXPECT_EQ(shop->Groups[1].Name, "Crate");
            EXPECT_TRUE(shop->Groups[1].States.empty());
        }
    }
}

TEST(VkShop, PlayOrderAndAnimation) {
    const std::vector<FramePlan> unique3 = {{1, 0, 0}, {2, 45, 0}, {3, 90, 0}};
    const std::vector<FramePlan> unique4 = {{1, 0, 0}, {2, 45, 0}, {3, 90, 0}, {2, 135, 0}};
    const std::vector<FramePlan> repeated = {{1, 0, 0}, {2, 45, 0}, {3, 90, 0}, {2, 0, 0}};
    const struct {
        const char* name;
        StatePlan state;
        bool animated;
        std::optional<std::vector<int64_t>> order;
    } cases[] = {
        {"repeated heading", {"a", repeated, {}, {}}, true, std::nullopt},
        {"unique headings", {"a", unique3, {}, {}}, false, std::nullopt},
        {"one entry", {"a", repeated, {2}, {}}, true, std::nullopt},
        {"entries for all but one frame", {"a", unique4, {4, 3, 2}, {}}, true, std::vector<int64_t>{3, 2, 1}},
        {"too few entries", {"a", unique4, {4, 3}, {}}, false, std::nullopt},
        {"too few entries, repeated heading", {"a", repeated, {4, 3}, {}}, true, std::vector<int64_t>{3, 2}},
        {"entry 0", {"a", repeated, {1, 0, 2}, {}}, true, std::nullopt},
        {"entry past the frames", {"a", unique3, {1, 2, 4}, {}}, false, std::nullopt},
        {"negative play count", {"a", unique3, {1, 2, 3}, -3}, false, std::nullopt},
    };
    for (const auto& c : cases) {
        ShopBuilder b;
        b.group("g", {c.state});
        auto [shop, err] = ReadShop(FileBytes(b.build()));
        ASSERT_TRUE(err.ok()) << c.name << ": " << err.message();
        const PropState& s = shop->Groups[0].States[0];
        EXPECT_EQ(s.Animated, c.animated) << c.name;
        EXPECT_EQ(s.PlayOrder, c.order) << c.name;
    }

    // A play count of 50 reads the 33 entries the container has room for.
    StatePlan many{"a", repeated, std::vector<int>(33, 2), 50};
    ShopBuilder b;
    b.group("g", {many});
    auto [shop, err] = ReadShop(FileBytes(b.build()));
    ASSERT_TRUE(err.ok()) << err.message();
    EXPECT_EQ(shop->Groups[0].States[0].PlayOrder, std::vector<int64_t>(33, 1));
}

TEST(VkShop, OpenAndCloseStatesTurnAwayFromIdle) {
    using B = ShopBuilder;
    // Animated by a repeated heading; the frames are sprite slots.
    auto anim = [](std::string id, std::vector<int64_t> sprites, std::vector<int> play = {}) {
        StatePlan s{std::move(id), {}, std::move(play), {}};
        for (int64_t sp : sprites) s.frames.push_back({sp, 0, 0});
        return s;
    };
    const StatePlan idle{"Idle_door", {{B::kIdle, 0, 0}}, {}, {}};
    const struct {
        const char* name;
        StatePlan state;
        std::vector<int64_t> wantFrames;
        std::optional<std::vector<int64_t>> wantOrder;
    } cases[] = {
        {"open starting on idle", anim("Open_door", {B::kIdle, B::kOther}), {B::kOther, B::kIdle}, {}},
        {"open starting elsewhere", anim("open_door", {B::kOther, B::kIdle}), {B::kOther, B::kIdle}, {}},
        {"close with ends alike",
         anim("CLOSE_door", {B::kIdle, B::kOther, B::kThird, B::kIdleAgain}),
         {B::kIdle, B::kOther, B::kThird, B::kIdleAgain},
         {}},
        {"close ending on idle",
         anim("close_door", {B::kOther, B::kIdleAgain}),
         {B::kIdleAgain, B::kOther},
         {}},
        {"close starting on idle", anim("close_door", {B::kIdle, B::kOther}), {B::kIdle, B::kOther}, {}},
        {"no idle with that suffix", anim("open_window", {B::kIdle, B::kOther}), {B::kIdle, B::kOther}, {}},
        {"play order reversed instead",
         anim("open_door", {B::kOther, B::kThird, B::kIdle}, {3, 2, 1}),
         {B::kOther, B::kThird, B::kIdle},
         std::vector<int64_t>{0, 1, 2}},
    };
    for (const auto& c : cases) {
        ShopBuilder b;
        b.group("door", {idle, c.state});
        if (c.wantOrder) WriteSeed("vk_read_shop", "play-order", b.build());
        auto [shop, err] = ReadShop(FileBytes(b.build()));
        ASSERT_TRUE(err.ok()) << c.name << ": " << err.message();
        const PropState& s = shop->Groups[0].States[1];
        EXPECT_EQ(s.Frames, c.wantFrames) << c.name;
        EXPECT_EQ(s.PlayOrder, c.wantOrder) << c.name;
    }

    // Reversing keeps each frame's fields together.
    ShopBuilder b;
    StatePlan open{"open_door", {{B::kIdle, 0, 10}, {B::kOther, 0, 20}}, {}, {}};
    b.group("door", {idle, open});
    auto [shop, err] = ReadShop(FileBytes(b.build()));
    ASSERT_TRUE(err.ok()) << err.message();
    const PropState& s = shop->Groups[0].States[1];
    EXPECT_EQ(s.RefScales, (std::vector<int64_t>{20, 10}));
    EXPECT_EQ(s.Records, (std::vector<int64_t>{162, 118}));

    // "open" alone has no suffix and is never turned round.
    ShopBuilder bare;
    bare.group("door", {{"idle", {{B::kIdle, 0, 0}}, {}, {}}, anim("open", {B::kIdle, B::kOther})});
    auto [bareShop, bareErr] = ReadShop(FileBytes(bare.build()));
    ASSERT_TRUE(bareErr.ok()) << bareErr.message();
    EXPECT_EQ(bareShop->Groups[0].States[1].Frames, (std::vector<int64_t>{B::kIdle, B::kOther}));
}

TEST(VkShop, Failures) {
    {
        ShopBuilder b;
        auto [shop, err] = ReadShop(FileBytes(b.build(2)));
        EXPECT_EQ(shop, nullptr);
        EXPECT_EQ(err.message(), "unsupported SHP version 2");
    }
    {
        // A one-frame state whose sprite is missing: its signature read fails.
        ShopBuilder b;
        b.group("g", {{"idle", {{99, 0, 0}}, {}, {}}});
        auto [shop, err] = ReadShop(FileBytes(b.build()));
        ASSERT_NE(shop, nullptr);
        EXPECT_EQ(err.message(), "truncated VelkoFactory data at 0: need 2 bytes, have 0");
        EXPECT_EQ(shop->Groups[0].States[0].Frames, (std::vector<int64_t>{99}));
    }
    {
        // A group name too long for its 47-byte field.
        ShopBuilder b;
        b.group(std::string(48, 'n'), {});
        auto [shop, err] = ReadShop(FileBytes(b.build()));
        ASSERT_NE(shop, nullptr);
        EXPECT_EQ(err.message(), "Pascal string length 48 exceeds field 47");
        EXPECT_EQ(shop->Groups[0].Name, "");
    }
}

} // namespace
} // namespace vk::test
