#include "core/ustring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/core/report_catcher.h"
#include "tests/core/string_text.h"
#include "tests/support/temp_dir.h"

namespace {

using orvik::test::s8;
using orvik::test::u8;

TEST(StringPath, Components) {
    struct Case {
        const char* in;
        const char* base_dir;
        const char* file;
        const char* basename;
        const char* extension;
    } cases[] = {
            {"res://a/b.png", "res://a", "b.png", "res://a/b", "png"},
            {"res://b.png", "res://", "b.png", "res://b", "png"},
            {"/a", "/", "a", "/a", ""},
            {"a", "", "a", "a", ""},
            {"C:/a/b", "C:/a", "b", "C:/a/b", ""},
            {"C:\\a\\b", "C:\\a", "b", "C:\\a\\b", ""},
            {"//server/share/f", "//server/share/", "f", "//server/share/f", ""},
            {"//server", "/", "server", "//server", ""},
            {"user://", "user://", "", "user://", ""},
            {"a/b.tar.gz", "a", "b.tar.gz", "a/b.tar", "gz"},
            {"dir.d/file", "dir.d", "file", "dir.d/file", ""},
            {".hidden", "", ".hidden", "", "hidden"},
            {"a.", "", "a.", "a", ""},
    };
    for (const Case& c : cases) {
        String p = s8(c.in);
        EXPECT_EQ(u8(p.get_base_dir()), c.base_dir) << c.in;
        EXPECT_EQ(u8(p.get_file()), c.file) << c.in;
        EXPECT_EQ(u8(p.get_basename()), c.basename) << c.in;
        EXPECT_EQ(u8(p.get_extension()), c.extension) << c.in;
    }

    EXPECT_EQ(u8(String().plus_file("f")), "f");
    EXPECT_EQ(u8(s8("res://").plus_file("f")), "res://f");
    EXPECT_EQ(u8(s8("a").plus_file("f")), "a/f");
    EXPECT_EQ(u8(s8("a/").plus_file("/f")), "a//f");
}

TEST(StringPath, Simplify) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
            {"res://a/./b/../c", "res://a/c"}, {"res://../a", "res://a"}, {"user://a//b/", "user://a/b"},
            {"/a/b/../../..", "/"},            {"a/..", ""},              {"../../a/b", "a/b"},
            {"C:/a/../b", "C:/b"},             {"C:\\a\\..\\b", "C:/b"},  {"C:\\a/../b", "C:\\b"},
            {"\\\\srv\\a\\..\\b", "\\\\srv/b"}, {"local://x/./y", "local://x/y"}, {"a////b", "a/b"},
    };
    for (const Case& c : cases) EXPECT_EQ(u8(s8(c.in).simplify_path()), c.out) << c.in;
}

TEST(StringPath, RelativePaths) {
    struct Case {
        const char* from;
        const char* to;
        const char* dir;
    } dirs[] = {
            {"res://a/b", "res://a/c/d", "../c/d/"}, {"res://a", "res://a", "./"},
            {"res://a/b/c", "res://a", "../../"},    {"/home/u/x", "/home/u/y/z", "../y/z/"},
            {"C:/a", "D:/a", "D:/a"},                {"res://a", "/a", "/a"},
            {"C:\\a\\b", "C:\\a\\c", "../c/"},
    };
    for (const Case& c : dirs) EXPECT_EQ(u8(s8(c.from).path_to(s8(c.to))), c.dir) << c.from << " -> " << c.to;

    Case files[] = {
            {"res://a/", "res://a/b/c.png", "b/c.png"},
            {"res://a/b", "res://c/d.png", "../../c/d.png"},
            {"/x/y", "/x/y/f", "./f"},
            {"C:/a", "D:/b/f.txt", "D:/b/f.txt"},
    };
    for (const Case& c : files) EXPECT_EQ(u8(s8(c.from).path_to_file(s8(c.to))), c.dir) << c.from << " -> " << c.to;
}

