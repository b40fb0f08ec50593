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

// Names come from scripts and saves with any directory part: only their
// base name is looked up in the disc index, so whatever the directory
// part says, nothing but the index's own files is ever read.
TEST(Files, NamesResolveByTheirBaseName) {
    HostDisk disk;
    disk.content = {{"/cd1/intro.mov", "I"}, {"/cd1/Room.SET", "R"}, {"/cd1/x", "X"}};
    Files f({{"1/intro.mov", "/cd1/intro.mov"}, {"1/room.set", "/cd1/Room.SET"}, {"1/x", "/cd1/x"}, {"1/..", "/"}},
            disk.hook());
    struct Case {
        std::string name, want;
    } cases[] = {
        {"\\MOVIES\\INTRO.MOV", "I"}, {"C:\\DISC\\Room.SET", "R"}, {"../../x", "X"},
        {"/etc/x", "X"},              {"disk:..:x", "X"},           {"Disc1:X", "X"},
    };
    for (const Case& c : cases) {
        auto got = f.Provide(c.name);
        EXPECT_FALSE(got.err) << c.name;
        EXPECT_EQ(text(got.value), c.want) << c.name;
        EXPECT_TRUE(f.Has(c.name)) << c.name;
    }
    EXPECT_EQ(FileKey(1, "\\MOVIES\\INTRO.MOV"), "1/intro.mov");
    EXPECT_EQ(FileKey(1, "C:\\DISC\\Room.SET"), "1/room.set");

    // A base name that names no file is not found, without an error.
    const std::string with_nul("x\0.set", 6);
    for (std::string name : {std::string(".."), std::string("a\\.."), std::string("dir/"), std::string(""),
                             std::string("."), with_nul}) {
        auto got = f.Provide(name);
        EXPECT_FALSE(got.err) << name;
        EXPECT_TRUE(got.value.empty()) << name;
        EXPECT_FALSE(f.Has(name)) << name;
        EXPECT_EQ(f.Evict(name), 0u) << name;
    }
    for (const std::string& path : disk.reads) EXPECT_TRUE(path.starts_with("/cd1/")) << path;
}

} // namespace
} // namespace engine
