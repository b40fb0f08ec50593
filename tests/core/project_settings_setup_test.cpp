// Finding the project at start-up (a main pack, packs at the executable,
// the directory search), what set-up derives afterwards, and the path
// translations.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/io/compression.h"
#include "core/io/file_access_pack.h"
#include "core/os/dir_access.h"
#include "drivers/unix/dir_access_unix.h"
#include "tests/core/project_settings_support.h"
#include "tests/core/report_catcher.h"
#include "tests/support/pck_writer.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

using orvik::test::ReportCatcher;
using orvik::test::S;
using orvik::test::u8;
using orvik::test::U;

// Records every pack it is offered and mounts, without files, the one it is told to.
struct PsRecordingSource : PackSource {
    std::vector<std::string>* offered = nullptr;
    std::string accept;
    bool try_open_pack(const String& p_path, bool, uint64_t) override {
        offered->push_back(u8(p_path));
        return !accept.empty() && u8(p_path) == accept;
    }
    FileAccess* get_file(const String&, PackedData::PackedFile*) override { return nullptr; }
};

// Runs in a temporary working directory and gives "res://" and the
// working directory back afterwards.
class ProjectSettingsSetupTest : public orvik::test::ProjectSettingsTestBase {
protected:
    orvik::test::TempDir dir;
    fs::path root; // the temporary folder with symbolic links resolved
    fs::path saved_cwd;

    void SetUp() override {
        ProjectSettingsTestBase::SetUp();
        root = fs::canonical(dir.path());
        saved_cwd = fs::current_path();
        fs::current_path(root);
    }
    void TearDown() override {
        fs::current_path(saved_cwd);
        DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_RESOURCES);
        ProjectSettingsTestBase::TearDown();
    }
    void settings_file(const fs::path& p_dir, const std::string& p_text) {
        fs::create_directories(p_dir);
        dir.write((fs::relative(p_dir, root) / "project.orvik").string(), p_text);
    }
};

} // namespace

TEST_F(ProjectSettingsSetupTest, TheDirectorySearchClimbsOnlyWhenAsked) {
    settings_file(root / "proj", "[game]\nlevel=1\n");
    dir.write("proj/override.cfg", "[game]\nlevel=2\n");
    fs::create_directories(root / "proj/a/b");
    fs::create_directory_symlink(root / "proj/a", root / "link");

    EXPECT_EQ(ps->setup(S(root / "proj/a/b"), "", false), ERR_FILE_NOT_FOUND);
    EXPECT_EQ(U(ps->get_resource_path()), (root / "proj/a/b").string());
    EXPECT_FALSE(ps->has_setting("game/level"));

    EXPECT_EQ(ps->setup(S(root / "proj/a/b"), "", true), OK);
    EXPECT_EQ(U(ps->get_resource_path()), (root / "proj").string());
    EXPECT_EQ(int(read("game/level")), 2); // the override comes after the project's file
    EXPECT_FALSE(ps->is_using_datapack());

    // The search climbs the path as written: through a link it reaches the
    // link's parent, not the parent of the directory it points to.
    settings_file(root, "[game]\nat_root=true\n");
    EXPECT_EQ(ps->setup(S(root / "link/b"), "", true), OK);
    EXPECT_EQ(U(ps->get_resource_path()), root.string());
    EXPECT_TRUE(ps->has_setting("game/at_root"));

    // A start that cannot be entered searches the working directory.
    EXPECT_EQ(ps->setup(S(root / "no/such/dir"), "", false), OK);
    EXPECT_EQ(U(ps->get_resource_path()), root.string());
}

