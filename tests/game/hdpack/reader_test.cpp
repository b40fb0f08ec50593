// The pack reader: lookups, fallbacks, failures remembered, background
// loads, the bounded cache, sprite alpha and sizes.
#include <chrono>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "game/hdpack/reader.h"
#include "tests/game/hdpack/pack_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using hdpack::LookupResult;
using hdpack::Reader;
using hdtest::ImagePlan;
using orvik::test::TempDir;

// An image for art of w × h: the file is twice the size.
ImagePlan art(int n, int64_t w, int64_t h, const std::string& format = "png") {
    return hdtest::image(hdtest::key_of(n), 2 * w, 2 * h, format);
}

struct Pack {
    TempDir tmp;
    hdtest::FileReader files;
    std::vector<std::string> log;
    std::shared_ptr<Reader> reader;

    std::filesystem::path root() const { return tmp / "pack"; }

    // Makes the pack and opens it; false (with a failure) when it cannot.
    bool make(const hdtest::PackPlan& pack_layout) {
        if (!hdtest::make_pack(root(), pack_layout)) return false;
        auto [r, err] = hdpack::Open(root().string() + "/", files.func(),
                                     [this](const std::string& t) { log.push_back(t); });
        EXPECT_FALSE(err) << err.message();
        reader = r;
        return reader != nullptr;
    }
};

// Collects until a background load of `key` has been adopted.
LookupResult wait_for(Reader& r, const std::string& key, int64_t w, int64_t h) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    LookupResult got = r.Lookup(key, w, h, true);
    while (got.status == hdpack::kLoading && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        r.Collect();
        got = r.Lookup(key, w, h, true);
    }
    return got;
}

#define REQUIRE_PILLOW()                                                                                     \
    if (!hdtest::have_pillow()) GTEST_SKIP() << "python3 with Pillow not installed"

TEST(HdReader, OpenTrimsRootAndPassesErrors) {
    std::vector<std::string> asked;
    auto read = [&](const std::string& path) -> vk::Result<std::vector<uint8_t>> {
        asked.push_back(path);
        if (path.starts_with("/bad")) return {{}, vk::Error::New("host: no such pack")};
        const std::string text = "{\"version\":2,\"scale\":3,\"images\":{}}";
        return {std::vector<uint8_t>(text.begin(), text.end()), {}};
    };
    EXPECT_EQ(vk::error_text(hdpack::Open("/bad/", read, nullptr).err), "host: no such pack");
    EXPECT_EQ(vk::error_text(hdpack::Open("/packs/hd\\/\\", read, nullptr).err),
              "unsupported or empty HD manifest");
    EXPECT_EQ(asked, (std::vector<std::string>{"/bad/manifest.json", "/packs/hd/manifest.json"}));
    EXPECT_EQ(vk::error_text(hdpack::Open("/p", nullptr, nullptr).err), "HD pack has no file reader");
}

TEST(HdReader, SynchronousLookups) {
    REQUIRE_PILLOW();
    ImagePlan good = art(1, 2, 1);
    ImagePlan bad_sha = art(2, 3, 2);
    bad_sha.bad_sha = true;
    ImagePlan missing = art(3, 2, 2);
    missing.no_file = true;
    ImagePlan narrow = art(4, 4, 4);
    narrow.manifest_width = narrow.width - 2; // entry 2 pixels narrower than twice the art
    ImagePlan mis_sized = art(5, 4, 4);
    mis_sized.width += 2; // the file itself is another size than the manifest says
    mis_sized.manifest_width = mis_sized.width - 2;
    Pack pack;
    // Upper-case manifest keys, as a pack written by another tool may have.
    ASSERT_TRUE(pack.make({2, true, {good, bad_sha, missing, narrow, mis_sized}}));
    Reader& r = *pack.reader;
    EXPECT_EQ(r.Root, pack.root().string());

    LookupResult got = r.Lookup(good.key, 2, 1, false);
    ASSERT_EQ(got.status, hdpack::kFound);
    EXPECT_EQ(got.image->RGBA, hdtest::expected_rgba(pack.root(), good.key));
    EXPECT_EQ(r.Lookup(good.key, 2, 1, false).image, got.image); // cached

    EXPECT_EQ(r.Lookup(good.key, 3, 1, true).status, hdpack::kAbsent);
    EXPECT_EQ(r.Lookup(hdtest::key_of(99), 2, 1, true).status, hdpack::kAbsent);
    EXPECT_EQ(r.Lookup(narrow.key, 4, 4, true).status, hdpack::kAbsent);

    const int reads = pack.files.calls;
    EXPECT_EQ(r.Lookup(bad_sha.key, 3, 2, true).status, hdpack::kFailed);
    EXPECT_EQ(r.Lookup(bad_sha.key, 3, 2, true).status, hdpack::kFailed);
    EXPECT_EQ(pack.files.calls, reads + 1); // the failure is remembered
    EXPECT_EQ(r.Lookup(missing.key, 2, 2, true).status, hdpack::kFailed);
    EXPECT_EQ(r.Lookup(mis_sized.key, 4, 4, true).status, hdpack::kFailed);
    const std::vector<std::string> want_log = {
        "HD image " + bad_sha.key + ": HD image checksum mismatch; using original",
        "HD image " + missing.key + ": open " + pack.root().string() + "/images/" + missing.key +
            ".png: no such file or directory; using original",
        "HD image " + mis_sized.key + ": HD image dimensions do not match manifest; using original",
    };
    EXPECT_EQ(pack.log, want_log);
    EXPECT_TRUE(r.valid());
}