TEST(StringPath, Predicates) {
    for (const char* p : {"res://a", "/a", "C:\\a", "\\", "/"}) EXPECT_TRUE(s8(p).is_abs_path()) << p;
    for (const char* p : {"a/b", "", "a"}) {
        EXPECT_FALSE(s8(p).is_abs_path()) << p;
        EXPECT_TRUE(s8(p).is_rel_path()) << p;
    }
    EXPECT_TRUE(s8("res://a.tres").is_resource_file());
    EXPECT_FALSE(s8("res://a.tscn::1").is_resource_file());
    EXPECT_TRUE(s8("\\\\srv").is_network_share_path());
    EXPECT_FALSE(s8("/srv").is_network_share_path());

    EXPECT_EQ(u8(s8("a.b:c@d/e%f\"g").validate_node_name()), "abcdefg");
    EXPECT_EQ(u8(String::invalid_node_name_characters), ". : @ / \" %");

    EXPECT_TRUE(s8("a.txt").is_valid_filename());
    for (const char* bad : {" a.txt", "", "a:b", "a/b", "a?", "a*", "a|b", "a%", "<a>"})
        EXPECT_FALSE(s8(bad).is_valid_filename()) << bad;

    for (const char* ip : {"192.168.0.1", "+1.2.3.4", "::1", "::", "::ffff:1.2.3.4", "fe80::1:ffff"})
        EXPECT_TRUE(s8(ip).is_valid_ip_address()) << ip;
    orvik::test::ReportCatcher reports;
    for (const char* ip : {"256.1.1.1", "1.2.3", "1.2.3.", "1:2:10000", "::g", "", "a.b.c.d", "1::ffffffffffffffffff", "1.2.3.99999999999999"})
        EXPECT_FALSE(s8(ip).is_valid_ip_address()) << ip;
    EXPECT_EQ(reports.count(), 0u); // overlong groups from outside are refused quietly
}

struct Url {
    Error err;
    std::string scheme, host;
    int port;
    std::string path;
};

Url parse(const char* p_url) {
    Url u;
    String scheme, host, path;
    u.port = -1;
    u.err = s8(p_url).parse_url(scheme, host, u.port, path);
    u.scheme = u8(scheme);
    u.host = u8(host);
    u.path = u8(path);
    return u;
}

TEST(StringPath, ParseUrl) {
    Url u = parse("ABC://User:Pw@Host:8080/Path/X?q=1");
    EXPECT_EQ(u.err, OK);
    EXPECT_EQ(u.scheme, "abc://");
    EXPECT_EQ(u.host, "host");
    EXPECT_EQ(u.port, 8080);
    EXPECT_EQ(u.path, "/Path/X?q=1");

    u = parse("Host");
    EXPECT_EQ(u.err, OK);
    EXPECT_EQ(u.host, "host");
    EXPECT_EQ(u.port, 0);
    EXPECT_EQ(u.scheme + u.path, "");

    u = parse("abc://[::1]:443/a");
    EXPECT_EQ(u.err, OK);
    EXPECT_EQ(u.host, "::1");
    EXPECT_EQ(u.port, 443);
    EXPECT_EQ(u.path, "/a");

    for (const char* bad : {"abc://[::1", "a:b:c", "abc://host:0", "abc://host:65536", "abc://host:/x", "abc:///x",
                            "abc://:80/x", "abc://host:8a", "h:99999999999999999999"})
        EXPECT_EQ(parse(bad).err, ERR_INVALID_PARAMETER) << bad;
}

TEST(StringPath, ParseUrlAgreesWithPythonUrlsplit) {
    std::vector<std::string> urls = {"https://example.com/a/b?x=1#f", "http://user:pw@Host.Example:8080/p",
                                     "ftp://[2001:db8::1]:21/pub", "wss://h:1/", "http://h/%20x"};
    orvik::test::TempDir dir;
    std::string list;
    for (auto& u : urls) list += u + "\n";
    auto in = dir.write("urls.txt", list);
    auto script = dir.write("split.py", "import sys, urllib.parse\n"
                                        "for line in sys.stdin:\n"
                                        "    u = urllib.parse.urlsplit(line.strip())\n"
                                        "    path = u.path + ('?' + u.query if u.query else '') + "
                                        "('#' + u.fragment if u.fragment else '')\n"
                                        "    print(u.scheme + '://', u.hostname, u.port or 0, path)\n");
    auto out = dir / "out.txt";
    ASSERT_EQ(orvik::test::run_command("/usr/bin/python3 '" + script.string() + "' < '" + in.string() + "' > '" +
                                       out.string() + "'"),
              0);
    std::string expected = orvik::test::read_file(out);
    std::string got;
    for (auto& url : urls) {
        Url u = parse(url.c_str());
        EXPECT_EQ(u.err, OK) << url;
        got += u.scheme + " " + u.host + " " + std::to_string(u.port) + " " + u.path + "\n";
    }
    EXPECT_EQ(got, expected);
}

} // namespace
