#include "core/math/math_funcs.h"
#include "core/math/random_pcg.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

TEST(RandomPCG, MatchesPublishedPcg32Outputs) {
    // The reference demo of the minimal PCG32: seed 42, sequence 54.
    pcg32_random_t rng;
    pcg32_srandom_r(&rng, 42u, 54u);
    const uint32_t want[] = {0xa15c02b7u, 0x7b47f409u, 0xba1d3330u, 0x83d2f293u, 0xbfa4784bu, 0xcbed606eu};
    for (uint32_t w : want) EXPECT_EQ(pcg32_random_r(&rng), w);
}

TEST(RandomPCG, SeedingIsReproducible) {
    RandomPCG a, b;
    for (int i = 0; i < 8; i++) EXPECT_EQ(a.rand(), b.rand());

    Math::seed(RANDOM_DEFAULT_SEED);
    RandomPCG fresh;
    EXPECT_EQ(Math::rand(), fresh.rand());

    RandomPCG g;
    g.seed(7);
    uint32_t first[4];
    for (uint32_t& v : first) v = g.rand();
    g.seed(7);
    for (uint32_t v : first) EXPECT_EQ(g.rand(), v);

    // Saving and restoring the state does not disturb the sequence.
    RandomPCG h(99), h2(99);
    h.rand();
    h2.rand();
    h.set_state(h.get_state());
    for (int i = 0; i < 4; i++) EXPECT_EQ(h.rand(), h2.rand());
}

TEST(RandomPCG, SeedFieldHoldsThePreDrawState) {
    RandomPCG g;
    g.seed(42);
    EXPECT_EQ(g.get_seed(), 42u);
    uint64_t before = g.get_state();
    g.rand();
    EXPECT_EQ(g.get_seed(), before);
    // Writing the state leaves the seed field alone.
    g.set_state(12345);
    EXPECT_EQ(g.get_seed(), before);
    EXPECT_EQ(g.get_state(), 12345u);
}

TEST(RandomPCG, FloatDrawsReadTheBitsInOrder) {
    // The first draw sets the exponent by its leading zeros, the next ones
    // the significand; a twin generator supplies the raw draws.
    for (uint64_t seed : {1u, 99u, 123456u}) {
        RandomPCG g(seed), raw(seed);
        uint32_t a = raw.rand(), b = raw.rand();
        float want_f = std::ldexp(float(b | 0x80000001u), -32 - __builtin_clz(a));
        EXPECT_EQ(g.randf(), want_f);

        a = raw.rand();
        uint64_t hi = raw.rand(), lo = raw.rand();
        double want_d = std::ldexp(double((hi << 32) | lo | 0x8000000000000001ull), -64 - __builtin_clz(a));
        EXPECT_EQ(g.rand_double(), want_d);

        // Box-Muller: the first uniform feeds the cosine, the second the log.
        RandomPCG u(g);
        float u1 = u.randf(), u2 = u.randf();
        double r = std::sqrt(-2.0 * double(std::log(u2)));
        float want_n = float(((r * std::cos(Math_TAU * double(u1))) * 2.0) + 3.0);
        EXPECT_EQ(g.randfn(3.0f, 2.0f), want_n);
    }
}

TEST(RandomPCG, ZeroDrawEndsFloatDrawsEarly) {
    // The state 0 produces the output 0: randf then stops after one draw.
    RandomPCG g;
    g.set_state(0);
    EXPECT_EQ(g.randf(), 0.0f);
    RandomPCG probe;
    probe.set_state(0);
    probe.rand();
    EXPECT_EQ(g.get_state(), probe.get_state());

    g.set_state(0);
    EXPECT_EQ(g.rand_double(), 0.0);
    EXPECT_EQ(g.get_state(), probe.get_state());
}

TEST(RandomPCG, UniformDrawsStayInRange) {
    RandomPCG g(2024);
    double sum = 0;
    const int n = 20000;
    for (int i = 0; i < n; i++) {
        float f = g.randf();
        double d = g.rand_double();
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 1.0f);
        ASSERT_GE(d, 0.0);
        ASSERT_LE(d, 1.0);
        sum += d;
    }
    EXPECT_NEAR(sum / n, 0.5, 0.01);
    EXPECT_EQ(g.random(2.0f, 2.0f), 2.0f);
    for (int i = 0; i < 100; i++) {
        float r = g.random(3.0f, 1.0f);
        EXPECT_GE(r, 1.0f);
        EXPECT_LE(r, 3.0f);
    }
}

TEST(RandomPCG, NormalDistribution) {
    RandomPCG g(5);
    EXPECT_EQ(g.randfn(4.5f, 0.0f), 4.5f);
    double sum = 0, sum_sq = 0;
    const int n = 20000;
    for (int i = 0; i < n; i++) {
        double v = g.randfn(0.0f, 1.0f);
        sum += v;
        sum_sq += v * v;
    }
    double mean = sum / n;
    EXPECT_NEAR(mean, 0.0, 0.03);
    EXPECT_NEAR(std::sqrt(sum_sq / n - mean * mean), 1.0, 0.03);
}

TEST(RandomPCG, IntegerRange) {
    RandomPCG g(11);
    uint64_t state = g.get_state();
    EXPECT_EQ(g.random(5, 5), 5);
    EXPECT_NE(g.get_state(), state); // one draw consumed

    // Swapped bounds give the same value for the same draw.
    for (int i = 0; i < 50; i++) {
        RandomPCG a(1000 + i), b(1000 + i);
        int32_t v = a.random(10, 1);
        EXPECT_EQ(v, b.random(1, 10));
        EXPECT_GE(v, 1);
        EXPECT_LE(v, 10);
    }
    RandomPCG c(3);
    for (int i = 0; i < 200; i++) {
        int32_t v = c.random(-3, 3);
        EXPECT_GE(v, -3);
        EXPECT_LE(v, 3);
    }
}

TEST(RandomPCG, FullIntegerSpanDoesNotDivideByZero) {
    // The inclusive span of all 2^32 values wraps to 0: the raw draw is
    // returned as a signed value instead of a division by zero.
    for (int i = 0; i < 4; i++) {
        RandomPCG a(77 + i), b(77 + i);
        EXPECT_EQ(a.random(INT32_MIN, INT32_MAX), int32_t(b.rand()));
        RandomPCG c(77 + i), d(77 + i);
        EXPECT_EQ(c.random(INT32_MAX, INT32_MIN), int32_t(d.rand()));
    }
    // One short of the full span still uses the modulo.
    RandomPCG e(9);
    for (int i = 0; i < 50; i++) EXPECT_GE(e.random(INT32_MIN + 1, INT32_MAX), INT32_MIN + 1);
}

TEST(RandomPCG, RandFromSeedWalksADeterministicChain) {
    uint64_t s1 = 1234, s2 = 1234;
    uint32_t r1 = Math::rand_from_seed(&s1);
    EXPECT_EQ(r1, Math::rand_from_seed(&s2));
    EXPECT_EQ(s1, s2);
    const uint64_t inc = 2 * RANDOM_DEFAULT_STREAM + 1;
    EXPECT_EQ(s1, (1234u + inc) * PCG32_MULTIPLIER + inc);
    EXPECT_NE(Math::rand_from_seed(&s1), r1);
}

TEST(RandomPCG, RandomizeReseedsWithTheStoredStream) {
    RandomPCG g(1, 3);
    g.randomize();
    // The new state follows from the new seed and the original stream.
    RandomPCG expect(g.get_seed(), 3);
    EXPECT_EQ(g.get_state(), expect.get_state());
    EXPECT_EQ(g.rand(), expect.rand());
}

} // namespace
