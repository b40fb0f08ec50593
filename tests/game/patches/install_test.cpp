#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "game/patches/install.h"
#include "tests/game/patches/patch_fixture.h"

namespace {

using patches_test::PatchSource;
using patches_test::folder_names;
using patches_test::work_folder_left;
namespace fs = std::filesystem;

struct Seen {
    std::vector<std::string> phases;
    std::vector<std::pair<int64_t, int64_t>> extracting;
};

vk::Error install(const std::string& archive, const std::string& target, const patches::Manifest& m,
                  Seen* seen = nullptr, const patches::Context& ctx = patches::Context()) {
    patches::Progress progress;
    if (seen != nullptr)
        progress = [seen](std::string_view phase, int64_t done, int64_t total) {
            if (seen->phases.empty() || seen->phases.back() != phase) seen->phases.emplace_back(phase);
            if (phase == "extracting") seen->extracting.emplace_back(done, total);
        };
    return patches::Install(ctx, archive, target, progress, m.Version, m.URL, m.SHA256, m.Files);
}

std::vector<std::string> old_cache(const PatchSource& s) {
    s.dir.write("cache/OLD.SET", "old");
    s.dir.write("cache/A14.SET", "old a14");
    return folder_names(s.dir / "cache");
}

TEST(PatchInstall, InstallsExactlyTheCatalogueFilesOwnerOnly) {
    PatchSource s;
    const auto archive = s.info_zip("patch.zip");
    const auto m = s.catalogue(archive);
    Seen seen;
    const auto target = s.dir / "deep/new/cache";
    ASSERT_FALSE(install(archive, target, m, &seen)) << install(archive, target, m).message();
    EXPECT_EQ(folder_names(target), (std::vector<std::string>{"A14.SET", "BIND.SET", "CAFE.SET"}));
    for (const auto& [name, bytes] : s.files) {
        EXPECT_EQ(orvik::test::read_file(target / name), bytes) << name;
        EXPECT_EQ(fs::status(target / name).permissions(), fs::perms::owner_read | fs::perms::owner_write) << name;
    }
    EXPECT_EQ(fs::status(s.dir / "deep").permissions(), fs::perms::owner_all);
    EXPECT_EQ(seen.phases, (std::vector<std::string>{"verifying", "extracting"}));
    EXPECT_EQ(seen.extracting, (std::vector<std::pair<int64_t, int64_t>>{{1, 3}, {2, 3}, {3, 3}}));
    EXPECT_FALSE(work_folder_left(s.dir / "deep/new"));
    EXPECT_TRUE(fs::exists(archive)) << "a local archive is used where it lies";
}

TEST(PatchInstall, ReplacesAnExistingCacheWithoutKeepingTheOldFiles) {
    PatchSource s;
    old_cache(s);
    const auto archive = s.info_zip("patch.zip");
    ASSERT_FALSE(install(archive, (s.dir / "cache/").string(), s.catalogue(archive)));
    EXPECT_EQ(folder_names(s.dir / "cache"), (std::vector<std::string>{"A14.SET", "BIND.SET", "CAFE.SET"}));
    EXPECT_EQ(orvik::test::read_file(s.dir / "cache/A14.SET"), s.files.at("A14.SET"));
    EXPECT_FALSE(fs::exists(s.dir / "cache.previous"));
    EXPECT_FALSE(work_folder_left(s.dir.path()));
}

// Every refusal leaves the old cache as it was and no work folder behind.
TEST(PatchInstall, RefusalsLeaveTheOldCache) {
    PatchSource s;
    const auto good = s.info_zip("patch.zip");
    const auto base = s.catalogue(good);
    const std::string a14 = s.files.at("A14.SET"), bind = s.files.at("BIND.SET"), cafe = s.files.at("CAFE.SET");
    const auto renamed = [&](const std::string& from, const std::string& to) {
        patches::Manifest m = base;
        m.Files[to] = m.Files.at(from);
        m.Files.erase(from);
        return m;
    };
    ::mkfifo((s.dir / "fifo").c_str(), 0600);
    struct Case {
        const char* what;
        std::filesystem::path archive;
        patches::Manifest m;
        std::string message;
    };
    auto with = [&](const std::string& zip, std::vector<std::pair<std::string, std::string>> entries) {
        return s.python_zip(zip, entries);
    };
    std::vector<Case> cases;
    cases.push_back({"no files", good, [&] { auto m = base; m.Files.clear(); return m; }(), "invalid patch manifest"});
    cases.push_back({"short digest", good, [&] { auto m = base; m.SHA256.pop_back(); return m; }(), "invalid patch manifest"});
    cases.push_back({"other digest", good, [&] { auto m = base; m.SHA256[0] = m.SHA256[0] == '0' ? '1' : '0'; return m; }(),
                     "patch ZIP checksum does not match Tamsor 1.0.3 FULL; choose the original archive or download it again"});
    cases.push_back({"folder", s.dir / "src", base, "select the Tamsor 1.0.3 FULL ZIP (maximum 512 MiB)"});
    cases.push_back({"fifo", s.dir / "fifo", base, "select the Tamsor 1.0.3 FULL ZIP (maximum 512 MiB)"});
    {
        auto z = with("extra.zip", {{"A14.SET", a14}, {"BIND.SET", bind}, {"CAFE.SET", cafe}, {"MORE.SET", "x"}});
        auto m = base;
        m.SHA256 = patches_test::sha256_of(z);
        cases.push_back({"one entry too many", z, m, "unexpected patch archive contents"});
    }
    for (const std::string name : {"sub/A14.SET", "A14\\x.SET", "C:A14.SET"}) {
        auto z = with("odd" + std::to_string(cases.size()) + ".zip", {{name, a14}, {"BIND.SET", bind}, {"CAFE.SET", cafe}});
        auto m = renamed("A14.SET", name);
        m.SHA256 = patches_test::sha256_of(z);
        cases.push_back({"odd name", z, m, "unexpected patch file: " + name});
    }
    {
        auto z = with("dup.zip", {{"A14.SET", a14}, {"BIND.SET", bind}, {"BIND.SET", bind}});
        auto m = base;
        m.SHA256 = patches_test::sha256_of(z);
        cases.push_back({"duplicate", z, m, "unexpected patch file: BIND.SET"});
    }
    {
        auto z = with("unknown.zip", {{"A14.SET", a14}, {"BIND.SET", bind}, {"ZZZ.SET", cafe}});
        auto m = base;
        m.SHA256 = patches_test::sha256_of(z);
        cases.push_back({"not in the catalogue", z, m, "unexpected patch file: ZZZ.SET"});
    }
    {
        auto m = base;
        m.Files["BIND.SET"].Size += 1;
        cases.push_back({"wrong size", good, m, "unexpected patch file: BIND.SET"});
    }
    {
        auto m = base;
        m.Files["CAFE.SET"].SHA256 = base.Files.at("BIND.SET").SHA256;
        cases.push_back({"wrong file digest", good, m, "patch file checksum mismatch: CAFE.SET"});
    }
    {
        fs::create_symlink("BIND.SET", s.dir / "src/LINK.SET");
        auto z = s.info_zip("link.zip", "-y");
        fs::remove(s.dir / "src/LINK.SET");
        auto m = base;
        m.Files["LINK.SET"] = {8, base.Files.at("BIND.SET").SHA256};
        m.SHA256 = patches_test::sha256_of(z);
        cases.push_back({"symbolic link", z, m, "unexpected patch file: LINK.SET"});
    }
    cases.push_back({"missing archive", s.dir / "none.zip", base, "open " + (s.dir / "none.zip").string() + ": No such file or directory"});

    const auto before = old_cache(s);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const vk::Error err = install(c.archive, s.dir / "cache", c.m);
        EXPECT_EQ(err.message(), c.message);
        EXPECT_EQ(folder_names(s.dir / "cache"), before);
        EXPECT_EQ(orvik::test::read_file(s.dir / "cache/A14.SET"), "old a14");
        EXPECT_FALSE(work_folder_left(s.dir.path()));
    }
    EXPECT_EQ(install(good, "cache", base).message(), "patch cache must be an absolute path");
}