TEST(HdReader, FallbackAnswersWhatThePackCannot) {
    REQUIRE_PILLOW();
    ImagePlan bad_sha = art(2, 3, 2);
    bad_sha.bad_sha = true;
    ImagePlan narrow = art(4, 4, 4);
    narrow.manifest_width = narrow.width - 2;
    Pack main_pack, second;
    ASSERT_TRUE(main_pack.make({2, false, {art(1, 2, 1), bad_sha, narrow}}));
    ASSERT_TRUE(second.make({2, false, {art(2, 3, 2), art(4, 4, 4), art(5, 6, 6)}}));
    Reader& r = *main_pack.reader;
    r.Fallback = second.reader;

    for (int round = 0; round < 2; ++round) { // first load, then from the caches
        LookupResult got = r.Lookup(bad_sha.key, 3, 2, true);
        EXPECT_EQ(got.status, hdpack::kFound);
        EXPECT_EQ(got.image->RGBA, hdtest::expected_rgba(second.root(), bad_sha.key));
        EXPECT_EQ(r.Lookup(narrow.key, 4, 4, true).status, hdpack::kFound);
        EXPECT_EQ(r.Lookup(hdtest::key_of(5), 6, 6, true).status, hdpack::kFound);
    }
    EXPECT_EQ(main_pack.log.size(), 1u); // the main pack's own failure, once
    EXPECT_TRUE(r.HasSize(2, 1));
    EXPECT_TRUE(r.HasSize(6, 6));
    EXPECT_FALSE(r.HasSize(5, 5));
    EXPECT_FALSE(r.HasSize(0, 0));

    // A pack set up as its own fallback must not recurse without end.
    second.reader->Fallback = main_pack.reader;
    EXPECT_EQ(r.Lookup(hdtest::key_of(77), 2, 1, true).status, hdpack::kAbsent);
    EXPECT_FALSE(r.HasSize(7, 7));
    EXPECT_FALSE(r.SpriteAlpha(hdtest::key_of(77), 2, 1));
    EXPECT_FALSE(r.Collect());
    second.reader->Fallback.reset();
}

TEST(HdReader, BackgroundLoads) {
    REQUIRE_PILLOW();
    ImagePlan bad_sha = art(2, 2, 2);
    bad_sha.bad_sha = true;
    Pack pack;
    ASSERT_TRUE(pack.make({2, false, {art(1, 2, 1), bad_sha, art(3, 3, 3)}}));
    Reader& r = *pack.reader;
    r.Async = true;
    const std::string k1 = hdtest::key_of(1), k3 = hdtest::key_of(3);

    EXPECT_EQ(r.Lookup(k1, 2, 1, false).status, hdpack::kNotStarted);
    EXPECT_EQ(r.cached_count(), 0u);
    EXPECT_EQ(r.Lookup(k1, 2, 1, true).status, hdpack::kLoading);
    EXPECT_EQ(r.Lookup(bad_sha.key, 2, 2, true).status, hdpack::kLoading);
    // Two loads are under way until collected: a third key is not started.
    EXPECT_EQ(r.Lookup(k3, 3, 3, true).status, hdpack::kNotStarted);
    EXPECT_EQ(r.cached_count(), 2u);
    // Without Collect the answer stays "loading", whether or not the task ended.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(r.Lookup(k1, 2, 1, true).status, hdpack::kLoading);

    LookupResult got = wait_for(r, k1, 2, 1);
    ASSERT_EQ(got.status, hdpack::kFound);
    EXPECT_EQ(got.image->RGBA, hdtest::expected_rgba(pack.root(), k1));
    EXPECT_EQ(wait_for(r, bad_sha.key, 2, 2).status, hdpack::kFailed);
    EXPECT_EQ(pack.log, (std::vector<std::string>{"HD image " + bad_sha.key +
                                                  ": HD image checksum mismatch; using original"}));

    EXPECT_EQ(wait_for(r, k3, 3, 3).status, hdpack::kFound);
    // A local pack's task reads the file itself: the read hook saw only the manifest.
    EXPECT_EQ(pack.files.calls, 1);
    EXPECT_TRUE(r.valid());
}

