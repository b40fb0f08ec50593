#include <chrono>
#include <gtest/gtest.h>
#include <thread>

#include "game/patches/manager.h"
#include "tests/game/patches/patch_fixture.h"

namespace {

using patches_test::PatchSource;
using patches_test::folder_names;

patches::Status waitIdle(const patches::Manager& m) {
    patches::Status s;
    for (int i = 0; i < 1000; ++i) {
        s = m.GetStatus();
        if (s.State == "ready" || s.State == "error") break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return s;
}

TEST(PatchManager, RunsOneOperationAndReportsItsEnd) {
    PatchSource s;
    const auto archive = s.info_zip("patch.zip");
    patches::Manager m;
    m.SetCatalogue(s.catalogue(archive));
    EXPECT_EQ(patches::StatusJSON(m.GetStatus()).dump(), R"({"state":"","bytes":0,"total":0,"error":""})");
    EXPECT_EQ(m.Start(archive, "cache").message(), "patch cache must be an absolute path");
    EXPECT_EQ(m.Start(archive, "").message(), "patch cache must be an absolute path");
    EXPECT_EQ(m.GetStatus().State, "") << "a refused start leaves the status alone";
    m.Cancel();  // idle: nothing to cancel

    ASSERT_FALSE(m.Start(archive, (s.dir / "cache").string()));
    EXPECT_EQ(patches::StatusJSON(waitIdle(m)).dump(), R"({"state":"ready","bytes":0,"total":0,"error":""})");
    EXPECT_EQ(folder_names(s.dir / "cache"), (std::vector<std::string>{"A14.SET", "BIND.SET", "CAFE.SET"}));

    ASSERT_FALSE(m.Start((s.dir / "none.zip").string(), (s.dir / "cache").string()));
    const patches::Status failed = waitIdle(m);
    EXPECT_EQ(failed.State, "error");
    EXPECT_EQ(failed.Error, "open " + (s.dir / "none.zip").string() + ": No such file or directory");
}

TEST(PatchManager, TheBuiltInCatalogueEndsAsAnInvalidManifest) {
    PatchSource s;
    patches::Manager m;
    ASSERT_FALSE(m.Start(s.info_zip("patch.zip"), (s.dir / "cache").string()));
    EXPECT_EQ(waitIdle(m).Error, "invalid patch manifest");
}

// The operation keeps what it shares alive: dropping the manager while it
// runs cancels it and frees nothing the thread still uses.
TEST(PatchManager, DroppingTheManagerCancelsItsOperation) {
    PatchSource s;
    const auto archive = s.info_zip("patch.zip");
    {
        patches::Manager m;
        m.SetCatalogue(s.catalogue(archive));
        ASSERT_FALSE(m.Start(archive, (s.dir / "cache").string()));
    }
    for (int i = 0; i < 400 && patches_test::work_folder_left(s.dir.path()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(patches_test::work_folder_left(s.dir.path()));
}

} // namespace
