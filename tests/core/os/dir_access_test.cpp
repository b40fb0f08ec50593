#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "core/os/dir_access.h"
#include "core/os/file_access.h"
#include "tests/core/os/test_os.h"
#include "tests/core/report_catcher.h"
#include "tests/core/string_text.h"
#include "tests/support/temp_dir.h"

using namespace orvik::test;
namespace fs = std::filesystem;

namespace {

using orvik::test::U;
using orvik::test::S;

// Records the directories make_dir_recursive asks for, creating none.
struct RecordingDir : DirAccess {
    std::vector<std::string> made;
    String cwd = "/p";
    Error list_dir_begin() override { return OK; }
    String get_next() override { return ""; }
    bool current_is_dir() const override { return false; }
    bool current_is_hidden() const override { return false; }
    void list_dir_end() override {}
    int get_drive_count() override { return 0; }
    String get_drive(int) override { return ""; }
    Error change_dir(String) override { return OK; }
    String get_current_dir() override { return cwd; }
    Error make_dir(String p_dir) override {
        made.push_back(U(p_dir));
        return made.size() == 1 ? ERR_ALREADY_EXISTS : OK;
    }
    bool file_exists(String) override { return false; }
    bool dir_exists(String) override { return false; }
    uint64_t get_space_left() override { return 0; }
    Error rename(String, String) override { return OK; }
    Error remove(String) override { return OK; }
    bool is_link(String) override { return false; }
    String read_link(String) override { return ""; }
    Error create_link(String, String) override { return OK; }
    String get_filesystem_type() const override { return ""; }
};

DirAccess* fs_dir() {
    test_os();
    return DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
}

} // namespace

TEST(DirAccess, MakeDirRecursiveWalksFromTheBase) {
    struct Case {
        const char* path;
        std::vector<std::string> made;
    } cases[] = {
        {"", {}},
        {"res://a/b", {"res://a", "res://a/b"}},
        {"C:/x/y", {"C:/x", "C:/x/y"}},
        {"/a/b", {"/a", "/a/b"}},
        {"a", {"/p", "/p/a"}},
        {"//server/share/d", {"//server/share/d"}},
    };
    for (const Case& c : cases) {
        RecordingDir d;
        EXPECT_EQ(d.make_dir_recursive(c.path), OK) << c.path;
        EXPECT_EQ(d.made, c.made) << c.path;
    }
    ReportCatcher catcher;
    RecordingDir d;
    EXPECT_EQ(d.make_dir_recursive("//server"), ERR_INVALID_PARAMETER);
    EXPECT_TRUE(catcher.has_error("Condition \"pos < 0\" is true. Returning: ERR_INVALID_PARAMETER") ||
                catcher.count() == 1u);
}

TEST(DirAccess, CopyDirMatchesCpOfARealTree) {
    TempDir dir;
    // A real tree with hidden files, nested directories and symbolic links.
    ASSERT_EQ(run_command("cp -r /usr/include/linux " + (dir / "src").string()), 0);
    dir.write("src/.hidden", "h");
    dir.write("src/deep/er/file.txt", "deep");
    ASSERT_EQ(symlink("deep/er/file.txt", (dir / "src/link_to_file").c_str()), 0);

    DirAccessRef da(fs_dir());
    String before = da->get_current_dir();
    ASSERT_EQ(da->copy_dir(S(dir / "src"), S(dir / "out/copy")), OK);
    EXPECT_EQ(U(da->get_current_dir()), U(before));
    // Without link copying a link's contents are copied: diff -r follows links too.
    EXPECT_EQ(
        run_command("diff -r " + (dir / "src").string() + " " + (dir / "out/copy").string() + " >/dev/null"),
        0);
    EXPECT_FALSE(fs::is_symlink(dir / "out/copy/link_to_file"));

    ASSERT_EQ(da->copy_dir(S(dir / "src"), S(dir / "links"), -1, true), OK);
    EXPECT_TRUE(fs::is_symlink(dir / "links/link_to_file"));
    EXPECT_EQ(fs::read_symlink(dir / "links/link_to_file").string(), "deep/er/file.txt");

    ReportCatcher catcher;
    EXPECT_EQ(da->copy_dir(S(dir / "nothing"), S(dir / "x")), ERR_FILE_NOT_FOUND);
    EXPECT_TRUE(catcher.has_message_containing("Source directory doesn't exist."));
}