// A wrong target must never be moved aside and erased with the work folder.
TEST(PatchInstall, RefusesATargetThatIsNotAPatchCache) {
    PatchSource s;
    const auto archive = s.info_zip("patch.zip");
    const auto m = s.catalogue(archive);
    s.dir.write("home/user/notes.txt", "precious");
    s.dir.write("plain", "a file");
    fs::create_directories(s.dir / "linked");
    fs::create_symlink(s.dir / "home", s.dir / "linked/to-home");
    for (const std::string& target : {(s.dir / "home").string(), (s.dir / "plain").string(),
                                     (s.dir / "linked").string()}) {
        SCOPED_TRACE(target);
        const vk::Error err = install(archive, target, m);
        EXPECT_EQ(err.message(), "patch cache " + target + " holds more than patch files; choose an empty or patch-only folder");
    }
    EXPECT_EQ(orvik::test::read_file(s.dir / "home/user/notes.txt"), "precious");
    EXPECT_EQ(orvik::test::read_file(s.dir / "plain"), "a file");
    EXPECT_TRUE(fs::is_symlink(s.dir / "linked/to-home"));
    for (const std::string root : {"/", "//", "/tmp/..", "/."})
        EXPECT_EQ(install(archive, root, m).message(), "patch cache must not be the root folder") << root;
    EXPECT_FALSE(work_folder_left(s.dir.path()));
}

