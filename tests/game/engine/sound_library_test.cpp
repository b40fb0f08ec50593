#include "game/engine/sound_library.h"

#include <gtest/gtest.h>

#include "tests/support/audio_writer.h"
#include "tests/support/container_writer.h"

namespace {

using orvik::test::BankChunkPlan;
using orvik::test::ContainerWriter;
using BO = orvik::test::ByteOrder;

// A bank with a theme of the given chunks (rate, literal bytes) and one-shot
// sounds (name, literal bytes), all 8-bit coded.
struct Chunk {
    int32_t rate;
    std::string bytes;
};

vk::Bytes bank(std::string_view track, const std::vector<Chunk>& theme,
               const std::vector<std::pair<std::string, std::string>>& singles, BO order = BO::Little) {
    ContainerWriter w(order);
    const int loops = theme.empty() ? 0 : 1;
    w.add(orvik::test::bank_head(order, 3, loops, loops + 1, track));
    const int first = loops + 2;
    std::vector<BankChunkPlan> loopChunks;
    std::vector<int16_t> play;
    for (size_t i = 0; i < theme.size(); ++i) {
        loopChunks.push_back({static_cast<int32_t>(first + i), "c" + std::to_string(i)});
        play.push_back(static_cast<int16_t>(i + 1));
    }
    std::vector<BankChunkPlan> shots;
    for (size_t i = 0; i < singles.size(); ++i)
        shots.push_back({static_cast<int32_t>(first + theme.size() + i), singles[i].first});
    if (loops) w.add(orvik::test::bank_loop_table(order, play, loopChunks));
    w.add(orvik::test::bank_one_shot_table(order, shots));
    for (const Chunk& c : theme) w.add(orvik::test::audio_literal8(c.rate, c.bytes, order));
    for (const auto& s : singles) w.add(orvik::test::audio_literal8(11025, s.second, order));
    return vk::Bytes::Copy(w.build());
}

TEST(AudioLibrary, SoundsByNameAcrossBanks) {
    engine::AudioLibrary lib;
    ASSERT_FALSE(lib.OpenBank("Room.SFX", bank("room", {}, {{"Door", "\x40\x40"}, {"", "\x40"}})));
    ASSERT_FALSE(lib.OpenBank("unilib.trk", bank("uni", {}, {{"door", "\x40\x40\x40"}, {"bell", "\x41"}})));
    // Reopening keeps the first file.
    ASSERT_FALSE(lib.OpenBank("room.sfx", bank("room", {}, {})));
    EXPECT_EQ(lib.Order(), (std::vector<std::string>{"room.sfx", "unilib.trk"}));

    for (const char* name : {"door", "DOOR.WAV", "Door.wav"}) {
        auto [s, err] = lib.Sound(name);
        ASSERT_FALSE(err);
        ASSERT_TRUE(s) << name;
        EXPECT_EQ(s->Samples.size(), 2u) << name;  // from the bank opened first
    }
    auto [empty, e1] = lib.Sound(".wav");  // the empty name
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->Samples.size(), 1u);
    auto [none, e2] = lib.Sound("nothing");
    EXPECT_FALSE(none);
    EXPECT_FALSE(e2);

    EXPECT_EQ(lib.SoundNames("ROOM.sfx"), (std::vector<std::string>{"door", ""}));
    EXPECT_EQ(lib.SoundNames("uni"), (std::vector<std::string>{"door", "bell"}));
    EXPECT_TRUE(lib.SoundNames("missing").empty());
    EXPECT_EQ(lib.TrackNameOf("unilib.trk"), "uni");
}

TEST(AudioLibrary, ClosingByBankOrTrack) {
    engine::AudioLibrary lib;
    ASSERT_FALSE(lib.OpenBank("a", bank("shared", {}, {{"x", "\x40"}})));
    ASSERT_FALSE(lib.OpenBank("ab", bank("shared", {}, {{"y", "\x40"}})));
    ASSERT_FALSE(lib.OpenBank("c", bank("other", {}, {{"z", "\x40"}})));
    ASSERT_TRUE(lib.Sound("y").value);
    EXPECT_EQ(lib.CloseBank("A"), (std::vector<std::string>{"a"}));  // by bank name: that bank only
    EXPECT_TRUE(lib.Sound("y").value);  // "ab|y" survives closing "a"
    EXPECT_TRUE(lib.CloseBank("nothing").empty());
    ASSERT_FALSE(lib.OpenBank("a", bank("shared", {}, {})));
    EXPECT_EQ(lib.CloseBank("Shared"), (std::vector<std::string>{"ab", "a"}));
    EXPECT_EQ(lib.Order(), (std::vector<std::string>{"c"}));
}

TEST(AudioLibrary, ThemesJoinChunksAtTheHighestRate) {
    engine::AudioLibrary lib;
    ASSERT_FALSE(lib.OpenBank("plain", bank("plain", {}, {{"x", "\x40"}})));
    ASSERT_FALSE(lib.OpenBank("music", bank("Music", {{11025, "\x40\x40"}, {22050, "\x40\x40\x40"}}, {})));
    auto [t, err] = lib.Theme("");
    ASSERT_FALSE(err) << err.message();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->SampleRate, 22050);
    auto [again, err2] = lib.Theme("music");
    EXPECT_EQ(again, t);  // cached
    EXPECT_FALSE(lib.Theme("plain").value);  // a bank without loop chunks has no theme
    lib.CloseBank("music");
    EXPECT_FALSE(lib.Theme("").value);
}

TEST(AudioLibrary, BadBankIsReportedAndNotStored) {
    engine::AudioLibrary lib;
    vk::Error err = lib.OpenBank("bad", vk::Bytes::Copy(std::string(10, '\0')));
    EXPECT_TRUE(err);
    EXPECT_TRUE(lib.Order().empty());
}

} // namespace
