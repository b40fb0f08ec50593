#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "core/os/file_access.h"
#include "core/project_settings.h"
#include "drivers/unix/dir_access_unix.h"
#include "drivers/unix/file_access_unix.h"
#include "tests/core/os/test_os.h"
#include "tests/core/report_catcher.h"
#include "tests/core/string_text.h"
#include "tests/support/temp_dir.h"

using namespace orvik::test;
namespace fs = std::filesystem;

namespace {

using orvik::test::U;
using orvik::test::S;

} // namespace

TEST(DirAccessUnix, ListingHiddenEntriesAndLinks) {
    TempDir dir;
    test_os();
    dir.write(".profile", "");
    dir.write("sub/x", "");
    ASSERT_EQ(symlink((dir / "sub").c_str(), (dir / "link_dir").c_str()), 0);
    DirAccessRef da(DirAccess::create(DirAccess::ACCESS_FILESYSTEM));
    ASSERT_EQ(da->change_dir(S(dir.path())), OK);
    ASSERT_EQ(da->list_dir_begin(), OK);
    std::set<std::string> dirs, hidden, all;
    for (String n = da->get_next(); !n.empty(); n = da->get_next()) {
        all.insert(U(n));
        if (da->current_is_dir()) dirs.insert(U(n));
        if (da->current_is_hidden()) hidden.insert(U(n));
    }
    EXPECT_EQ(all, (std::set<std::string>{".", "..", ".profile", "sub", "link_dir"}));
    EXPECT_EQ(dirs, (std::set<std::string>{".", "..", "sub", "link_dir"}));
    EXPECT_EQ(hidden, (std::set<std::string>{".profile"}));
}

TEST(DirAccessUnix, ChangeDirKeepsTheWorkingDirectoryAndTheRoot) {
    TempDir dir;
    TestOS& os = test_os();
    fs::create_directories(dir / "project/levels/one");
    char cwd_before[2048];
    ASSERT_NE(getcwd(cwd_before, sizeof(cwd_before)), nullptr);

    ProjectSettings settings;
    settings.set_resource_path(S(dir / "project"));
    DirAccessRef res(DirAccess::create(DirAccess::ACCESS_RESOURCES));
    EXPECT_EQ(U(res->get_current_dir()), "res://");
    EXPECT_EQ(res->change_dir(".."), OK);
    EXPECT_EQ(U(res->get_current_dir()), "res://") << "never above the root";
    EXPECT_EQ(res->change_dir("levels/one"), OK);
    EXPECT_EQ(U(res->get_current_dir()), "res://levels/one");
    EXPECT_EQ(res->change_dir("missing"), ERR_INVALID_PARAMETER);
    EXPECT_EQ(U(res->get_current_dir()), "res://levels/one");

    char cwd_after[2048];
    ASSERT_NE(getcwd(cwd_after, sizeof(cwd_after)), nullptr);
    EXPECT_STREQ(cwd_before, cwd_after);

    os.user_data_dir = S(dir / "userdata");
    fs::create_directories(dir / "userdata");
    DirAccessRef user(DirAccess::create(DirAccess::ACCESS_USERDATA));
    EXPECT_EQ(U(user->get_current_dir()), "user://");
    EXPECT_EQ(user->make_dir("saves"), OK);
    EXPECT_TRUE(fs::is_directory(dir / "userdata/saves"));
    os.user_data_dir = String();
}

TEST(DirAccessUnix, EntriesAndLinks) {
    TempDir dir;
    test_os();
    DirAccessRef da(DirAccess::create(DirAccess::ACCESS_FILESYSTEM));
    ASSERT_EQ(da->change_dir(S(dir.path())), OK);
    EXPECT_EQ(da->make_dir("d"), OK);
    EXPECT_EQ(da->make_dir("d"), ERR_ALREADY_EXISTS);
    EXPECT_EQ(da->make_dir("missing/d"), ERR_CANT_CREATE);
    dir.write("f", "x");
    EXPECT_TRUE(da->file_exists("f"));
    EXPECT_FALSE(da->file_exists("d"));
    EXPECT_TRUE(da->dir_exists("d"));
    EXPECT_FALSE(da->dir_exists("f"));

    ASSERT_EQ(da->create_link("nowhere", "dangling"), OK);
    ASSERT_EQ(da->create_link(S(dir / "d"), "to_dir"), OK);
    EXPECT_TRUE(da->is_link("dangling"));
    EXPECT_FALSE(da->is_link("missing"));
    EXPECT_FALSE(da->file_exists("dangling"));
    EXPECT_FALSE(da->dir_exists("dangling"));
    EXPECT_EQ(U(da->read_link("dangling")), "nowhere");

    // Links are removed themselves; their targets stay.
    EXPECT_EQ(da->remove("dangling"), OK);
    EXPECT_EQ(da->remove("to_dir"), OK);
    EXPECT_TRUE(fs::is_directory(dir / "d"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "to_dir")));
    EXPECT_EQ(da->remove("missing"), FAILED);

    EXPECT_EQ(da->rename("f", "g"), OK);
    EXPECT_TRUE(fs::exists(dir / "g"));
    EXPECT_GT(da->get_space_left(), 0u);
}

