#include "core/sort_array.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "tests/core/report_catcher.h"

using orvik::test::ReportCatcher;

namespace {

// Sorts a copy with SortArray and with std::sort and compares the results.
void expect_sorts_like_std(std::vector<int> p_data) {
    std::vector<int> expected = p_data;
    std::sort(expected.begin(), expected.end());
    SortArray<int> sorter;
    sorter.sort(p_data.data(), int(p_data.size()));
    EXPECT_EQ(p_data, expected);
}

TEST(SortArray, SortsLikeStdSortOnVariedInputs) {
    std::mt19937 rng(12345);
    const int sizes[] = {0, 1, 2, 5, 16, 17, 18, 100, 1000, 10000};
    for (int n : sizes) {
        std::vector<int> random(n), few_keys(n), ascending(n), descending(n), organ(n);
        for (int i = 0; i < n; i++) {
            random[i] = int(rng());
            few_keys[i] = int(rng() % 3);
            ascending[i] = i;
            descending[i] = n - i;
            organ[i] = i < n / 2 ? i : n - i;
        }
        SCOPED_TRACE(n);
        expect_sorts_like_std(random);
        expect_sorts_like_std(few_keys);
        expect_sorts_like_std(ascending);
        expect_sorts_like_std(descending);
        expect_sorts_like_std(organ);
    }
}

TEST(SortArray, HeapSortFallbackSorts) {
    std::mt19937 rng(7);
    std::vector<int> data(500);
    for (int& v : data) v = int(rng() % 1000);
    std::vector<int> expected = data;
    std::sort(expected.begin(), expected.end());
    SortArray<int> sorter;
    sorter.introsort(0, int(data.size()), data.data(), 0); // depth exhausted at once
    EXPECT_EQ(data, expected);
}

struct Keyed {
    int key;
    int order;
};
struct ByKey {
    bool operator()(const Keyed& a, const Keyed& b) const { return a.key < b.key; }
};

TEST(SortArray, ShortRangesAreSortedByInsertionAndKeepEqualsInOrder) {
    std::vector<Keyed> data;
    for (int i = 0; i < 16; i++) data.push_back({(i * 7) % 4, i});
    SortArray<Keyed, ByKey> sorter;
    sorter.sort(data.data(), int(data.size()));
    for (size_t i = 1; i < data.size(); i++) {
        ASSERT_LE(data[i - 1].key, data[i].key);
        if (data[i - 1].key == data[i].key) {
            EXPECT_LT(data[i - 1].order, data[i].order);
        }
    }

    int sub[] = {9, 5, 4, 3, 2, 1, 0};
    SortArray<int>().sort_range(1, 6, sub); // only positions 1 to 5
    EXPECT_EQ(std::vector<int>(sub, sub + 7), (std::vector<int>{9, 1, 2, 3, 4, 5, 0}));
}

struct AlwaysTrue {
    bool operator()(int, int) const { return true; }
};

TEST(SortArray, BrokenComparatorsStayInsideTheRange) {
    ReportCatcher catcher;
    // Exact-size heap blocks: the address checker sees any step outside.
    for (int n : {3, 17, 40, 300}) {
        std::unique_ptr<int[]> data(new int[n]);
        for (int i = 0; i < n; i++) data[i] = i;
        SortArray<int, AlwaysTrue, true>().sort(data.get(), n);
        SortArray<int, AlwaysTrue, false>().sort(data.get(), n);
    }
    EXPECT_TRUE(catcher.has_error("bad comparison function; sorting will be broken"));
    size_t validated_reports = catcher.count();

    // NaN makes float less-than no strict weak order.
    std::mt19937 rng(3);
    const int n = 1000;
    std::unique_ptr<float[]> floats(new float[n]);
    for (int i = 0; i < n; i++) floats[i] = (rng() % 5 == 0) ? NAN : float(rng() % 100);
    SortArray<float>().sort(floats.get(), n);
    EXPECT_EQ(catcher.count(), validated_reports); // unvalidated sorts never report
}

} // namespace
