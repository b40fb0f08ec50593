#include <gtest/gtest.h>

#include <cstring>

#include "core/ustring.h"
#include "core/vector.h"
#include "tests/core/variant_setup.h"

Vector<String> x11_parse_drop_list(const unsigned char* p_data, unsigned long p_length);

using namespace orvik::test;

TEST(X11DropList, FileUrisBecomeDecodedPathsInOrder) {
    ensure_variant_setup();
    struct Case {
        const char* list;
        std::vector<std::string> paths;
    };
    const Case cases[] = {
        {"file:///tmp/a%20b.txt\r\nfile:///tmp/c.txt\r\n", {"/tmp/a b.txt", "/tmp/c.txt"}},
        {"file:///home/%C3%A5se/%E2%82%AC.png\n", {"/home/\xC3\xA5se/\xE2\x82\xAC.png"}},
        // Malformed escapes stay as written; empty lines are dropped.
        {"\n\nfile:///x%2/y%zz\r\n\n", {"/x%2/y%zz"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        Vector<String> got =
            x11_parse_drop_list(reinterpret_cast<const unsigned char*>(c.list), std::strlen(c.list));
        ASSERT_EQ(size_t(got.size()), c.paths.size()) << c.list;
        for (size_t i = 0; i < c.paths.size(); ++i)
            EXPECT_EQ(std::string(got[int(i)].utf8().get_data()), c.paths[i]) << c.list;
    }
}
