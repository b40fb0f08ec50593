// Conversions to the layout enumerations and network addresses, the value
// in the text syntax, and calls on values that have no methods.

#include <gtest/gtest.h>

#include "core/io/ip_address.h"
#include "core/object.h"
#include "core/variant.h"
#include "tests/core/report_catcher.h"
#include "tests/core/string_text.h"
#include "tests/core/variant_builders.h"
#include "tests/core/variant_setup.h"

namespace {

using orvik::test::pool;

using orvik::test::ReportCatcher;
using orvik::test::u8;
typedef Variant V;

class VariantConvertTest : public orvik::test::VariantTestBase {};

TEST_F(VariantConvertTest, LayoutEnumerationsReadAsInt32) {
    struct Case {
        Variant value;
        int expected;
    } cases[] = {
        {true, 1}, {int64_t(0x100000001), 1}, {-2.7, -2}, {"3.9", 3}, {Vector2(1, 1), 0}, {Variant(), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(int(Orientation(c.value)), c.expected) << u8(c.value);
        EXPECT_EQ(int(Margin(c.value)), c.expected) << u8(c.value);
    }
    EXPECT_EQ(Margin(Variant(int(MARGIN_BOTTOM))), MARGIN_BOTTOM);
    EXPECT_EQ(Orientation(Variant(int(VERTICAL))), VERTICAL);
}

TEST_F(VariantConvertTest, AddressesTravelAsText) {
    Variant v = IP_Address(String("2001:db8::1"));
    EXPECT_EQ(v.get_type(), V::STRING);
    EXPECT_EQ(u8(v), "2001:db8::1");
    EXPECT_TRUE(IP_Address(v) == IP_Address(String("2001:db8::1")));

    // Four numbers in any of the numeric pool kinds are the IPv4 bytes.
    const Variant quads[] = {pool<int>({127, 0, 0, 1}), pool<uint8_t>({127, 0, 0, 1}),
                             pool<float>({127.5f, 0, 0, 1})};
    for (const Variant& q : quads) {
        IP_Address a = q;
        EXPECT_TRUE(a.is_valid()) << u8(q);
        EXPECT_EQ(u8(a), "127.0.0.1") << u8(q);
    }

    // Other pool kinds and other lengths are read through their text.
    ReportCatcher reports;
    IP_Address from_strings = Variant(pool<String>({"127", "0", "0", "1"}));
    EXPECT_FALSE(from_strings.is_valid());
    IP_Address three = Variant(pool<int>({1, 2, 3}));
    EXPECT_FALSE(three.is_valid());
    EXPECT_EQ(reports.count(), 2u);
    EXPECT_TRUE(reports.has_error("Invalid IP address."));

    IP_Address wildcard = Variant("*");
    EXPECT_TRUE(wildcard.is_wildcard());
}

TEST_F(VariantConvertTest, ConstructString) {
    Array list;
    list.push_back(1);
    list.push_back("x");
    EXPECT_EQ(u8(Variant(list).get_construct_string()), "[ 1, \"x\" ]");
    EXPECT_EQ(u8(Variant(Vector2(0.5f, 2)).get_construct_string()), "Vector2( 0.5, 2 )");
    EXPECT_EQ(u8(Variant().get_construct_string()), "null");
}

TEST_F(VariantConvertTest, CallsOfMethodsAValueLacks) {
    const Variant values[] = {Variant(), Variant(1), Variant("text"), Variant(Array()),
                              Variant(static_cast<Object*>(nullptr))};
    const V::CallError::Error expected[] = {
        V::CallError::CALL_ERROR_INVALID_METHOD, V::CallError::CALL_ERROR_INVALID_METHOD,
        V::CallError::CALL_ERROR_INVALID_METHOD, V::CallError::CALL_ERROR_INVALID_METHOD,
        V::CallError::CALL_ERROR_INSTANCE_IS_NULL};
    for (size_t i = 0; i < std::size(values); i++) {
        Variant v = values[i];
        V::CallError err;
        err.error = V::CallError::CALL_OK;
        Variant arg = 2;
        const Variant* args[1] = {&arg};
        Variant ret = v.call("no_such_method", args, 1, err);
        EXPECT_EQ(err.error, expected[i]) << u8(v);
        EXPECT_EQ(ret.get_type(), V::NIL);
    }

    ReportCatcher reports;
    Variant text = "text";
    EXPECT_EQ(text.call("no_such_method").get_type(), V::NIL);
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last().error, "Invalid method 'no_such_method' for type 'String'.");
    EXPECT_EQ(reports.last().function, "call");
    EXPECT_EQ(reports.last().file, "core/variant.cpp");
}

} // namespace