TEST(DirAccessUnix, DrivesFromMountsHomeAndBookmarks) {
    TempDir dir;
    test_os();
    dir.write("mtab",
              "/dev/sdb1 /media/usb vfat rw 0 0\nproc /proc proc rw 0 0\n/dev/sda2 /home ext4 rw 0 0\n");
    dir.write("home/.config/gtk-3.0/bookmarks",
              "file:///home/ana/My%20Music Music\nsftp://host/x\nfile://\nfile:///home/ana\n");
    const char* saved_mtab = DirAccessUnix::mount_table_path;
    std::string mtab = (dir / "mtab").string();
    DirAccessUnix::mount_table_path = mtab.c_str();
    const char* old_home = getenv("HOME");
    std::string saved_home = old_home ? old_home : "";
    setenv("HOME", (dir / "home").c_str(), 1);

    DirAccessUnix da;
    std::vector<std::string> drives;
    for (int i = 0; i < da.get_drive_count(); i++) drives.push_back(U(da.get_drive(i)));
    std::string home = (dir / "home").string();
    std::vector<std::string> expected = {"/", "/home", "/home/ana", "/home/ana/My Music", home, "/media/usb"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(drives, expected);

    ReportCatcher catcher;
    EXPECT_EQ(U(da.get_drive(da.get_drive_count())), "");
    EXPECT_EQ(catcher.count(), 1u);

    DirAccessUnix::mount_table_path = saved_mtab;
    setenv("HOME", saved_home.c_str(), 1);
}

TEST(FileAccessUnix, SafeSaveWritesASiblingAndRenames) {
    TempDir dir;
    test_os();
    dir.write("save.dat", "old");
    FileAccess::backup_save = true;
    {
        FileAccessRef f(FileAccess::open(S(dir / "save.dat"), FileAccess::WRITE));
        f->store_string("new");
        f->flush();
        EXPECT_TRUE(fs::exists(dir / "save.dat.tmp"));
        EXPECT_EQ(read_file(dir / "save.dat"), "old");
    }
    EXPECT_EQ(read_file(dir / "save.dat"), "new");
    EXPECT_FALSE(fs::exists(dir / "save.dat.tmp"));
    {
        FileAccessRef f(FileAccess::open(S(dir / "save.dat"), FileAccess::READ_WRITE));
        f->store_string("N");
        EXPECT_FALSE(fs::exists(dir / "save.dat.tmp"));
    }
    FileAccess::backup_save = false;
    EXPECT_EQ(read_file(dir / "save.dat"), "New");
}

TEST(FileAccessUnix, PositionsPermissionsAndDescriptors) {
    TempDir dir;
    TestOS& os = test_os();
    auto path = dir.write("p.bin", "0123456789");
    FileAccessRef f(FileAccess::open(S(path), FileAccess::READ));
    f->seek(4);
    EXPECT_EQ(f->get_len(), 10u);
    EXPECT_EQ(f->get_position(), 4u);
    f->seek_end(-2);
    EXPECT_EQ(f->get_8(), '8');
    f->get_8();
    f->get_8();
    EXPECT_TRUE(f->eof_reached());
    f->seek_end(0);
    EXPECT_TRUE(f->eof_reached()) << "seek_end keeps the end-of-file state";
    f->seek(0);
    EXPECT_FALSE(f->eof_reached());

    chmod(path.c_str(), 04755);
    EXPECT_EQ(FileAccess::get_unix_permissions(S(path)), 0755u);
    chmod(dir.path().c_str(), 01777);
    EXPECT_EQ(FileAccess::get_unix_permissions(S(dir.path())), 01777u);
    EXPECT_EQ(FileAccess::set_unix_permissions(S(path), 0600), OK);
    EXPECT_GT(FileAccess::get_modified_time(S(path)), 0u);

    // A child started while the file is open does not inherit its descriptor.
    String out;
    os.execute(
        "sh",
        [] {
            List<String> l;
            l.push_back("-c");
            l.push_back("ls -l /proc/self/fd | grep -c p.bin");
            return l;
        }(),
        true, nullptr, &out);
    EXPECT_EQ(U(out), "0\n");
}
