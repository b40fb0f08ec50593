#include "game/save/raw.h"

#include <gtest/gtest.h>

#include "game/save/bytes_view.h"
#include "game/save/legacy.h"
#include "tests/game/save/save_fixture.h"

namespace {

using save_test::Buffer;
using save_test::putU32;

TEST(SaveRaw, NeutralTemplateIsTheMinimalSaveAndRoundTrips) {
    const Buffer t = save::NeutralTemplate();
    ASSERT_EQ(t.size(), 7552u);
    const uint32_t offsets[12] = {1536, 1856, 2688, 2752, 2816, 2880, 2944, 3008, 3072, 3136, 4544, 5760};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(save::bytesView(t).u32(1024 + 4 * i), offsets[i]) << i;

    auto [raw, err] = save::ReadRaw(t);
    ASSERT_FALSE(err) << err.message();
    auto [index, indexErr] = save::SaveIndex(raw);
    ASSERT_FALSE(indexErr) << indexErr.message();
    EXPECT_EQ(index.TrackCount, 0);
    EXPECT_EQ(index.Globals, 7);
    EXPECT_EQ(index.Walks, 11);
    EXPECT_EQ(save::WriteRaw(raw).value, t);

    auto [game, parseErr] = save::ParseLegacy(t);
    ASSERT_FALSE(parseErr) << parseErr.message();
    EXPECT_EQ(game.Title, "Brimsal 1.0");
    EXPECT_EQ(game.Stage, "main.stg");
    EXPECT_TRUE(game.Inventory.empty() && game.Actors.empty() && game.Loops.empty() && game.Crickets.empty() &&
                game.Walks.empty() && game.CastFiles.empty() && game.TrackFiles.empty() && game.Vars.empty());
    EXPECT_FALSE(game.Theme);
    EXPECT_EQ(game.Set, "");
    EXPECT_EQ(game.Frame, 0);
}

TEST(SaveRaw, ReadRawRefusesWhatIsNotASave) {
    const Buffer t = save::NeutralTemplate();
    struct Case {
        const char* name;
        Buffer data;
        std::string message;
    };
    Buffer shortFile(t.begin(), t.begin() + 1535);
    Buffer tagAt16 = t;
    std::fill(tagAt16.begin() + 32, tagAt16.begin() + 40, 0);
    std::copy(save::kSaveTag.begin(), save::kSaveTag.end(), tagAt16.begin() + 16);
    Buffer wrongWord = t;
    wrongWord[0] = 1;
    Buffer tooMany = t;
    putU32(tooMany, 20, 129);
    Buffer outside = t;
    putU32(outside, 1024 + 4 * 3, uint32_t(t.size() - 7));
    Buffer hugeSize = t;
    putU32(hugeSize, 1536 + 4, 0x7FFFFFFF);
    const Case cases[] = {
        {"1535 bytes", shortFile, "not a Brimsal save file"},
        {"tag at 16", tagAt16, "not a Brimsal save file"},
        {"format word", wrongWord, "not a Brimsal save file"},
        {"count", tooMany, "invalid save container count 129"},
        {"offset length-7", outside, "save container 3 is outside the file"},
        {"size", hugeSize, "container at 1536: invalid size 2147483647"},
    };
    for (const Case& c : cases) {
        auto [raw, err] = save::ReadRaw(c.data);
        ASSERT_TRUE(err) << c.name;
        EXPECT_EQ(err.message(), c.message) << c.name;
    }
}

TEST(SaveRaw, TableEntryOf1024IsAnEmptyContainer) {
    Buffer t = save::NeutralTemplate();
    putU32(t, 1024 + 4 * 5, 1024);
    auto [raw, err] = save::ReadRaw(t);
    ASSERT_FALSE(err);
    EXPECT_EQ(raw.Containers[5].ID, 5);
    EXPECT_TRUE(raw.Containers[5].Data.empty());
    putU32(t, 1024 + 4 * 5, uint32_t(t.size() - 8)); // the last 8 bytes still hold a container head
    EXPECT_FALSE(save::ReadRaw(t).err);
}

TEST(SaveRaw, SaveIndexChecksThePlan) {
    save_test::SaveFixture f;
    f.Tracks.push_back({"music.trk", {2, 0, 1}, {{{1, "a"}, {1, "b"}}, {}, {{1, "c"}}}});
    auto [index, err] = save::SaveIndex(f.raw());
    ASSERT_FALSE(err) << err.message();
    EXPECT_EQ(index.TrackCount, 1);
    EXPECT_EQ(index.Globals, 10);
    EXPECT_EQ(index.Pool, 11);
    EXPECT_EQ(index.Loops, 12);

    struct Case {
        const char* name;
        void (*damage)(save::RawFile&);
        std::string message;
    };
    const Case cases[] = {
        {"11 containers", [](save::RawFile& r) { r.Containers.resize(11); },
         "save has 11 containers; at least 12 are required"},
        {"descriptors", [](save::RawFile& r) { r.Containers[6].Data = vk::Bytes::Copy(Buffer(41)); },
         "save track descriptors are truncated"},
        {"missing", [](save::RawFile& r) { r.Containers.resize(14); }, "save is missing track containers"},
        {"array size", [](save::RawFile& r) { r.Containers[9].Data = vk::Bytes::Copy(Buffer(208)); },
         "save track 0 array 2 has an invalid size"},
        {"cricket table", [](save::RawFile& r) { r.Containers[13].Data = vk::Bytes::Copy(Buffer(1183)); },
         "invalid save scheduler table 1"},
    };
    for (const Case& c : cases) {
        save::RawFile r = f.raw();
        c.damage(r);
        auto [i, e] = save::SaveIndex(r);
        ASSERT_TRUE(e) << c.name;
        EXPECT_EQ(e.message(), c.message) << c.name;
    }
}

TEST(SaveRaw, WriteRawRefusesTooManyContainers) {
    save::RawFile r;
    r.Containers.resize(129);
    EXPECT_EQ(save::WriteRaw(r).err.message(), "invalid save container table");
}

TEST(SaveRaw, WriteFieldWritesACountAndLowBytes) {
    Buffer b(32, 0xEE);
    save::writeField(b, 2, "Brimsal 1.0", 15);
    EXPECT_EQ(b[2], 11);
    EXPECT_EQ(std::string(b.begin() + 3, b.begin() + 14), "Brimsal 1.0");
    EXPECT_EQ(b[14], 0xEE);

    Buffer cut(32, 0);
    save::writeField(cut, 0, "abcdefghijklmnopqrst", 15);
    EXPECT_EQ(cut[0], 15);
    EXPECT_EQ(std::string(cut.begin() + 1, cut.begin() + 16), "abcdefghijklmno");
    EXPECT_EQ(cut[16], 0);

    Buffer edge(4, 0); // clipped at the end of the data; outside positions write nothing
    save::writeField(edge, 2, "xyz", 15);
    EXPECT_EQ(edge, (Buffer{0, 0, 3, 'x'}));
    save::writeField(edge, 4, "q", 15);
    save::writeField(edge, -1, "q", 15);
    EXPECT_EQ(edge, (Buffer{0, 0, 3, 'x'}));
}

} // namespace