TEST(DirAccess, CopyOfFilesAndPermissions) {
    TempDir dir;
    DirAccessRef da(fs_dir());
    dir.write("empty", "");
    EXPECT_EQ(da->copy(S(dir / "empty"), S(dir / "empty2")), OK);
    EXPECT_TRUE(fs::exists(dir / "empty2"));
    EXPECT_EQ(fs::file_size(dir / "empty2"), 0u);

    std::string big(200000, 'q');
    dir.write("big", big);
    EXPECT_EQ(da->copy(S(dir / "big"), S(dir / "big2"), 0600), OK);
    EXPECT_EQ(read_file(dir / "big2"), big);
    EXPECT_EQ(fs::status(dir / "big2").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    ReportCatcher catcher;
    EXPECT_EQ(da->copy(S(dir / "missing"), S(dir / "x")), ERR_FILE_NOT_FOUND);
    EXPECT_EQ(catcher.last().error.rfind("Failed to open", 0), 0u);
}

TEST(DirAccess, CopyReportsAFailedFinalWrite) {
    TempDir dir;
    DirAccessRef da(fs_dir());
    dir.write("src", std::string(100000, 'w'));
    // A file size limit makes the destination's writes fail part-way; the
    // copy must not answer OK for a file that was cut short.
    struct rlimit old_limit;
    getrlimit(RLIMIT_FSIZE, &old_limit);
    struct rlimit limit = old_limit;
    limit.rlim_cur = 4096;
    auto old_handler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    Error err = da->copy(S(dir / "src"), S(dir / "dst"));
    setrlimit(RLIMIT_FSIZE, &old_limit);
    signal(SIGXFSZ, old_handler);
    EXPECT_NE(err, OK);
    EXPECT_LE(fs::file_size(dir / "dst"), 4096u);
}

TEST(DirAccess, EraseContentsNeverFollowsLinks) {
    TempDir dir;
    dir.write("outside/keep.txt", "precious");
    dir.write("tree/a/b/c.txt", "c");
    dir.write("tree/.hidden", "h");
    dir.write("tree/top.txt", "t");
    ASSERT_EQ(symlink((dir / "outside").c_str(), (dir / "tree/a/link_to_outside").c_str()), 0);
    ASSERT_EQ(symlink((dir / "nowhere").c_str(), (dir / "tree/dangling").c_str()), 0);

    DirAccessRef da(fs_dir());
    ASSERT_EQ(da->change_dir(S(dir / "tree")), OK);
    EXPECT_EQ(da->erase_contents_recursive(), OK);
    EXPECT_TRUE(fs::exists(dir / "tree"));
    EXPECT_TRUE(fs::is_empty(dir / "tree"));
    EXPECT_EQ(read_file(dir / "outside/keep.txt"), "precious");
}

TEST(DirAccess, OpenExistsAndDrives) {
    TempDir dir;
    test_os();
    Error err = OK;
    EXPECT_EQ(DirAccess::open(S(dir / "missing"), &err), nullptr);
    EXPECT_EQ(err, ERR_INVALID_PARAMETER);
    EXPECT_FALSE(DirAccess::exists(S(dir / "missing")));
    EXPECT_TRUE(DirAccess::exists(S(dir.path())));
    RecordingDir none;
    EXPECT_EQ(none.get_current_drive(), 0);
    EXPECT_EQ(U(DirAccess::get_full_path(S(dir.path()), DirAccess::ACCESS_FILESYSTEM)), dir.path().string());
}

TEST(DirAccess, CopyDirStopsAtALinkLoop) {
    TempDir dir;
    dir.write("src/a.txt", "a");
    ASSERT_EQ(symlink(".", (dir / "src/loop").c_str()), 0);
    DirAccessRef da(fs_dir());
    ReportCatcher catcher;
    // Followed, the link makes an endless tree: the copy gives up with an
    // error instead of descending until the paths break.
    EXPECT_NE(da->copy_dir(S(dir / "src"), S(dir / "out")), OK);
    EXPECT_EQ(read_file(dir / "out/a.txt"), "a");
    // Recreated as a link, the loop is copied once.
    EXPECT_EQ(da->copy_dir(S(dir / "src"), S(dir / "links"), -1, true), OK);
    EXPECT_TRUE(fs::is_symlink(dir / "links/loop"));
}