TEST(PatchInstall, ACancelledOperationEndsWithTheCancellationText) {
    PatchSource s;
    const auto archive = s.info_zip("patch.zip");
    old_cache(s);
    patches::Context ctx;
    ctx.Cancel();
    EXPECT_EQ(install(archive, s.dir / "cache", s.catalogue(archive), nullptr, ctx).message(), "context canceled");
    EXPECT_EQ(orvik::test::read_file(s.dir / "cache/A14.SET"), "old a14");
    EXPECT_FALSE(work_folder_left(s.dir.path()));
}

TEST(PatchCatalogue, ReadsTheFieldsIgnoringCase) {
    auto [m, err] = patches::ParseManifest(
        R"({"VERSION":"2","Url":"https://x/p.zip","sha256":"ab","author":"A","groups":[],)"
        R"("Files":{"A14.SET":{"SIZE":12,"sha256":"cd"}}})");
    ASSERT_FALSE(err) << err.message();
    EXPECT_EQ(m.Version, "2");
    EXPECT_EQ(m.URL, "https://x/p.zip");
    EXPECT_EQ(m.SHA256, "ab");
    ASSERT_EQ(m.Files.size(), 1u);
    EXPECT_EQ(m.Files.at("A14.SET").Size, 12);
    EXPECT_EQ(m.Files.at("A14.SET").SHA256, "cd");
    for (const char* bad : {"[]", "{", R"({"url":1})", R"({"files":{"A":{"size":"1"}}})", R"({"files":[]})"})
        EXPECT_TRUE(patches::ParseManifest(bad).err) << bad;
}

TEST(PatchCatalogue, TheBuiltInCatalogueRefusesToInstallUntilItListsFiles) {
    const patches::Manifest m = patches::Pinned();
    EXPECT_EQ(m.Version, "1.0.3");
    PatchSource s;
    EXPECT_EQ(install(s.info_zip("p.zip"), s.dir / "cache", m).message(), "invalid patch manifest");
}

} // namespace

namespace {

// The peak resident size in KiB, after `reset` has cleared it to the
// current size.
int64_t peakResidentKiB(bool reset) {
    if (reset) {
        FILE* f = std::fopen("/proc/self/clear_refs", "w");
        if (f == nullptr) return -1;
        std::fputs("5", f);
        std::fclose(f);
    }
    const std::string status = orvik::test::read_file("/proc/self/status");
    const size_t at = status.find("VmHWM:");
    return at == std::string::npos ? -1 : std::stoll(status.substr(at + 6));
}

TEST(PatchInstall, ALargeEntryStreamsThroughASmallBuffer) {
    PatchSource s;
    s.files = {{"BIG.SET", std::string()}};
    std::string big(64u << 20, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 2654435761u) >> 13);
    s.dir.write("src/BIG.SET", big);
    s.files["BIG.SET"] = std::move(big);
    const auto archive = s.python_zip("big.zip", {{"BIG.SET", s.files.at("BIG.SET")}});
    const auto m = s.catalogue(archive);
    s.files.clear();
    if (peakResidentKiB(true) < 0) GTEST_SKIP() << "no peak resident size to read";
    const int64_t before = peakResidentKiB(false);
    ASSERT_FALSE(install(archive, s.dir / "cache", m));
    EXPECT_LE(peakResidentKiB(false) - before, 16 * 1024);
    EXPECT_EQ(std::filesystem::file_size(s.dir / "cache/BIG.SET"), 64u << 20);
}

} // namespace
