#pragma once

// In-place introsort of a plain array under a caller's less-than: quicksort
// with a median-of-three pivot, a depth limit that falls back to heap sort,
// and a final insertion pass over ranges left at 16 elements or fewer. Not
// stable. With VALIDATE on, a comparator that is no strict order is reported;
// with it off it is not, but every scan is still bounded by the range, so an
// inconsistent comparator (NaN floats, say) scrambles the order but never
// reads or writes outside the range.

#include <utility>

#include "core/error_macros.h"
#include "core/typedefs.h"

template <class T>
struct _DefaultComparator {
    _FORCE_INLINE_ bool operator()(const T& a, const T& b) const { return (a < b); }
};

#define SORT_ARRAY_VALIDATION_REPORT() ERR_PRINT("bad comparison function; sorting will be broken")

template <class T, class Comparator = _DefaultComparator<T>, bool VALIDATE = false>
class SortArray {
    // Ranges of at most this many elements are left to the final insertion sort.
    static constexpr int INTROSORT_THRESHOLD = 16;

public:
    Comparator compare;

    _FORCE_INLINE_ const T& median_of_3(const T& a, const T& b, const T& c) const {
        if (compare(a, b)) {
            if (compare(b, c)) return b;
            if (compare(a, c)) return c;
            return a;
        }
        if (compare(a, c)) return a;
        if (compare(b, c)) return c;
        return b;
    }

    // The number of halvings that bring n down to 1.
    _FORCE_INLINE_ int bitlog(int n) const {
        int k;
        for (k = 0; n != 1; n >>= 1) ++k;
        return k;
    }

    void adjust_heap(int p_first, int p_hole_idx, int p_len, T p_value, T* p_array) const {
        int top_index = p_hole_idx;
        int second_child = 2 * p_hole_idx + 2;
        while (second_child < p_len) {
            if (compare(p_array[p_first + second_child], p_array[p_first + (second_child - 1)])) second_child--;
            p_array[p_first + p_hole_idx] = std::move(p_array[p_first + second_child]);
            p_hole_idx = second_child;
            second_child = 2 * (second_child + 1);
        }
        if (second_child == p_len) {
            p_array[p_first + p_hole_idx] = std::move(p_array[p_first + (second_child - 1)]);
            p_hole_idx = second_child - 1;
        }
        int parent = (p_hole_idx - 1) / 2;
        while (p_hole_idx > top_index && compare(p_array[p_first + parent], p_value)) {
            p_array[p_first + p_hole_idx] = std::move(p_array[p_first + parent]);
            p_hole_idx = parent;
            parent = (p_hole_idx - 1) / 2;
        }
        p_array[p_first + p_hole_idx] = std::move(p_value);
    }

    void make_heap(int p_first, int p_last, T* p_array) const {
        int len = p_last - p_first;
        if (len < 2) return;
        for (int parent = (len - 2) / 2;; parent--) {
            T value = p_array[p_first + parent];
            adjust_heap(p_first, parent, len, std::move(value), p_array);
            if (parent == 0) return;
        }
    }

    void sort_heap(int p_first, int p_last, T* p_array) const {
        while (p_last - p_first > 1) {
            p_last--;
            T value = std::move(p_array[p_last]);
            p_array[p_last] = std::move(p_array[p_first]);
            adjust_heap(p_first, 0, p_last - p_first, std::move(value), p_array);
        }
    }

    void heap_sort(int p_first, int p_last, T* p_array) const {
        make_heap(p_first, p_last, p_array);
        sort_heap(p_first, p_last, p_array);
    }

    int partitioner(int p_first, int p_last, T p_pivot, T* p_array) const {
        const int unmodified_first = p_first;
        const int unmodified_last = p_last;
        while (true) {
            while (compare(p_array[p_first], p_pivot)) {
                if (unlikely(p_first == unmodified_last - 1)) {
                    if constexpr (VALIDATE) SORT_ARRAY_VALIDATION_REPORT();
                    break;
                }
                p_first++;
            }
            p_last--;
            while (compare(p_pivot, p_array[p_last])) {
                if (unlikely(p_last == unmodified_first)) {
                    if constexpr (VALIDATE) SORT_ARRAY_VALIDATION_REPORT();
                    break;
                }
                p_last--;
            }
            if (!(p_first < p_last)) return p_first;
            SWAP(p_array[p_first], p_array[p_last]);
            p_first++;
        }
    }

