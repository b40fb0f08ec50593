#include "game/engine/files.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

struct HostDisk {
    std::vector<std::string> reads;
    std::map<std::string, std::string> content; // host path to bytes
    vk::Error fail;

    Files::ReadHook hook() {
        return [this](const std::string& path) -> vk::Result<vk::Bytes> {
            reads.push_back(path);
            if (fail) return {{}, fail};
            auto it = content.find(path);
            return {it == content.end() ? vk::Bytes() : vk::Bytes::Copy(it->second), {}};
        };
    }
};

std::string text(const vk::Bytes& b) {
    return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

TEST(Files, KeysUseTheLowerCasedBaseNameOfTheActiveDisc) {
    struct Case {
        int disc;
        const char* name;
        const char* key;
    } cases[] = {
        {1, "x.set", "1/x.set"},
        {1, "HD:Game:House.SET", "1/house.set"},
        {2, "movies\\Intro.MOV", "2/intro.mov"},
        {2, "a/b/c.cst", "2/c.cst"},
        {3, "x.set", "1/x.set"},
    };
    for (const Case& c : cases) EXPECT_EQ(FileKey(c.disc, c.name), c.key) << c.name;
}

TEST(Files, ProvideFallsBackToTheOtherDiscAndCachesUnderTheActiveOne) {
    HostDisk disk;
    disk.content = {{"/cd1/house.set", "HOUSE"}};
    Files f({{"1/house.set", "/cd1/house.set"}}, disk.hook());
    f.SetDisc(2);
    f.SetDisc(3); // ignored
    EXPECT_EQ(f.ActiveDisc(), 2);

    auto got = f.Provide("House.Set");
    ASSERT_FALSE(got.err);
    EXPECT_EQ(text(got.value), "HOUSE");
    EXPECT_TRUE(f.Has("house.set"));
    EXPECT_EQ(text(f.Provide("folder:HOUSE.SET").value), "HOUSE");
    EXPECT_EQ(disk.reads, std::vector<std::string>{"/cd1/house.set"});

    // Cached under disc 2: invisible while disc 1 is active.
    f.SetDisc(1);
    EXPECT_FALSE(f.Has("house.set"));
    EXPECT_EQ(f.Evict("house.set"), 0u);
    f.SetDisc(2);
    EXPECT_EQ(f.Evict("house.set"), 5u);
    EXPECT_EQ(f.Evict("house.set"), 0u);
}

TEST(Files, MissingEmptyAndFailedReadsAreNotCached) {
    HostDisk disk;
    Files f({{"1/empty.trk", "/cd1/empty.trk"}, {"1/bad.trk", "/cd1/bad.trk"}}, disk.hook());

    auto missing = f.Provide("nowhere.trk");
    EXPECT_FALSE(missing.err);
    EXPECT_TRUE(missing.value.empty());
    EXPECT_TRUE(disk.reads.empty());

    f.Provide("empty.trk");
    f.Provide("empty.trk");
    EXPECT_EQ(disk.reads.size(), 2u); // asked again each time
    EXPECT_FALSE(f.Has("empty.trk"));

    disk.fail = vk::Error::New("host: read failed");
    auto failed = f.Provide("bad.trk");
    EXPECT_EQ(failed.err.message(), "host: read failed");
    EXPECT_FALSE(f.Has("bad.trk"));
}

// Names come from scripts and saves: they must never climb out of the
// game's files, whatever the index or the host would do with them.
TEST(Files, NamesThatReachOutsideTheGameAreRefused) {
    HostDisk disk;
    disk.content = {{"/cd1/x", "X"}, {"/cd1/passwd", "P"}};
    Files f({{"1/x", "/cd1/x"}, {"1/passwd", "/cd1/passwd"}, {"1/..", "/"}}, disk.hook());
    const std::string with_nul("x\0.set", 6);
    for (std::string name :
         {std::string("../../x"), std::string("/etc/passwd"), std::string("\\windows\\x"),
          std::string("a\\..\\x"), std::string("disk:..:x"), std::string(".."), with_nul}) {
        auto got = f.Provide(name);
        EXPECT_TRUE(got.err) << name;
        EXPECT_TRUE(got.value.empty()) << name;
        EXPECT_FALSE(f.Has(name)) << name;
        EXPECT_EQ(f.Evict(name), 0u) << name;
    }
    EXPECT_TRUE(disk.reads.empty());

    // Ordinary names, dotted ones included, are untouched.
    for (const char* name : {"x.set", "y.mov", "..x", "a..b.stg", "Disc1:x"})
        EXPECT_TRUE(SafeFileName(name)) << name;
    EXPECT_EQ(text(f.Provide("Disc1:X").value), "X");
}

} // namespace
} // namespace engine
