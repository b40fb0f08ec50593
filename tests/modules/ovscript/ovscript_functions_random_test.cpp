// The random built-ins against a PCG32 written in Python from the published
// algorithm, draws from several threads, and range().

#include <algorithm>
#include <sstream>
#include <thread>

#include "core/array.h"
#include "tests/modules/ovscript/ovscript_functions_test_support.h"

namespace orvik::test::ovscript {
namespace {

using F = OVScriptFunctions;

class OVScriptFunctionsRandomTest : public OVScriptTest {};

std::vector<std::string> words_of(const std::string& p_line) {
    std::istringstream in(p_line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

TEST_F(OVScriptFunctionsRandomTest, SeededDrawsFollowPcg32) {
    const int64_t seed = 12345;
    const std::string reference = run_python("ovscript_functions_reference.py", "pcg 12345 6");
    std::istringstream lines(reference);
    std::string draws_line, pairs_line;
    std::getline(lines, draws_line);
    std::getline(lines, pairs_line);
    const std::vector<std::string> draws = words_of(draws_line);
    ASSERT_EQ(draws.size(), 6u) << reference;

    EXPECT_EQ(describe_call(F::MATH_SEED, {seed}), "null => ok");
    EXPECT_EQ(describe_call(F::MATH_RAND, {}), "int:" + draws[0] + " => ok");
    EXPECT_EQ(describe_call(F::MATH_RAND, {}), "int:" + draws[1] + " => ok");
    // randf is the next draw times 2^-32, in 32-bit floats.
    const float expected_f = float(std::stoull(draws[2])) * 2.3283064365386963e-10f;
    const Variant f = call_builtin(F::MATH_RANDF, {}).result;
    EXPECT_EQ(f.get_type(), Variant::REAL);
    EXPECT_EQ(double(f), double(expected_f));
    // A seed given as a float or a String converts as any int argument.
    call_builtin(F::MATH_SEED, {"12345"});
    EXPECT_EQ(describe_call(F::MATH_RAND, {}), "int:" + draws[0] + " => ok");

    // rand_seed steps a private copy: the same seed gives the same pair, and
    // feeding the new seed back continues that sequence.
    call_builtin(F::MATH_SEED, {seed});
    const std::vector<std::string> pairs = words_of(pairs_line);
    ASSERT_EQ(pairs.size(), 3u);
    Variant next_seed = seed;
    for (const std::string& pair : pairs) {
        const Array got = call_builtin(F::MATH_RANDSEED, {next_seed}).result;
        ASSERT_EQ(got.size(), 2);
        EXPECT_EQ(to_std(String(got[0])) + "," + to_std(String(got[1])), pair);
        next_seed = got[1];
    }
    EXPECT_EQ(describe_call(F::MATH_RAND, {}), "int:" + draws[0] + " => ok"); // the shared generator is untouched

    for (int i = 0; i < 100; i++) {
        const double r = call_builtin(F::MATH_RANDOM, {-2.0, 3.0}).result;
        EXPECT_TRUE(r >= -2.0 && r <= 3.0) << r;
    }
    EXPECT_EQ(describe_call(F::MATH_RANDOMIZE, {}), "null => ok");
}

// With the generator locked, threads drawing at once consume exactly the
// seeded sequence between them: no value twice, none skipped.
TEST_F(OVScriptFunctionsRandomTest, ThreadsShareOneUntornSequence) {
    constexpr int THREADS = 4;
    constexpr int DRAWS = 2000;
    call_builtin(F::MATH_SEED, {777});
    std::vector<int64_t> expected;
    for (int i = 0; i < THREADS * DRAWS; i++) expected.push_back(int64_t(call_builtin(F::MATH_RAND, {}).result));

    call_builtin(F::MATH_SEED, {777});
    std::vector<std::vector<int64_t>> drawn(THREADS);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; t++) {
        threads.emplace_back([&drawn, t] {
            for (int i = 0; i < DRAWS; i++) {
                Variant out;
                Variant::CallError error;
                OVScriptFunctions::call(F::MATH_RAND, nullptr, 0, out, error);
                drawn[t].push_back(int64_t(out));
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    std::vector<int64_t> all;
    for (const auto& list : drawn) all.insert(all.end(), list.begin(), list.end());
    std::sort(all.begin(), all.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(all, expected);
}

TEST_F(OVScriptFunctionsRandomTest, Range) {
    const struct {
        std::initializer_list<Variant> args;
        const char* outcome;
    } rows[] = {
        {{3}, "Array:[0, 1, 2] => ok"},
        {{0}, "Array:[] => ok"},
        {{-4}, "Array:[] => ok"},
        {{2.9}, "Array:[0, 1] => ok"},
        {{2, 5}, "Array:[2, 3, 4] => ok"},
        {{5, 2}, "Array:[] => ok"},
        {{10, 0, -3}, "Array:[10, 7, 4, 1] => ok"},
        {{0, 10, 3}, "Array:[0, 3, 6, 9] => ok"},
        {{0, 10, -1}, "Array:[] => ok"},
        {{5, 5, 1}, "Array:[] => ok"},
        {{-3, -1, 1}, "Array:[-3, -2] => ok"},
        {{1, 2, 0}, "String:\"Step argument is zero!\" => invalid method"},
        {{}, "null => too few 1"},
        {{1, 2, 3, 4}, "null => too many 3"},
        // Bounds whose difference leaves 32 bits: counted on 64 bits, no trap.
        {{INT32_MAX - 1, INT32_MIN, INT32_MIN}, "Array:[2147483646, -2] => ok"},
        {{INT32_MIN, INT32_MAX, INT32_MAX}, "Array:[-2147483648, -1, 2147483646] => ok"},
    };
    for (const auto& row : rows) EXPECT_EQ(describe_call(F::GEN_RANGE, row.args), row.outcome);
    // A count the array cannot hold fails as invalid method with a Nil result.
    EXPECT_EQ(describe_call(F::GEN_RANGE, {INT32_MIN, INT32_MAX}), "null => invalid method");
}

} // namespace
} // namespace orvik::test::ovscript