    void introsort(int p_first, int p_last, T* p_array, int p_max_depth) const {
        while (p_last - p_first > INTROSORT_THRESHOLD) {
            if (p_max_depth == 0) {
                heap_sort(p_first, p_last, p_array);
                return;
            }
            p_max_depth--;
            int cut = partitioner(p_first, p_last,
                                  median_of_3(p_array[p_first], p_array[p_first + (p_last - p_first) / 2],
                                              p_array[p_last - 1]),
                                  p_array);
            introsort(cut, p_last, p_array, p_max_depth);
            p_last = cut;
        }
    }

    // Moves p_value left from p_last while it orders before its neighbour. The
    // partitioning leaves a smaller or equal element before every such place;
    // the scan still stops at p_first in case the comparator breaks that promise.
    void unguarded_linear_insert(int p_first, int p_last, T p_value, T* p_array) const {
        int next = p_last - 1;
        while (compare(p_value, p_array[next])) {
            if (unlikely(next == p_first)) {
                if constexpr (VALIDATE) SORT_ARRAY_VALIDATION_REPORT();
                break;
            }
            p_array[p_last] = std::move(p_array[next]);
            p_last = next;
            next--;
        }
        p_array[p_last] = std::move(p_value);
    }

    void linear_insert(int p_first, int p_last, T* p_array) const {
        T val = std::move(p_array[p_last]);
        if (compare(val, p_array[p_first])) {
            for (int i = p_last; i > p_first; i--) p_array[i] = std::move(p_array[i - 1]);
            p_array[p_first] = std::move(val);
        } else {
            unguarded_linear_insert(p_first, p_last, std::move(val), p_array);
        }
    }

    void insertion_sort(int p_first, int p_last, T* p_array) const {
        if (p_first == p_last) return;
        for (int i = p_first + 1; i != p_last; i++) linear_insert(p_first, i, p_array);
    }

    void unguarded_insertion_sort(int p_first, int p_from, int p_last, T* p_array) const {
        for (int i = p_from; i != p_last; i++) {
            T value = std::move(p_array[i]);
            unguarded_linear_insert(p_first, i, std::move(value), p_array);
        }
    }

    void final_insertion_sort(int p_first, int p_last, T* p_array) const {
        if (p_last - p_first > INTROSORT_THRESHOLD) {
            insertion_sort(p_first, p_first + INTROSORT_THRESHOLD, p_array);
            unguarded_insertion_sort(p_first, p_first + INTROSORT_THRESHOLD, p_last, p_array);
        } else {
            insertion_sort(p_first, p_last, p_array);
        }
    }

    void sort_range(int p_first, int p_last, T* p_array) const {
        if (p_first >= p_last) return;
        introsort(p_first, p_last, p_array, bitlog(p_last - p_first) * 2);
        final_insertion_sort(p_first, p_last, p_array);
    }

    void sort(T* p_array, int p_len) const { sort_range(0, p_len, p_array); }

    // Heap selection: keeps in a max-heap over [p_first, p_middle) the
    // smallest elements seen; afterwards the heap's top is the largest of them.
    void partial_select(int p_first, int p_middle, int p_last, T* p_array) const {
        make_heap(p_first, p_middle, p_array);
        for (int i = p_middle; i < p_last; i++) {
            if (compare(p_array[i], p_array[p_first])) {
                T value = std::move(p_array[i]);
                p_array[i] = std::move(p_array[p_first]);
                adjust_heap(p_first, 0, p_middle - p_first, std::move(value), p_array);
            }
        }
    }

    void introselect(int p_first, int p_nth, int p_last, T* p_array, int p_max_depth) const {
        while (p_last - p_first > 3) {
            if (p_max_depth == 0) {
                partial_select(p_first, p_nth + 1, p_last, p_array);
                SWAP(p_array[p_first], p_array[p_nth]);
                return;
            }
            p_max_depth--;
            int cut = partitioner(p_first, p_last,
                                  median_of_3(p_array[p_first], p_array[p_first + (p_last - p_first) / 2],
                                              p_array[p_last - 1]),
                                  p_array);
            if (cut <= p_nth) {
                p_first = cut;
            } else {
                p_last = cut;
            }
        }
        insertion_sort(p_first, p_last, p_array);
    }

    // Puts at p_nth the element a full sort of [p_first, p_last) would put
    // there, with no element before it ordering after it and none after it
    // ordering before it.
    void nth_element(int p_first, int p_last, int p_nth, T* p_array) const {
        if (p_first == p_last || p_nth == p_last) return;
        introselect(p_first, p_nth, p_last, p_array, bitlog(p_last - p_first) * 2);
    }
};
