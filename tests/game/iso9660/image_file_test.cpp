// Real images made by xorriso, checked against the offsets isoinfo lists,
// and Open's handling of paths that are not regular files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "game/iso9660/index.h"
#include "tests/support/temp_dir.h"

namespace {

using iso9660::Entry;
using iso9660::FileIndex;
using orvik::test::TempDir;

bool have_tool(const char* name) {
    return orvik::test::run_command(std::string("command -v ") + name + " >/dev/null 2>&1") == 0;
}

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The index as isoinfo lists the primary volume: lines such as
// "----------   0    0    0     5 Dec 17 2026 [     33 00]  README.TXT;1"
// under headings "Directory listing of /DIR/".
FileIndex isoinfo_index(const TempDir& tmp, const std::string& iso) {
    const auto listing = tmp / "listing.txt";
    EXPECT_EQ(orvik::test::run_command("isoinfo -l -i '" + iso + "' > '" + listing.string() + "'"), 0);
    std::istringstream in(orvik::test::read_file(listing));
    const std::string heading = "Directory listing of /";
    FileIndex idx;
    std::string dir, text;
    while (std::getline(in, text)) {
        if (text.rfind(heading, 0) == 0) {
            dir = lower(text.substr(heading.size()));
            continue;
        }
        const size_t open = text.find('['), close = text.find(']');
        if (open == std::string::npos || close == std::string::npos) continue;
        std::istringstream fields(text.substr(0, open)), bracket(text.substr(open + 1, close - open - 1));
        std::string mode, links, uid, gid;
        int64_t size = 0, extent = 0;
        unsigned flags = 0;
        fields >> mode >> links >> uid >> gid >> size;
        bracket >> extent >> std::hex >> flags;
        if (flags & 0x02) continue;
        std::string name = text.substr(close + 3);
        name = name.substr(0, name.find_first_of("; "));
        if (!name.empty() && name.back() == '.') name.pop_back();
        idx[dir + lower(name)] = Entry{extent * 2048, size};
    }
    return idx;
}

// Writes a small game-like tree and makes an image of it with `options`.
std::string make_image(const TempDir& tmp, const std::string& options, const std::string& tree) {
    const std::string iso = (tmp / "disc.iso").string();
    const int rc = orvik::test::run_command("xorriso -as mkisofs -quiet " + options + " -o '" + iso + "' '" +
                                            (tmp / tree).string() + "' >/dev/null 2>&1");
    EXPECT_EQ(rc, 0) << options;
    return iso;
}

void write_game_tree(const TempDir& tmp) {
    tmp.write("src/README.TXT", "hello");
    tmp.write("src/DATA", "no extension");
    tmp.write("src/DISC1/Movie.Dat", std::string(5000, 'm'));
    tmp.write("src/DISC1/EMPTY.BIN", "");
    tmp.write("src/DISC1/SUB/A.B", "ab");
    // Enough names that the directory spans several sectors.
    for (int i = 0; i < 150; ++i) tmp.write("src/MANY/F" + std::to_string(i) + ".DAT", std::to_string(i));
}

TEST(IsoImageFile, MatchesIsoinfoAcrossOptions) {
    if (!have_tool("xorriso") || !have_tool("isoinfo")) GTEST_SKIP() << "xorriso or isoinfo not installed";
    const char* options[] = {
        "-iso-level 1",
        "-iso-level 2",
        "-iso-level 3 -J",
        "-iso-level 3 -J -R",
        "-iso-level 2 -omit-version-number -omit-period",
    };
    for (const char* opt : options) {
        TempDir tmp;
        write_game_tree(tmp);
        const std::string iso = make_image(tmp, opt, "src");
        auto [idx, err] = iso9660::Open(iso);
        ASSERT_FALSE(err) << opt << ": " << err.message();
        EXPECT_EQ(idx, isoinfo_index(tmp, iso)) << opt;
        EXPECT_EQ(idx.size(), 155u) << opt;
        EXPECT_EQ(idx["readme.txt"].Size, 5) << opt;
        EXPECT_EQ(idx["data"].Size, 12) << opt;
        EXPECT_EQ(idx["disc1/movie.dat"].Size, 5000) << opt;
        EXPECT_EQ(idx["disc1/sub/a.b"].Size, 2) << opt;
        EXPECT_EQ(idx["many/f149.dat"].Size, 3) << opt;
        // The offsets point at the files' bytes.
        const std::string image = orvik::test::read_file(iso);
        EXPECT_EQ(image.substr(size_t(idx["readme.txt"].Offset), 5), "hello") << opt;
    }
}

TEST(IsoImageFile, DeepTrees) {
    if (!have_tool("xorriso")) GTEST_SKIP() << "xorriso not installed";
    // Depth 16 below the root is accepted; one more level is refused.
    for (int depth : {16, 17}) {
        TempDir tmp;
        std::string path = "src";
        std::string want;
        for (int i = 1; i <= depth; ++i) {
            path += "/D" + std::to_string(i);
            want += "d" + std::to_string(i) + "/";
        }
        tmp.write(path + "/LEAF", "x");
        const std::string iso = make_image(tmp, "-iso-level 3 -D", "src");
        auto [idx, err] = iso9660::Open(iso);
        if (depth == 16) {
            ASSERT_FALSE(err) << err.message();
            ASSERT_EQ(idx.size(), 1u);
            EXPECT_EQ(idx.begin()->first, want + "leaf");
            EXPECT_EQ(idx.begin()->second.Size, 1);
        } else {
            EXPECT_EQ(vk::error_text(err), "cyclic or excessively large ISO directory tree");
        }
    }
}

TEST(IsoImageFile, OpenRefusesWhatIsNotARegularFile) {
    TempDir tmp;
    const std::string fifo = (tmp / "pipe").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    auto open_error = [](const std::string& path) { return vk::error_text(iso9660::Open(path).err); };
    // A FIFO with no writer would block a plain open; it must fail at once.
    EXPECT_EQ(open_error(fifo), "ISO must be a regular file");
    EXPECT_EQ(open_error(tmp.path().string()), "ISO must be a regular file");
    EXPECT_EQ(open_error("/dev/zero"), "ISO must be a regular file");
    const std::string missing = (tmp / "missing.iso").string();
    EXPECT_EQ(open_error(missing), "open " + missing + ": no such file or directory");
    const std::string tiny = tmp.write("tiny.iso", "not an image").string();
    EXPECT_EQ(open_error(tiny), "truncated ISO volume descriptors");
}

} // namespace
