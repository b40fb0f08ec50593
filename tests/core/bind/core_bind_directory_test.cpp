// The script directory object over real folders made with coreutils:
// listing with its skip flags, failed opens that keep the old place,
// absolute paths through temporary accesses, and the rename checks.

#include <algorithm>
#include <string>
#include <vector>

#include "tests/core/bind/bind_test_support.h"
#include "tests/core/report_catcher.h"
#include "tests/support/temp_dir.h"

using namespace orvik::test;

namespace {

class BindDirectoryTest : public BindTestBase {
protected:
    TempDir dir;
    Ref<_Directory> d = bmake<_Directory>("_Directory");

    std::vector<std::string> listing(bool p_skip_nav, bool p_skip_hidden) {
        EXPECT_EQ(int(bcall(d.ptr(), "list_dir_begin", p_skip_nav, p_skip_hidden)), OK);
        std::vector<std::string> names;
        for (String n = bcall(d.ptr(), "get_next"); n != ""; n = bcall(d.ptr(), "get_next")) {
            names.push_back(U(n) + (bool(bcall(d.ptr(), "current_is_dir")) ? "/" : ""));
        }
        bcall(d.ptr(), "list_dir_end");
        std::sort(names.begin(), names.end());
        return names;
    }
};

} // namespace

TEST_F(BindDirectoryTest, ListingSkipsNavigationAndHiddenEntriesOnRequest) {
    ASSERT_EQ(run_command("cd " + dir.path().string() + " && mkdir sub && touch a .hidden sub/inner"), 0);
    ASSERT_EQ(int(bcall(d.ptr(), "open", S(dir.path()))), OK);
    using V = std::vector<std::string>;
    EXPECT_EQ(listing(false, false), (V{"../", "./", ".hidden", "a", "sub/"}));
    EXPECT_EQ(listing(true, false), (V{".hidden", "a", "sub/"}));
    EXPECT_EQ(listing(true, true), (V{"a", "sub/"}));

    ASSERT_EQ(int(bcall(d.ptr(), "change_dir", "sub")), OK);
    EXPECT_EQ(U(bcall(d.ptr(), "get_current_dir")), (dir / "sub").string());
    // Everything left is skipped: the end of the listing still comes through.
    ASSERT_EQ(run_command("rm " + (dir / "sub/inner").string()), 0);
    EXPECT_EQ(listing(true, true), V{});
}

TEST_F(BindDirectoryTest, AFailedOpenKeepsThePreviousDirectory) {
    ASSERT_EQ(run_command("cd " + dir.path().string() + " && mkdir -p keep && touch keep/f"), 0);
    ASSERT_EQ(int(bcall(d.ptr(), "open", S(dir / "keep"))), OK);
    EXPECT_NE(int(bcall(d.ptr(), "open", S(dir / "missing"))), OK);
    EXPECT_EQ(U(bcall(d.ptr(), "get_current_dir")), (dir / "keep").string());
    EXPECT_TRUE(bool(bcall(d.ptr(), "file_exists", "f")));
}

TEST_F(BindDirectoryTest, AbsolutePathsLeaveTheCurrentDirectoryAlone) {
    ASSERT_EQ(run_command("mkdir -p " + (dir / "here").string()), 0);
    ASSERT_EQ(int(bcall(d.ptr(), "open", S(dir / "here"))), OK);
    test_os().user_data_dir = S(dir / "user");
    ASSERT_EQ(run_command("mkdir -p " + (dir / "user").string()), 0);

    EXPECT_EQ(int(bcall(d.ptr(), "make_dir", "user://saves")), OK);
    EXPECT_TRUE(bool(bcall(d.ptr(), "dir_exists", S(dir / "user/saves"))));
    EXPECT_EQ(int(bcall(d.ptr(), "make_dir_recursive", S(dir / "deep/er"))), OK);
    EXPECT_EQ(int(bcall(d.ptr(), "make_dir", "rel")), OK);
    EXPECT_TRUE(bool(bcall(d.ptr(), "dir_exists", S(dir / "here/rel"))));
    EXPECT_EQ(U(bcall(d.ptr(), "get_current_dir")), (dir / "here").string());

    dir.write("user/saves/slot1", "x");
    EXPECT_TRUE(bool(bcall(d.ptr(), "file_exists", "user://saves/slot1")));
    EXPECT_EQ(int(bcall(d.ptr(), "remove", "user://saves/slot1")), OK);
    EXPECT_FALSE(bool(bcall(d.ptr(), "file_exists", "user://saves/slot1")));
    test_os().user_data_dir = "";
}

TEST_F(BindDirectoryTest, RenameRefusesEmptyNavigationAndMissingSources) {
    ASSERT_EQ(int(bcall(d.ptr(), "open", S(dir.path()))), OK);
    dir.write("..x", "1");
    ReportCatcher catcher;
    for (const char* bad : {"", ".", ".."}) {
        EXPECT_EQ(int(bcall(d.ptr(), "rename", bad, "y")), ERR_INVALID_PARAMETER) << bad;
        EXPECT_EQ(catcher.last().message, "Invalid path to rename.");
    }
    EXPECT_EQ(int(bcall(d.ptr(), "rename", "nothing", "y")), ERR_DOES_NOT_EXIST);
    EXPECT_EQ(catcher.last().message, "File or directory does not exist.");
    EXPECT_EQ(int(bcall(d.ptr(), "rename", S(dir / "nothing"), "y")), ERR_DOES_NOT_EXIST);

    EXPECT_EQ(int(bcall(d.ptr(), "rename", "..x", "renamed")), OK);
    EXPECT_EQ(read_file(dir / "renamed"), "1");
    EXPECT_EQ(int(bcall(d.ptr(), "rename", S(dir / "renamed"), S(dir / "again"))), OK);
    EXPECT_EQ(read_file(dir / "again"), "1");
}

TEST_F(BindDirectoryTest, CopyAndSpaceGoToTheFileLayer) {
    dir.write("src", "copied bytes");
    ASSERT_EQ(run_command("chmod 640 " + (dir / "src").string()), 0);
    EXPECT_EQ(int(bcall(d.ptr(), "copy", S(dir / "src"), S(dir / "dst"))), OK);
    EXPECT_EQ(read_file(dir / "dst"), "copied bytes");
    EXPECT_NE(int(bcall(d.ptr(), "copy", S(dir / "none"), S(dir / "dst2"))), OK);

    ASSERT_EQ(int(bcall(d.ptr(), "open", S(dir.path()))), OK);
    const int64_t left = bcall(d.ptr(), "get_space_left");
    EXPECT_GT(left, 0);
    EXPECT_EQ(left % 1024, 0);
}
