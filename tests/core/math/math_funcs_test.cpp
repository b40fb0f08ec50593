#include "core/math/math_funcs.h"
#include "math_test_util.h"

#include <cmath>
#include <limits>

namespace {

using math_test::ReportCapture;

TEST(MathFuncs, ApproximateEquality) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float a, b;
        bool want;
    };
    const Case cases[] = {
        {1000.0f, 1000.009f, true}, // tolerance scales to 0.01
        {0.0f, 0.000009f, true},    // the floor
        {0.0f, 0.00001f, false},    // strictly less than the floor
        {1.0f, 1.00002f, false},
        {100000.0f, 100001.0f, false}, // tolerance from the first operand only
        {100001.0f, 100000.0f, true},
        {inf, inf, true},
        {std::nanf(""), std::nanf(""), false},
    };
    for (const Case& c : cases) EXPECT_EQ(Math::is_equal_approx(c.a, c.b), c.want) << c.a << " " << c.b;
    EXPECT_TRUE(Math::is_equal_approx(1.0f, 1.0009f, UNIT_TOLERANCE));
    EXPECT_FALSE(Math::is_equal_approx(1.0f, 1.0011f, UNIT_TOLERANCE));
    EXPECT_TRUE(Math::is_zero_approx(0.000009f));
    EXPECT_FALSE(Math::is_zero_approx(-0.00001f));
}

TEST(MathFuncs, StepDecimals) {
    struct Case {
        double step;
        int want;
    };
    const Case cases[] = {
        {0.1, 1}, {0.05, 2}, {0.0001, 4}, {123.0, 0}, {-0.25, 1}, {3e9, 0},   {1.0, 0},
        {0.0, 0}, {0.5, 1},  {2.5, 1},    {0.01, 2},  {0.001, 3}, {1e-12, 0}, {std::nan(""), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Math::step_decimals(c.step), c.want) << c.step;
    EXPECT_EQ(Math::range_step_decimals(0.0), 16);
    EXPECT_EQ(Math::range_step_decimals(-1.0), 16);
    EXPECT_EQ(Math::range_step_decimals(1e-13), 0);
    EXPECT_EQ(Math::range_step_decimals(0.25), 1); // the size of the fraction, not its digits
}

TEST(MathFuncs, Ease) {
    struct Case {
        double x, curve, want;
    };
    const Case cases[] = {
        {0.25, 2.0, 0.0625}, {0.25, 0.5, 0.4375},      {0.25, -2.0, 0.125}, {0.75, -2.0, 0.875},
        {0.5, 0.0, 0.0},     {-3.0, 2.0, 0.0},         {7.0, 2.0, 1.0},     {0.3, 1.0, 0.3},
        {0.3, -1.0, 0.3},    {0.5, std::nan(""), 0.0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(Math::ease(c.x, c.curve), c.want) << c.x << " " << c.curve;
}

TEST(MathFuncs, Stepify) {
    struct Case {
        double value, step, want;
    };
    const Case cases[] = {
        {7.3, 0.0, 7.3}, {7.3, 2.0, 8.0},  {-7.3, 2.0, -8.0},
        {0.5, 1.0, 1.0}, {-0.5, 1.0, 0.0}, {-1.5, 1.0, -1.0},
    };
    for (const Case& c : cases) EXPECT_EQ(Math::stepify(c.value, c.step), c.want) << c.value << " " << c.step;
    EXPECT_TRUE(std::isnan(Math::stepify(3.0, std::nan(""))));
}

TEST(MathFuncs, DectimeWarnsOncePerProcess) {
    ReportCapture capture;
    EXPECT_EQ(Math::dectime(5.0, 2.0, 1.0), 3.0);
    EXPECT_EQ(Math::dectime(-5.0, 2.0, 1.0), -3.0);
    EXPECT_EQ(Math::dectime(1.0, 3.0, 1.0), 0.0);
    double neg = Math::dectime(-1.0, 3.0, 1.0);
    EXPECT_EQ(neg, 0.0);
    EXPECT_TRUE(std::signbit(neg));
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].function, "dectime");
    EXPECT_EQ(capture.reports[0].error, "This method has been deprecated and will be removed in the future.");
    EXPECT_EQ(capture.reports[0].message,
              "The `dectime()` function has been deprecated and will be removed in "
              "Orvik 4.0. Use `move_toward()` instead.");
    EXPECT_EQ(capture.reports[0].type, ERR_HANDLER_WARNING);
}

TEST(MathFuncs, LargerPrime) {
    struct Case {
        uint32_t n, want;
    };
    const Case cases[] = {{0, 5}, {4, 5}, {5, 13}, {96, 97}, {97, 193}, {1610612740u, 1610612741u}};
    for (const Case& c : cases) EXPECT_EQ(Math::larger_prime(c.n), c.want) << c.n;

    ReportCapture capture;
    EXPECT_EQ(Math::larger_prime(1610612741u), 0u);
    EXPECT_EQ(Math::larger_prime(UINT32_MAX), 0u);
    ASSERT_EQ(capture.reports.size(), 2u);
    EXPECT_EQ(capture.reports[0].function, "larger_prime");
    EXPECT_EQ(capture.reports[0].error, "Condition \"primes[idx] == 0\" is true. Returned: 0");
}

TEST(MathFuncs, PositiveModulo) {
    struct Case {
        float x, m, want;
    };
    const Case cases[] = {{-1.0f, 3.0f, 2.0f}, {4.0f, -3.0f, -2.0f}, {-3.0f, 3.0f, 0.0f}, {5.5f, 2.0f, 1.5f}};
    for (const Case& c : cases) {
        float r = Math::fposmod(c.x, c.m);
        EXPECT_EQ(r, c.want) << c.x << " " << c.m;
        if (c.want == 0) {
            EXPECT_FALSE(std::signbit(r)) << "negative zero";
        }
    }
}

} // namespace
