#include "core/math/random_number_generator.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/class_db.h"
#include "tests/core/variant_setup.h"

namespace {

class RngTest : public orvik::test::VariantTestBase {
protected:
    Ref<RandomNumberGenerator> rng;
    void SetUp() override {
        VariantTestBase::SetUp();
        rng.instance();
    }
    Variant call(const char* p_method, const Variant& p_a = Variant(), const Variant& p_b = Variant(),
                 int p_argc = 0) {
        const Variant* args[] = {&p_a, &p_b};
        Variant::CallError err;
        Variant result = rng->call(p_method, args, p_argc, err);
        EXPECT_EQ(err.error, Variant::CallError::CALL_OK) << p_method;
        return result;
    }
};

} // namespace

TEST_F(RngTest, StartsTheDefaultSequence) {
    RandomPCG reference;
    Ref<RandomNumberGenerator> other;
    other.instance();
    for (int i = 0; i < 16; i++) {
        uint32_t expected = reference.rand();
        EXPECT_EQ(rng->randi(), expected) << i;
        EXPECT_EQ(other->randi(), expected) << i;
    }
}

TEST_F(RngTest, SeedAndStateReproduceTheSequence) {
    rng->set_seed(42);
    EXPECT_EQ(rng->get_seed(), 42u);
    uint64_t before = rng->get_state();
    uint32_t first[4];
    for (uint32_t& v : first) v = rng->randi();
    // The seed field now holds the state before the last draw.
    EXPECT_NE(rng->get_seed(), 42u);
    rng->set_seed(42);
    EXPECT_EQ(rng->get_state(), before);
    for (uint32_t v : first) EXPECT_EQ(rng->randi(), v);

    rng->set_seed(7);
    rng->randi();
    uint64_t state = rng->get_state();
    uint32_t next = rng->randi();
    rng->set_state(state);
    EXPECT_EQ(rng->randi(), next);
    // Writing the state leaves the seed field as it was.
    rng->set_seed(7);
    rng->set_state(12345);
    EXPECT_EQ(rng->get_seed(), 7u);
}

TEST_F(RngTest, IntegerRangesIncludeBothBoundsInEitherOrder) {
    for (int i = 0; i < 200; i++) {
        uint64_t state = rng->get_state();
        int forward = rng->randi_range(1, 10);
        EXPECT_GE(forward, 1);
        EXPECT_LE(forward, 10);
        rng->set_state(state);
        EXPECT_EQ(rng->randi_range(10, 1), forward);
        rng->set_state(state);
        EXPECT_EQ(rng->randi_range(5, 5), 5);
        rng->set_state(state);
        rng->randi();
        uint64_t after_one_draw = rng->get_state();
        rng->set_state(state);
        rng->randi_range(5, 5);
        EXPECT_EQ(rng->get_state(), after_one_draw);
    }
    EXPECT_GE(rng->randi_range(INT32_MIN, INT32_MAX), INT32_MIN);
}

TEST_F(RngTest, RealRanges) {
    EXPECT_EQ(rng->randf_range(2.0f, 2.0f), 2.0f);
    for (int i = 0; i < 200; i++) {
        float f = rng->randf();
        EXPECT_GE(f, 0.0f);
        EXPECT_LE(f, 1.0f);
        float r = rng->randf_range(3.0f, 1.0f);
        EXPECT_GE(r, 1.0f);
        EXPECT_LE(r, 3.0f);
        EXPECT_EQ(rng->randfn(4.5f, 0.0f), 4.5f);
    }
}

TEST_F(RngTest, NormalDrawsHaveTheAskedMeanAndDeviation) {
    constexpr int SAMPLES = 20000;
    double sum = 0, sum_sq = 0;
    for (int i = 0; i < SAMPLES; i++) {
        double v = rng->randfn();
        sum += v;
        sum_sq += v * v;
    }
    double mean = sum / SAMPLES;
    double deviation = std::sqrt(sum_sq / SAMPLES - mean * mean);
    EXPECT_NEAR(mean, 0.0, 0.05);
    EXPECT_NEAR(deviation, 1.0, 0.05);
}

TEST_F(RngTest, ScriptInterface) {
    EXPECT_EQ(rng->get_class(), "RandomNumberGenerator");
    EXPECT_TRUE(rng->is_class("Reference"));

    rng->set("seed", 42);
    EXPECT_EQ(uint64_t(rng->get("seed")), 42u);
    Variant first = call("randi");
    EXPECT_EQ(first.get_type(), Variant::INT);
    rng->set_seed(42);
    EXPECT_EQ(int64_t(first), int64_t(rng->randi()));

    uint64_t state = rng->get_state();
    EXPECT_EQ(uint64_t(rng->get("state")), state);
    rng->set("state", Variant(uint64_t(12345)));
    EXPECT_EQ(rng->get_state(), 12345u);

    EXPECT_EQ(int(call("randi_range", 5, 5, 2)), 5);
    EXPECT_EQ(float(call("randf_range", 2.0, 2.0, 2)), 2.0f);
    // randfn defaults to mean 0 and deviation 1; a deviation of 0 gives the mean.
    EXPECT_EQ(call("randfn").get_type(), Variant::REAL);
    EXPECT_EQ(float(call("randfn", 3.0, 0.0, 2)), 3.0f);
    call("randomize");

    MethodBind* randfn = ClassDB::get_method("RandomNumberGenerator", "randfn");
    ASSERT_NE(randfn, nullptr);
    EXPECT_EQ(randfn->get_default_argument_count(), 2);
    EXPECT_EQ(randfn->get_argument_type(-1), Variant::REAL);
    EXPECT_EQ(ClassDB::get_property_setter("RandomNumberGenerator", "seed"), StringName("set_seed"));
    EXPECT_EQ(ClassDB::get_property_getter("RandomNumberGenerator", "state"), StringName("get_state"));
    EXPECT_EQ(ClassDB::class_get_default_property_value("RandomNumberGenerator", "seed"), Variant(0));
    EXPECT_EQ(ClassDB::class_get_default_property_value("RandomNumberGenerator", "state"), Variant(0));
}
