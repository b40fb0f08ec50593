#include <gtest/gtest.h>

#include <cmath>

#include "core/object.h"
#include "core/variant.h"
#include "tests/core/report_catcher.h"
#include "tests/core/variant_setup.h"

namespace {

using orvik::test::ReportCatcher;

class VariantHashTest : public orvik::test::VariantTestBase {};

TEST_F(VariantHashTest, KnownHashes) {
    PoolByteArray bytes;
    for (uint8_t b : {1, 2, 3}) bytes.push_back(b);
    struct Case {
        Variant value;
        uint32_t hash;
    } cases[] = {
        {Variant(), 0},
        {Variant(0.0), 720197712},
        {Variant(-0.0), 720197712},
        {Variant(std::nan("")), 891729828},
        {Variant(-std::nan("")), 891729828},
        {Variant(1.0), 3895462170},
        {Variant(Vector2()), 3011708155},
        {Variant(Vector2(1, 2)), 239150682},
        {Variant(bytes), 193378155},
        {Variant(PoolByteArray()), 177573},
        {Variant(PoolRealArray()), 720197712},
        {Variant(PoolStringArray()), 5831},
        {Variant(RID()), 177573},
        {Variant(static_cast<Object*>(nullptr)), 177573},
        {Variant(int64_t(0x1'0000'0005)), 5},
        {Variant(true), 1},
    };
    for (const Case& c : cases) EXPECT_EQ(c.value.hash(), c.hash) << String(c.value).utf8().get_data();
}

TEST_F(VariantHashTest, KeyEqualityAndOperators) {
    const Variant nan = std::nan("");
    EXPECT_TRUE(nan.hash_compare(nan));
    EXPECT_FALSE(nan == nan);
    EXPECT_TRUE(Variant(0.0).hash_compare(-0.0));
    EXPECT_FALSE(Variant(1).hash_compare(1.0));
    EXPECT_FALSE(Variant(1) == Variant(1.0));
    EXPECT_TRUE(Variant(Vector3(0, std::nanf(""), 1)).hash_compare(Vector3(-0.0f, std::nanf(""), 1)));

    const Variant null_object = static_cast<Object*>(nullptr);
    EXPECT_FALSE(null_object == Variant());
    EXPECT_TRUE(null_object != Variant());
    bool valid;
    Variant res;
    Variant::evaluate(Variant::OP_EQUAL, null_object, Variant(), res, valid);
    EXPECT_TRUE(valid && bool(res));

    EXPECT_TRUE(Variant(100) < Variant("a"));
    EXPECT_FALSE(Variant("a") < Variant(100));
    EXPECT_FALSE(Variant(Color(1, 0, 0)) < Variant(Color(0, 1, 0)));
    EXPECT_FALSE(Variant(Color(0, 1, 0)) < Variant(Color(1, 0, 0)));
}

TEST_F(VariantHashTest, DeepEqual) {
    Array a;
    a.push_back(1);
    Array b;
    b.push_back(1);
    EXPECT_TRUE(Variant(a).deep_equal(b));
    EXPECT_TRUE(Variant(a) == Variant(b));
    PoolIntArray pool;
    pool.push_back(1);
    EXPECT_FALSE(Variant(a).deep_equal(pool));

    ReportCatcher reports;
    EXPECT_TRUE(Variant(1).deep_equal(2, 101));
    EXPECT_TRUE(reports.has_message_containing("Max recursion reached"));
    EXPECT_FALSE(Variant(1).deep_equal(2, 100));
}

} // namespace
