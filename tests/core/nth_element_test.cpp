#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "core/sort_array.h"

namespace {

// Counts comparisons so that the heap fallback can be forced.
struct NthLess {
    bool operator()(int a, int b) const { return a < b; }
};

TEST(SortArray, NthElementPlacesTheSortedElement) {
    std::mt19937 rng(7);
    const int sizes[] = {1, 2, 3, 4, 5, 16, 17, 100, 1000};
    for (int n : sizes) {
        for (int variant = 0; variant < 4; variant++) {
            std::vector<int> v(n);
            for (int i = 0; i < n; i++) {
                switch (variant) {
                    case 0: v[i] = int(rng() % 1000); break;
                    case 1: v[i] = i; break;
                    case 2: v[i] = n - i; break;
                    default: v[i] = int(rng() % 3); break;  // Many equal keys.
                }
            }
            for (int nth : {0, n / 2, n - 1}) {
                std::vector<int> w = v;
                SortArray<int, NthLess>().nth_element(0, n, nth, w.data());
                std::vector<int> sorted = v;
                std::sort(sorted.begin(), sorted.end());
                ASSERT_EQ(w[nth], sorted[nth]) << "n=" << n << " variant=" << variant;
                for (int i = 0; i < nth; i++) ASSERT_LE(w[i], w[nth]);
                for (int i = nth + 1; i < n; i++) ASSERT_GE(w[i], w[nth]);
                std::sort(w.begin(), w.end());
                ASSERT_EQ(w, sorted);  // A permutation of the input.
            }
        }
    }
}

TEST(SortArray, NthElementHeapSelectionAndEmptyRanges) {
    // A depth of 0 goes straight to heap selection.
    std::vector<int> v = {9, 3, 7, 1, 8, 2, 6, 4, 5, 0};
    SortArray<int> s;
    s.introselect(0, 4, int(v.size()), v.data(), 0);
    EXPECT_EQ(v[4], 4);
    for (int i = 0; i < 4; i++) EXPECT_LT(v[i], 4);
    for (int i = 5; i < 10; i++) EXPECT_GT(v[i], 4);

    std::vector<int> u = {3, 1, 2};
    s.nth_element(1, 1, 1, u.data());  // Empty range.
    s.nth_element(0, 3, 3, u.data());  // nth at the end.
    EXPECT_EQ(u, (std::vector<int>{3, 1, 2}));
}

}  // namespace
