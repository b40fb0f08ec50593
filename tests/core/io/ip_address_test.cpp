#include "core/io/ip_address.h"

#include <gtest/gtest.h>

#include "tests/core/report_catcher.h"
#include "tests/core/string_text.h"

namespace {

using orvik::test::ReportCatcher;
using orvik::test::u8;

TEST(IPAddress, ReadsAndWritesText) {
    struct Case {
        const char* text;
        const char* written;
        bool ipv4;
    } cases[] = {
        {"127.0.0.1", "127.0.0.1", true},
        {"0.0.0.0", "0.0.0.0", true},
        {"255.255.255.255", "255.255.255.255", true},
        {"010.1.1.1", "10.1.1.1", true},
        {"::1", "::1", false},
        {"::", "::", false},
        {"2001:db8::1", "2001:db8::1", false},
        {"2001:0DB8:0000:0000:0000:0000:0000:0001", "2001:db8::1", false},
        {"1:2:3:4:5:6:7:8", "1:2:3:4:5:6:7:8", false},
        // The longest zero run is written "::"; a single zero group is not.
        {"1:0:0:2:0:0:0:3", "1:0:0:2::3", false},
        {"1::2:3:4:5:6:7", "1:0:2:3:4:5:6:7", false},
        {"fe80::", "fe80::", false},
        {"::ffff:10.0.0.1", "10.0.0.1", true},
        {"64:ff9b::192.0.2.33", "64:ff9b::c000:221", false},
    };
    for (const Case& c : cases) {
        ReportCatcher reports;
        IP_Address a{String(c.text)};
        EXPECT_TRUE(a.is_valid()) << c.text;
        EXPECT_EQ(a.is_ipv4(), c.ipv4) << c.text;
        EXPECT_EQ(u8(a), c.written) << c.text;
        EXPECT_EQ(reports.count(), 0u) << c.text;
    }
}

TEST(IPAddress, RefusesMalformedText) {
    const char* bad[] = {
        "", "1.2.3", "1.2.3.4.5", "localhost", "1.2.3.256", "1.2.3.x", "1..3.4", "1.2.3.4 ", "-1.2.3.4",
        "1.2.3.0004", ":::", "1:::2", "1::2::3", "12345::", "1:2:3:4:5:6:7:8:9", "1:2:3:4:5:6:7", "g::1",
        "1:", ":1", "::1.2.3", "1.2.3.4::", "1:2:3:4:5:6:7:1.2.3.4", "1::2:3:4:5:6:7:8", "fe80::1%eth0",
    };
    for (const char* text : bad) {
        ReportCatcher reports;
        IP_Address a{String(text)};
        EXPECT_FALSE(a.is_valid()) << text;
        EXPECT_FALSE(a.is_wildcard()) << text;
        EXPECT_EQ(u8(a), "") << text;
        ASSERT_EQ(reports.count(), 1u) << text;
        EXPECT_EQ(reports.last().error, "Invalid IP address.");
        EXPECT_EQ(reports.last().function, "IP_Address");
        EXPECT_EQ(reports.last().file, "core/io/ip_address.cpp");
    }
}

TEST(IPAddress, WildcardAndNumbers) {
    IP_Address any{String("*")};
    EXPECT_TRUE(any.is_wildcard());
    EXPECT_FALSE(any.is_valid());
    EXPECT_EQ(u8(any), "*");

    // Only the low byte of each number counts.
    IP_Address loopback(0x17F, 0x100, 0, 1);
    EXPECT_TRUE(loopback.is_valid());
    EXPECT_TRUE(loopback.is_ipv4());
    EXPECT_EQ(u8(loopback), "127.0.0.1");
    EXPECT_TRUE(loopback == IP_Address(String("127.0.0.1")));

    IP_Address v6(0x20010db8, 0, 0, 1, true);
    EXPECT_EQ(u8(v6), "2001:db8::1");
    EXPECT_EQ(v6.get_ipv6()[0], 0x20);
    EXPECT_EQ(v6.get_ipv6()[15], 1);
    EXPECT_TRUE(v6 == IP_Address(String("2001:db8::1")));
    EXPECT_TRUE(v6 != loopback);

    // Invalid addresses equal nothing, themselves included.
    IP_Address none;
    EXPECT_FALSE(none == none);
    EXPECT_FALSE(any == any);
}

} // namespace