TEST_F(ProjectSettingsSetupTest, BrokenProjectFilesAreSkippedUpwardsKeepingTheirValues) {
    settings_file(root / "p", "[game]\nfrom_top=1\n");
    settings_file(root / "p/sub", "[game]\nfrom_broken=1\nbad=Vector2(\n");
    ReportCatcher reports;
    EXPECT_EQ(ps->setup(S(root / "p/sub"), "", true), OK);
    EXPECT_EQ(U(ps->get_resource_path()), (root / "p").string());
    EXPECT_TRUE(ps->has_setting("game/from_broken"));
    EXPECT_TRUE(ps->has_setting("game/from_top"));
    EXPECT_TRUE(reports.mentions("Couldn't load file '" + (root / "p/sub/project.orvik").string() + "'"));

    // Nothing found up to the root: the search ends there.
    fs::remove(root / "p/project.orvik");
    fs::remove(root / "p/sub/project.orvik");
    EXPECT_EQ(ps->setup(S(root / "p/sub"), "", true), ERR_FILE_NOT_FOUND);
}

TEST_F(ProjectSettingsSetupTest, AMainPackIsLoadedWithTheOverrideBesideIt) {
    PackedData packs;
    dir.write("packs/game.pck", orvik::test::make_pck({{"res://project.orvik", "[game]\nfrom_pack=1\nlevel=1\n"}}));
    dir.write("packs/override.cfg", "[game]\nlevel=3\n");
    settings_file(root, "[game]\nfrom_dir=1\n"); // not looked at once a main pack is named

    EXPECT_EQ(ps->setup("", "packs/game.pck", false), OK);
    EXPECT_EQ(int(read("game/level")), 3);
    EXPECT_TRUE(ps->has_setting("game/from_pack"));
    EXPECT_FALSE(ps->has_setting("game/from_dir"));
    EXPECT_TRUE(ps->is_using_datapack());
    EXPECT_EQ(U(ps->get_resource_path()), "");

    ReportCatcher reports;
    EXPECT_EQ(ps->setup(S(root), "packs/missing.pck", false), ERR_CANT_OPEN);
    EXPECT_EQ(reports.last().error, "Condition \"!ok\" is true. Returned: ERR_CANT_OPEN");
    EXPECT_EQ(reports.last().message, "Cannot open resource pack 'packs/missing.pck'.");
    EXPECT_FALSE(ps->has_setting("game/from_dir"));
}

TEST_F(ProjectSettingsSetupTest, PacksAtTheExecutableAreTriedInOrder) {
    // The test program itself is the executable: /proc/self/exe.
    const fs::path exe = fs::read_symlink("/proc/self/exe");
    const std::string name = exe.filename().string();
    const std::string stem = exe.stem().string();

    std::vector<std::string> offered;
    {
        PackedData packs;
        PsRecordingSource* source = memnew(PsRecordingSource);
        source->offered = &offered;
        packs.add_pack_source(source);
        settings_file(root, "[game]\nfrom_dir=1\n");
        EXPECT_EQ(ps->setup(S(root), "", false), OK);
        EXPECT_TRUE(ps->has_setting("game/from_dir")); // no pack mounted: the directory decides
    }
    const std::vector<std::string> expected = {exe.string(), (exe.parent_path() / (stem + ".pck")).string(),
                                               (exe.parent_path() / (name + ".pck")).string(), stem + ".pck",
                                               name + ".pck"};
    EXPECT_EQ(offered, expected);

    // A pack that mounts but holds no settings ends the search (start-up
    // has no resource path yet, so nothing is read from the directory).
    offered.clear();
    ps->set_resource_path("");
    fs::remove(root / "project.orvik");
    {
        PackedData packs;
        PsRecordingSource* source = memnew(PsRecordingSource);
        source->offered = &offered;
        source->accept = stem + ".pck";
        packs.add_pack_source(source);
        EXPECT_EQ(ps->setup(S(root), "", false), ERR_FILE_NOT_FOUND);
        EXPECT_EQ(offered.size(), 4u);
    }

    // A real pack of the executable's name in the working directory.
    {
        PackedData packs;
        dir.write(stem + ".pck", orvik::test::make_pck({{"res://project.orvik", "[game]\nfrom_exe_pack=1\n"}}));
        EXPECT_EQ(ps->setup(S(root), "", false), OK);
        EXPECT_TRUE(ps->has_setting("game/from_exe_pack"));
        EXPECT_TRUE(ps->is_using_datapack());
    }
}