TEST(HdReader, BackgroundLoadsRefuseSpecialFiles) {
    REQUIRE_PILLOW();
    ImagePlan fifo = art(1, 2, 1);
    fifo.no_file = true;
    ImagePlan zero = art(2, 2, 1);
    zero.no_file = true;
    Pack pack;
    ASSERT_TRUE(pack.make({2, false, {fifo, zero}}));
    const auto images = pack.root() / "images";
    ASSERT_EQ(mkfifo((images / (fifo.key + ".png")).c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", (images / (zero.key + ".png")).c_str()), 0);
    Reader& r = *pack.reader;
    r.Async = true;
    EXPECT_EQ(r.Lookup(fifo.key, 2, 1, true).status, hdpack::kLoading);
    EXPECT_EQ(r.Lookup(zero.key, 2, 1, true).status, hdpack::kLoading);
    EXPECT_EQ(wait_for(r, fifo.key, 2, 1).status, hdpack::kFailed);
    EXPECT_EQ(wait_for(r, zero.key, 2, 1).status, hdpack::kFailed);
    ASSERT_EQ(pack.log.size(), 2u);
    // The two loads finish in either order.
    const std::string fifo_line = "HD image " + fifo.key + ": HD image must be a regular file; using original";
    EXPECT_TRUE(pack.log[0] == fifo_line || pack.log[1] == fifo_line) << pack.log[0] << "\n" << pack.log[1];
}

TEST(HdReader, RemotePackReadsOnTheOwnerThread) {
    REQUIRE_PILLOW();
    ImagePlan gone = art(2, 2, 1);
    gone.no_file = true;
    Pack made;
    ASSERT_TRUE(made.make({2, false, {art(1, 2, 1), gone}}));
    // The same files served under a root that is not a local directory.
    const std::thread::id owner = std::this_thread::get_id();
    int off_thread_reads = 0;
    hdtest::FileReader files;
    auto local_read = files.func();
    const std::string local_root = made.root().string();
    auto remote_read = [&](const std::string& path) {
        if (std::this_thread::get_id() != owner) ++off_thread_reads;
        return local_read(local_root + path.substr(std::string("res://pack").size()));
    };
    auto [r, err] = hdpack::Open("res://pack", remote_read, nullptr);
    ASSERT_FALSE(err) << err.message();
    r->Async = true;
    EXPECT_EQ(r->Lookup(hdtest::key_of(1), 2, 1, true).status, hdpack::kLoading);
    EXPECT_EQ(r->Lookup(gone.key, 2, 1, true).status, hdpack::kFailed); // the read fails at once
    EXPECT_EQ(wait_for(*r, hdtest::key_of(1), 2, 1).status, hdpack::kFound);
    EXPECT_EQ(files.calls, 3);
    EXPECT_EQ(off_thread_reads, 0);
}

TEST(HdReader, SvgIsAlwaysSynchronous) {
    REQUIRE_PILLOW();
    ImagePlan svg = art(1, 3, 2, "svg");
    svg.svg = "<svg xmlns='http://www.w3.org/2000/svg'/>";
    Pack pack;
    ASSERT_TRUE(pack.make({2, false, {svg}}));
    Reader& r = *pack.reader;
    r.Async = true;
    int renders = 0;
    r.SVG = [&](const std::string& path, std::span<const uint8_t>, int64_t w,
                int64_t h) -> vk::Result<std::vector<uint8_t>> {
        ++renders;
        EXPECT_EQ(path, pack.root().string() + "/images/" + svg.key + ".svg");
        return {std::vector<uint8_t>(size_t(w * h * 4), 9), {}};
    };
    const LookupResult got = r.Lookup(svg.key, 3, 2, false);
    ASSERT_EQ(got.status, hdpack::kFound);
    EXPECT_EQ(got.image->Width, 6);
    EXPECT_EQ(renders, 1);
}

TEST(HdReader, SpriteAlpha) {
    REQUIRE_PILLOW();
    ImagePlan authored = art(1, 2, 1);
    authored.sprite_alpha = true;
    ImagePlan fallback_authored = art(3, 2, 2);
    fallback_authored.sprite_alpha = true;
    Pack main_pack, second;
    ASSERT_TRUE(main_pack.make({2, false, {authored, art(2, 2, 1)}}));
    ASSERT_TRUE(second.make({2, false, {fallback_authored}}));
    Reader& r = *main_pack.reader;
    EXPECT_TRUE(r.SpriteAlpha(authored.key, 2, 1));
    EXPECT_FALSE(r.SpriteAlpha(hdtest::key_of(2), 2, 1));
    EXPECT_FALSE(r.SpriteAlpha(authored.key, 4, 2)); // another size
    EXPECT_FALSE(r.SpriteAlpha(fallback_authored.key, 2, 2));
    r.Fallback = second.reader;
    EXPECT_TRUE(r.SpriteAlpha(fallback_authored.key, 2, 2));

    // In the background the answer waits for the image.
    Pack async_pack;
    ASSERT_TRUE(async_pack.make({2, false, {authored}}));
    async_pack.reader->Async = true;
    EXPECT_FALSE(async_pack.reader->SpriteAlpha(authored.key, 2, 1));
    EXPECT_EQ(wait_for(*async_pack.reader, authored.key, 2, 1).status, hdpack::kFound);
    EXPECT_TRUE(async_pack.reader->SpriteAlpha(authored.key, 2, 1));
}

TEST(HdReader, CacheKeepsAtMost128Entries) {
    REQUIRE_PILLOW();
    hdtest::PackPlan pack_layout;
    for (int n = 0; n < 140; ++n) pack_layout.images.push_back(art(n, 2, 1));
    Pack pack;
    ASSERT_TRUE(pack.make(pack_layout));
    Reader& r = *pack.reader;
    for (int n = 0; n < 128; ++n) ASSERT_EQ(r.Lookup(hdtest::key_of(n), 2, 1, true).status, hdpack::kFound);
    EXPECT_EQ(r.cached_count(), 128u);
    // Key 0 was used again, so key 1 is now the least recently used.
    r.Lookup(hdtest::key_of(0), 2, 1, true);
    int reads = pack.files.calls;
    for (int n = 128; n < 140; ++n) {
        ASSERT_EQ(r.Lookup(hdtest::key_of(n), 2, 1, true).status, hdpack::kFound);
        EXPECT_LE(r.cached_count(), 128u);
        EXPECT_TRUE(r.valid());
    }
    EXPECT_EQ(pack.files.calls, reads + 12);
    reads = pack.files.calls;
    r.Lookup(hdtest::key_of(0), 2, 1, true); // still cached
    EXPECT_EQ(pack.files.calls, reads);
    r.Lookup(hdtest::key_of(1), 2, 1, true); // evicted first, read again
    EXPECT_EQ(pack.files.calls, reads + 1);
}

TEST(HdReader, CacheKeepsAtMost24MiBOfPixels) {
    REQUIRE_PILLOW();
    hdtest::PackPlan pack_layout;
    for (int n = 0; n < 10; ++n) {
        ImagePlan s = art(n, 512, 384); // 3 MiB of pixels each
        s.solid = true;
        pack_layout.images.push_back(s);
    }
    Pack pack;
    ASSERT_TRUE(pack.make(pack_layout));
    Reader& r = *pack.reader;
    for (int n = 0; n < 10; ++n) {
        ASSERT_EQ(r.Lookup(hdtest::key_of(n), 512, 384, true).status, hdpack::kFound);
        EXPECT_LE(r.cached_bytes(), 24 << 20);
        EXPECT_TRUE(r.valid());
    }
    EXPECT_EQ(r.cached_count(), 8u);
}

TEST(HdReader, PendingLoadsAreNotEvicted) {
    REQUIRE_PILLOW();
    hdtest::PackPlan pack_layout;
    for (int n = 0; n < 130; ++n) pack_layout.images.push_back(art(n, 2, 1));
    Pack pack;
    ASSERT_TRUE(pack.make(pack_layout));
    Reader& r = *pack.reader;
    for (int n = 0; n < 128; ++n) r.Lookup(hdtest::key_of(n), 2, 1, true);
    r.Async = true;
    EXPECT_EQ(r.Lookup(hdtest::key_of(128), 2, 1, true).status, hdpack::kLoading);
    EXPECT_EQ(r.Lookup(hdtest::key_of(129), 2, 1, true).status, hdpack::kLoading);
    EXPECT_EQ(wait_for(r, hdtest::key_of(128), 2, 1).status, hdpack::kFound);
    EXPECT_EQ(wait_for(r, hdtest::key_of(129), 2, 1).status, hdpack::kFound);
    EXPECT_LE(r.cached_count(), 128u);
    EXPECT_TRUE(r.valid());
}

} // namespace
