#pragma once

// A record of two values.

template <class F, class S>
struct Pair {
    F first;
    S second;

    Pair() : first(), second() {}
    Pair(F p_first, const S& p_second) : first(p_first), second(p_second) {}
};