TEST_F(ProjectSettingsSetupTest, SetupDerivesTheDataDirectoryAndCompression) {
    EXPECT_EQ(U(ps->get_project_data_path()), "res://");
    dir.write("custom.txt", "[game]\nfrom_custom=1\n");
    settings_file(root, "[application]\nconfig/project_settings_override=\"" + (root / "custom.txt").string() +
                            "\"\n[compression]\nformats/zstd/compression_level=7\nformats/gzip/compression_level=2\n");
    const int zstd = Compression::zstd_level;
    const int gzip = Compression::gzip_level;
    EXPECT_EQ(ps->setup(S(root), "", false), OK);
    EXPECT_EQ(Compression::zstd_level, 7);
    EXPECT_EQ(Compression::gzip_level, 2);
    Compression::zstd_level = zstd;
    Compression::gzip_level = gzip;
    EXPECT_TRUE(ps->has_setting("game/from_custom"));
    EXPECT_EQ(U(ps->get_project_data_dir_name()), ".import");
    EXPECT_EQ(U(ps->get_project_data_path()), "res://.import");

    // Also a failed search sets the name.
    write("application/config/use_hidden_project_data_directory", false);
    fs::remove(root / "project.orvik");
    EXPECT_EQ(ps->setup(S(root), "", false), ERR_FILE_NOT_FOUND);
    EXPECT_EQ(U(ps->get_project_data_dir_name()), "import");
}

TEST_F(ProjectSettingsSetupTest, PathsTranslateBetweenSchemesAndTheFileSystem) {
    fs::create_directories(root / "proj/icons");
    fs::create_directories(root / "proj_data");
    const std::string proj = (root / "proj").string();
    ps->set_resource_path(S(root / "proj"));
    orvik::test::test_os().user_data_dir = "/home/u/.local/share/orvik/app";

    struct Case {
        std::string from;
        std::string to;
    };
    const Case localize[] = {
        {proj + "/icons/a.png", "res://icons/a.png"},
        {proj + "/icons/../icons/new/b.png", "res://icons/new/b.png"}, // need not exist
        {proj, "res://"},
        {proj + "/icons", "res://icons/"},
        {(root / "proj_data/x.png").string(), (root / "proj_data/x.png").string()},
        {"user://save.dat", "user://save.dat"},
        {"res://a/../b.png", "res://b.png"},
        {"icon.png", "res://icon.png"},
    };
    for (const Case& c : localize) EXPECT_EQ(U(ps->localize_path(S(c.from))), c.to) << c.from;

    const Case globalize[] = {
        {"res://a/b.png", proj + "/a/b.png"},
        {"res://res:/x/user://y", proj + "/res:/x/user://y"}, // only the leading scheme
        {"user://saves/1.sav", "/home/u/.local/share/orvik/app/saves/1.sav"},
        {"/abs/file", "/abs/file"},
    };
    for (const Case& c : globalize) EXPECT_EQ(U(ps->globalize_path(S(c.from))), c.to) << c.from;

    // A project from a pack has no resource path.
    ps->set_resource_path("");
    orvik::test::test_os().user_data_dir = "";
    EXPECT_EQ(U(ps->localize_path("a/./b.png")), "a/b.png");
    EXPECT_EQ(U(ps->globalize_path("res://a/b.png")), "a/b.png");
}

TEST_F(ProjectSettingsSetupTest, ClearRemovesOneSettingAndReportsAbsentOnes) {
    write("game/x", 1);
    write("game/x.pc", 2);
    ps->clear("game/x.pc");
    EXPECT_FALSE(ps->has_setting("game/x.pc"));
    EXPECT_TRUE(ps->has_setting("game/x"));
    ReportCatcher reports;
    ps->clear("game/x.pc");
    ps->clear("game/x.pc");
    ASSERT_EQ(reports.count(), 2u);
    EXPECT_EQ(reports.last().error, "Condition \"!props.has(p_name)\" is true.");
    EXPECT_EQ(reports.last().message, "Request for nonexistent project setting: game/x.pc.");
}
